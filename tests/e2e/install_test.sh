#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program as people install it: `cmake --install` into a scratch root,
# the installed program run on the sample with a fresh home (it must find
# its installed data, print and speak), the manual page and the desktop
# entry checked by their own tools, and the Debian package built, unpacked
# and run.
BUILD=$1
FOLIANTE=$BUILD/foliante
. "$(dirname "$0")/terminal_lib.sh"
src=$(cd "$(dirname "$0")/../.." && pwd)
root=$WORK/root
prefix=/usr/local

DESTDIR=$root cmake --install "$BUILD" --prefix "$prefix" >"$SIDE/install.log" 2>&1 \
  || fail "cmake --install: $(cat "$SIDE/install.log")"
installed=$root$prefix
for f in bin/foliante bin/foliante-falar share/audira/audira.ini.padrao share/audira/som/difones/PTBR.IND \
  share/audira/som/difones/regras.rgr share/man/man1/foliante.1.gz \
  share/man/man1/foliante-falar.1.gz share/man/man1/foliante-mbrola.1.gz \
  share/doc/foliante/copyright share/doc/foliante/changelog.gz \
  share/applications/foliante.desktop bin/foliante-mbrola share/mbrola/br4/br4 \
  share/audira/mbrola/portug.nrl; do
  [ -e "$installed/$f" ] || fail "not installed: $f"
done

# Nothing of the build's own bookkeeping among the installed data.
leftovers=$(find "$installed/share/audira" -name CMakeFiles -o -name '*.cmake')
[ -z "$leftovers" ] || fail "build files installed: $leftovers"

