# Shared by the benchmark scripts; source it after setting src and build.

# Links bench/NAME.cpp exactly as the program is linked (the program's own
# link command from the build, the driver's object swapped in) into OUT.
link_driver() {  # NAME OUT
  local name=$1 out=$2 link
  c++ -std=c++20 -O2 -DNDEBUG -I"$src" -c "$src/bench/$name.cpp" -o "$out.o"
  link=$(ninja -C "$build" -t commands foliante | tail -1 | sed 's/^: && //; s/ && :$//')
  link=${link/CMakeFiles\/foliante.dir\/app\/main\/foliante.cpp.o/$out.o}
  link=${link/ -o foliante / -o $out }
  (cd "$build" && eval "$link")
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
