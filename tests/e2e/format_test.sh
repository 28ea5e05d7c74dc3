#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The sample text formatted and printed as a user does it in a real
# terminal: Enter at the first question (the usual settings of a first
# run), the job on the PDF destination. The rough copy must be exactly the
# expected one (tests/e2e/amostra.rascunho, written for exemplos/amostra.txt:
# change both together), and the PDF's text must hold the same lines.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"
src=$(cd "$(dirname "$0")/../.." && pwd)

cp "$src/exemplos/amostra.txt" "$WORK/amostra.txt"
FOLIANTE_ENV="CUPS_SERVER=$WORK/nenhum.sock" start_foliante amostra.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho" 60
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
keys=$(trace_keys)
[[ "$keys" == *"IMINIFRM IMGRAPDF IMTOTPAG IMRASCUN IMFIMTRA" ]] ||
  fail "formatting said more than it should: $keys"

rough=$WORK/home/rascunho
cmp -s "$rough" "$src/tests/e2e/amostra.rascunho" || {
  diff <(cat -A "$src/tests/e2e/amostra.rascunho") <(cat -A "$rough") | head -40
  fail "the rough copy differs from the expected one"
}

pdf=$WORK/amostra.pdf
[ -f "$pdf" ] || fail "no PDF beside the text"
pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
[ "$pages" = "$(($(tr -cd '\f' <"$rough" | wc -c) + 1))" ] || fail "PDF pages: $pages"

# Line by line, blanks aside (the PDF's text spaces words by their places):
# the rough copy's lines, its footnote rule on a line of its own, against
# the PDF's lines, page by page.
python3 - "$rough" "$pdf" <<'PY' || fail "the PDF's text lines differ from the rough copy"
import subprocess, sys
rough = open(sys.argv[1], encoding="utf-8").read()
pdf = subprocess.run(["pdftotext", "-layout", sys.argv[2], "-"], capture_output=True,
                     text=True, check=True).stdout
def lines(page):
    out = []
    for line in page.replace("\r\n", "\n").replace("_____", "_____\n").split("\n"):
        squeezed = "".join(line.split())
        if squeezed:
            out.append(squeezed)
    return out
want = [lines(p) for p in rough.split("\f")]
got = [lines(p) for p in pdf.split("\f")]
while got and not got[-1]:
    got.pop()
if want != got:
    for n, (w, g) in enumerate(zip(want, got), 1):
        for a, b in zip(w, g):
            if a != b:
                print(f"page {n}: rough copy {a!r}, PDF {b!r}")
                break
    print(f"pages: rough copy {len(want)}, PDF {len(got)}")
    sys.exit(1)
PY
echo "PASS"
