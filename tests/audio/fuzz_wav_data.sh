#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the WAVE header walk, piece sizes and pitch-period cut with
# libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
# Usage: tests/audio/fuzz_wav_data.sh [seconds, default 600] [build dir]
# Exits non-zero when the fuzzer finds a crash; the input is left in the
# build dir as crash-*.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
build=${2:-$top/build-fuzz}

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFOLIANTE_FUZZ=ON -DFOLIANTE_SANITIZE=ON >/dev/null
cmake --build "$build" --target wav_data_fuzz >/dev/null

corpus=$build/wav-corpus
mkdir -p "$corpus"
# Seeds: the canonical header, lower-case tags with a list chunk, 16-bit
# stereo with a long format chunk, and 16-bit mono long enough to be cut.
python3 - "$corpus" <<'PY'
import struct, sys, os
out = sys.argv[1]
def wav(rate, bits, ch, data, riff=b"RIFF", fmt=b"fmt ", tag=b"data", fmt_len=16, between=b""):
    body = struct.pack("<HHIIHH", 1, ch, rate, rate * bits // 8 * ch, bits // 8 * ch, bits)
    body += b"\0" * (fmt_len - 16)
    rest = b"WAVE" + fmt + struct.pack("<I", fmt_len) + body + between + tag + struct.pack("<I", len(data)) + data
    return riff + struct.pack("<I", len(rest)) + rest
seeds = {
    "canonical": wav(11025, 8, 1, bytes((i * 7) % 251 for i in range(400))),
    "lower-list": wav(11025, 8, 1, bytes(300), b"riff", b"fmt ", b"DATA", between=b"LIST\x07\0\0\0INFOabc"),
    "stereo16": wav(22050, 16, 2, bytes(range(256)) * 4, fmt_len=18),
    "mono16-cut": wav(16000, 16, 1, bytes((i * 37) % 256 for i in range(6000))),
}
for name, data in seeds.items():
    with open(os.path.join(out, name + ".wav"), "wb") as f:
        f.write(data)
PY

cd "$build"
audio/wav_data_fuzz -max_total_time="$seconds" -max_len=140000 -print_final_stats=1 "$corpus"