# The manual pages and the desktop entry, as their tools read them.
manual() {  # PAGE SECTION...: the page reads without warnings and has each section
  local page=$installed/share/man/man1/$1.1.gz warnings
  shift
  warnings=$(zcat "$page" | groff -k -man -Tutf8 -ww 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "groff warnings in $page: $warnings"
  warnings=$(MANWIDTH=80 man -l "$page" 2>&1 >"$SIDE/man.txt")
  [ -z "$warnings" ] || fail "man warnings in $page: $warnings"
  for section in NOME SINOPSE DESCRIÇÃO "CÓDIGOS DE SAÍDA" EXEMPLOS "VEJA TAMBÉM" "$@"; do
    grep -qx "$section" "$SIDE/man.txt" || fail "$page lacks $section"
  done
}
manual foliante-falar OPÇÕES AMBIENTE
manual foliante-mbrola OPÇÕES ARQUIVOS
manual foliante OPÇÕES AMBIENTE ARQUIVOS "COMANDOS DE FORMATAÇÃO"
# The data path the manual gives is where the package puts the data.
grep -q "/usr/share/audira" "$SIDE/man.txt" || fail "the manual does not give /usr/share/audira"
desktop-file-validate "$installed/share/applications/foliante.desktop" \
  || fail "desktop entry does not validate"

# The options of the installed program.
"$installed/bin/foliante" --version | grep -qx "FOLIANTE 2.7 (compilação .*)" || fail "--version"
"$installed/bin/foliante" --help | grep -q "AUDIRA_SYSDIR" || fail "--help"

# The listening command, installed beside it, finds the same voice.
env HOME="$WORK/home" AUDIRA_SYSDIR="$WORK/falar-sys" SDL_AUDIODRIVER=dummy \
  "$installed/bin/foliante-falar" -o "$WORK/ola.wav" "Bom dia." >/dev/null 2>&1 \
  || fail "the installed foliante-falar"
[ "$(stat -c %s "$WORK/ola.wav")" -gt 1000 ] || fail "foliante-falar wrote no sound"

# The diphone synthesiser's command, installed with its library and its
# database, renders a phoneme file.
printf '_ 20\na 100\n_ 20\n' | "$installed/bin/foliante-mbrola" "$installed/share/mbrola/br4/br4" - \
  "$WORK/a.wav" 2>"$SIDE/mbrola.log" || fail "the installed foliante-mbrola: $(cat "$SIDE/mbrola.log")"
[ "$(stat -c %s "$WORK/a.wav")" -eq $((44 + 140 * 32)) ] || fail "foliante-mbrola: wrong length"

# The installed program with a home it has never seen: it makes its
# AUDIRA.INI pointing at the installed data and prints the sample into a PDF
# (no print service), heard through the built-in voice.
cp "$src/exemplos/amostra.txt" "$WORK/amostra.txt"
rm -rf "$WORK/home" && mkdir -p "$WORK/home"
FOLIANTE=$installed/bin/foliante
FOLIANTE_ENV="AUDIRA_SYSDIR= XDG_CONFIG_HOME= AUDIRA_DATADIR= CUPS_SERVER=$WORK/no-cupsd.sock" \
  start_foliante amostra.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho" 60
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
ini=$WORK/home/.config/audira/AUDIRA.INI
[ -f "$ini" ] || fail "no AUDIRA.INI in the fresh home"
grep -q "$installed/share/audira" "$ini" || fail "AUDIRA.INI does not point at the installed data"
grep -q "$BUILD" "$ini" && fail "AUDIRA.INI points into the build tree"
[ -f "$WORK/amostra.pdf" ] || fail "no PDF beside the text"
pdftotext "$WORK/amostra.pdf" - | grep -q "FOLIANTE" || fail "the sample is not in the PDF"
grep -q '^speak ' "$TRACE" || fail "nothing was spoken"
[ -s "$SIDE/audio.raw" ] || fail "no sound reached the sound device"
tmux -L "$SOCKET" kill-server

# The Debian package: built by CPack, unpacked into a scratch root, run.
cpack -G DEB -B "$WORK/pkg" --config "$BUILD/CPackConfig.cmake" >"$SIDE/cpack.log" 2>&1 \
  || fail "cpack: $(cat "$SIDE/cpack.log")"
deb=$(ls "$WORK"/pkg/foliante_*.deb) || fail "no package"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libcups2 libsdl2 fonts-liberation; do
  echo "$depends" | grep -q "$lib" || fail "package does not depend on $lib: $depends"
done
dpkg -x "$deb" "$WORK/deb"
"$WORK/deb/usr/bin/foliante" --version | grep -qx "FOLIANTE 2.7 (compilação .*)" \
  || fail "the packaged program's --version"
[ -f "$WORK/deb/usr/share/audira/som/difones/PTBR.DIF" ] || fail "the package lacks the voice"
[ -f "$WORK/deb/usr/share/mbrola/br4/br4" ] || fail "the package lacks the diphone database"
[ -n "$(find "$WORK/deb/usr/lib" -name libmbrola.so)" ] || fail "the package lacks libmbrola.so"
soname=$(objdump -p "$WORK/deb/usr/lib/libmbrola.so" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = libmbrola.so.1 ] || fail "libmbrola's SONAME is '$soname', not libmbrola.so.1"
[ -L "$WORK/deb/usr/lib/libmbrola.so.1" ] || fail "the package lacks the libmbrola.so.1 link"
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qx './triggers' || fail "no ldconfig trigger"
[ -z "$(find "$WORK/deb" -name CMakeFiles -o -name '*.cmake')" ] || fail "build files in the package"
for f in copyright changelog.gz; do
  [ -f "$WORK/deb/usr/share/doc/foliante/$f" ] || fail "the package lacks /usr/share/doc/foliante/$f"
done

# lintian reads the package as Debian's archive would: no errors (its
# warnings that are so by design are overridden in the package, with why).
lintian --tag-display-limit 0 "$deb" >"$SIDE/lintian.txt" 2>&1
grep -q '^E: ' "$SIDE/lintian.txt" && fail "lintian errors: $(grep '^E: ' "$SIDE/lintian.txt")"
grep -q '^W: ' "$SIDE/lintian.txt" && fail "lintian warnings: $(grep '^W: ' "$SIDE/lintian.txt")"
echo "install: all passed"
