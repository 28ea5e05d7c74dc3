# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the benchmark scripts; source it after setting src and build.

# Builds the driver bench/NAME.cpp in the build folder (its CMake target,
# behind FOLIANTE_BENCH, which this turns on) and prints its path.
bench_driver() {  # NAME
  cmake -S "$src" -B "$build" -DFOLIANTE_BENCH=ON >/dev/null
  cmake --build "$build" --target "$1" foliante >/dev/null
  echo "$build/bench/$1"
}

# Plain prose in CP1252 (its accented letters are Latin-1's too, so every
# program reads the same characters): LINES lines of at most 70 characters,
# a paragraph every 9 lines, its first line indented.
make_prose() {  # LINES FILE
  python3 - "$1" "$2" <<'PY'
import sys
count, path = int(sys.argv[1]), sys.argv[2]
words = ("a impressão formatada transforma o texto simples em páginas com margens "
         "números títulos e notas de rodapé para quem escuta o que escreve e quer "
         "o documento no papel tal como foi pensado sem depender de outra pessoa").split()
lines, n = [], 0
for i in range(count):
    line = "   " if i % 9 == 0 else ""
    while True:
        w = words[n % len(words)]
        if len(line) + len(w) + 1 > 70:
            break
        line += (" " if line.strip() else "") + w
        n += 1
    lines.append(line)
with open(path, "w", encoding="cp1252") as f:
    f.write("\n".join(lines) + "\n")
PY
}
