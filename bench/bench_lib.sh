# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the benchmark scripts. Source it first, with no arguments:
#   . "$(dirname "$0")/bench_lib.sh"
# It sets src (the source tree) and build (the build folder: the script's
# first argument, by default build/ in the tree).
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build}")

bench_scratch_dirs=()
bench_remove_scratch() { rm -rf "${bench_scratch_dirs[@]}"; }

# Makes a scratch folder, removed when the script exits, and sets the
# variable NAME to its path; with "memory", in /dev/shm where there is one:
# truncating a capture file of SDL's disk audio on disk at every device
# open costs the disk driver up to 10 ms that no real device pays.
bench_scratch() {  # NAME [memory]
  local dir
  if [ "${2:-}" = memory ]; then
    dir=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
  else
    dir=$(mktemp -d)
  fi
  bench_scratch_dirs+=("$dir")
  trap bench_remove_scratch EXIT
  printf -v "$1" %s "$dir"
}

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

# The peak memory of a shell command in KiB, its output thrown away.
peak() {  # COMMAND
  /usr/bin/time -f %M bash -c "$1" 2>&1 >/dev/null | tail -1
}

# A 1000-page job of bench/print_file in the scratch folder $work, with the
# usual settings and PRINTER chosen: texto.txt, 55,000 lines of prose (55
# to a page), and decimo.txt, a tenth of it; the rough copy goes to
# $work/rascunho. Sets print_file (the driver), env_vars (the job's
# environment) and ours (the job on texto.txt as a command line).
print_job() {  # PRINTER
  print_file=$(bench_driver print_file)
  make_prose 55000 "$work/texto.txt"
  make_prose 5500 "$work/decimo.txt"
  mkdir -p "$work/sys" "$work/home"
  printf '[FOLIANTE]\nIMPRESSORA=%s\nRASCUNHO=%s\n' "$1" "$work/rascunho" >"$work/sys/AUDIRA.INI"
  env_vars="AUDIRA_SYSDIR=$work/sys HOME=$work/home AUDIRA_CONSOLE=nenhum SDL_AUDIODRIVER=dummy \
  CUPS_SERVER=$work/no-cupsd.sock AUDIRA_TRACE="
  # Every run leaves a new output file beside the text (none is ever replaced).
  ours="cd $work && env $env_vars $print_file texto.txt"
}

# The print job's peak memory at a tenth of the text and at the whole.
print_job_peaks() {
  echo "FOLIANTE peak KiB: $(peak "cd $work && env $env_vars $print_file decimo.txt") at 5,500 lines," \
    "$(peak "$ours") at 55,000 lines"
}
