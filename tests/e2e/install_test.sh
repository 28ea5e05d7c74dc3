#!/usr/bin/env bash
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
  share/audira/som/difones/regras.rgr share/man/man1/foliante.1 \
  share/applications/foliante.desktop bin/foliante-mbrola share/mbrola/br4/br4 \
  share/audira/mbrola/portug.nrl; do
  [ -e "$installed/$f" ] || fail "not installed: $f"
done

# The manual page and the desktop entry, as their tools read them.
warnings=$(groff -k -man -Tutf8 -ww "$installed/share/man/man1/foliante.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "groff warnings: $warnings"
warnings=$(MANWIDTH=80 man -l "$installed/share/man/man1/foliante.1" 2>&1 >"$SIDE/man.txt")
[ -z "$warnings" ] || fail "man warnings: $warnings"
for section in NOME SINOPSE DESCRIÇÃO OPÇÕES AMBIENTE ARQUIVOS "COMANDOS DE FORMATAÇÃO" \
  "CÓDIGOS DE SAÍDA" EXEMPLOS; do
  grep -qx "$section" "$SIDE/man.txt" || fail "manual page lacks $section"
done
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
echo "install: all passed"
