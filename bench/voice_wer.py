#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How well a speech recogniser understands each voice.

Every sentence is said by the built-in voice and the MBROLA voice (through
foliante-falar into a WAVE file) and by espeak-ng's Brazilian Portuguese
voice (espeak-ng -v pt-br -w) as the outside reference, at each speed level
asked for (espeak-ng at the same words a minute as the program gives it for
that level). The sound is resampled to 16 kHz and transcribed by Whisper
(Portuguese, transcribe, greedy decoding, on the CPU). Reference and
transcript are normalised alike: lower case, accents kept, punctuation and
hyphens dropped, numbers written out as the voices say them. Per voice and
level: the word and character error rates over all sentences (edit
distance against the reference, summed, over the reference's length), the
number of sentences, and the worst sentences with espeak-ng's transcript of
the same sentence beside ours.

The program names every punctuation mark aloud with a recorded word; that
is not the voice under test and espeak-ng does not do it, so every voice is
given the sentence with its punctuation taken out.

The recogniser and its libraries are not the program's: make their virtual
environment with bench/voice_wer_setup.sh and run this with its python.

Usage: bench/voice_wer.sh [BUILD-DIR] [options]
   or: VENV/bin/python bench/voice_wer.py --build BUILD-DIR [options]
"""
import argparse
import concurrent.futures
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
import wave

import numpy as np

SRC = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
RATE = 16000
# Enough for the longest sentence; a transcript caught repeating one phrase
# stops there instead of running to the model's limit.
MAX_TOKENS = 96
# espeak-ng's words a minute at each of the program's speed levels, as the
# program sets them for the outside engine.
ESPEAK_WPM = {level: round(175 * f) for level, f in zip(range(1, 6), (0.7, 0.85, 1.0, 1.25, 1.6))}

UNITS = ("zero um dois três quatro cinco seis sete oito nove dez onze doze treze catorze "
         "quinze dezesseis dezessete dezoito dezenove").split()
TENS = "_ _ vinte trinta quarenta cinquenta sessenta setenta oitenta noventa".split()
HUNDREDS = ("_ cento duzentos trezentos quatrocentos quinhentos seiscentos setecentos "
            "oitocentos novecentos").split()
FEMININE_NOUNS = {"página", "páginas", "linha", "linhas", "palavra", "palavras", "hora",
                  "horas", "cópia", "cópias", "coluna", "colunas"}
MONTHS = {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto",
          "setembro", "outubro", "novembro", "dezembro"}


def below_thousand(n):
    if n == 100:
        return ["cem"]
    words = []
    if n >= 100:
        words.append(HUNDREDS[n // 100])
        n %= 100
        if n:
            words.append("e")
    if n >= 20:
        words.append(TENS[n // 10])
        if n % 10:
            words += ["e", UNITS[n % 10]]
    elif n or not words:
        words.append(UNITS[n])
    return words


def number_words(n, feminine=False):
    """N in words, up to 999,999 (the largest the sentences hold)."""
    thousands, rest = divmod(n, 1000)
    words = []
    if thousands:
        words += ([] if thousands == 1 else below_thousand(thousands)) + ["mil"]
        # "mil e cinco", "mil e duzentos" but "mil duzentos e trinta".
        if rest and (rest < 100 or rest % 100 == 0):
            words.append("e")
    if rest or not thousands:
        words += below_thousand(rest)
    if feminine and words[-1] in ("um", "dois") and n % 100 not in (11, 12):
        words[-1] = "uma" if words[-1] == "um" else "duas"
    return words


def normalise(text):
    text = text.lower().replace("º", "o").replace("ª", "a")
    # Whisper writes some times as "20h" and the first of a month as "1º".
    text = re.sub(r"\b(\d+)h\b", r"\1 horas", text)
    text = re.sub(r"\b1o\b", "primeiro", text)
    text = re.sub(r"(\d)[.](\d{3})\b", r"\1\2", text)  # 1.308
    tokens = re.findall(r"\w+", text.replace("_", " "))
    words = []
    for i, token in enumerate(tokens):
        if not token.isdigit():
            words.append(token)
            continue
        following = tokens[i + 1] if i + 1 < len(tokens) else ""
        after = tokens[i + 2] if i + 2 < len(tokens) else ""
        if token == "1" and following == "de" and after in MONTHS:
            words.append("primeiro")
        elif len(token) > 1 and token.startswith("0") or int(token) >= 10 ** 6:
            words += [UNITS[int(d)] for d in token]
        else:
            words += number_words(int(token), following in FEMININE_NOUNS)
    return words


def edit_distance(a, b):
    row = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        diagonal, row[0] = row[0], i
        for j, y in enumerate(b, 1):
            diagonal, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, diagonal + (x != y))
    return row[-1]


def errors(reference, hypothesis):
    """(word edits, reference words, character edits, reference characters)."""
    ref, hyp = normalise(reference), normalise(hypothesis)
    ref_chars, hyp_chars = " ".join(ref), " ".join(hyp)
    return (edit_distance(ref, hyp), len(ref), edit_distance(ref_chars, hyp_chars),
            len(ref_chars))


def spoken_text(sentence):
    """The sentence's words with every punctuation mark and hyphen taken out."""
    return " ".join(re.findall(r"\w+", sentence.replace("_", " ")))


def read_16k(path):
    """A WAVE file as float32 samples at 16 kHz, resampled through the spectrum."""
    with wave.open(path) as w:
        rate, width, channels = w.getframerate(), w.getsampwidth(), w.getnchannels()
        raw = w.readframes(w.getnframes())
    if width == 1:
        x = (np.frombuffer(raw, np.uint8).astype(np.float64) - 128) / 128
    else:
        x = np.frombuffer(raw, np.int16).astype(np.float64) / 32768
    x = x.reshape(-1, channels).mean(axis=1)
    if rate == RATE or len(x) == 0:
        return x.astype(np.float32)
    n = int(round(len(x) * RATE / rate))
    spectrum = np.fft.rfft(x)
    kept = np.zeros(n // 2 + 1, complex)
    k = min(len(spectrum), len(kept))
    kept[:k] = spectrum[:k]
    return (np.fft.irfft(kept, n) * n / len(x)).astype(np.float32)


def synthesise(voice, level, text, path, build):
    if voice == "espeak":
        command = ["espeak-ng", "-v", "pt-br", "-s", str(ESPEAK_WPM[level]), "-w", path, text]
        env = None
    else:
        command = [os.path.join(build, "foliante-falar"), "--voz", voice, "--velocidade",
                   str(level), "-o", path, "--", text]
        # A folder of its own for each run: the first run in an empty one writes its
        # AUDIRA.INI there, and runs side by side would race on one file.
        sysdir = path + ".sys"
        os.mkdir(sysdir)
        env = dict(os.environ, AUDIRA_SYSDIR=sysdir, AUDIRA_DATADIR=os.path.join(build, "data"))
    subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL)


class Recogniser:
    def __init__(self, name, batch):
        import torch
        from transformers import WhisperForConditionalGeneration, WhisperProcessor
        self.torch = torch
        self.batch = batch
        self.processor = WhisperProcessor.from_pretrained(name)
        self.model = WhisperForConditionalGeneration.from_pretrained(name).eval()

    def transcribe(self, sounds):
        texts = []
        for start in range(0, len(sounds), self.batch):
            features = self.processor(sounds[start:start + self.batch], sampling_rate=RATE,
                                      return_tensors="pt").input_features
            with self.torch.inference_mode():
                ids = self.model.generate(features, language="pt", task="transcribe",
                                          num_beams=1, do_sample=False,
                                          max_new_tokens=MAX_TOKENS)
            texts += [t.strip() for t in self.processor.batch_decode(ids, skip_special_tokens=True)]
        return texts


VOICES = (("interna", "voz interna"), ("mbrola", "voz MBROLA"), ("espeak", "espeak-ng pt-br"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(SRC, "build"))
    parser.add_argument("--frases", nargs="+",
                        default=[os.path.join(SRC, "bench", "voice_sentences.txt")],
                        help="sentence files, one sentence a line")
    parser.add_argument("--niveis", default="3,5", help="speed levels, 1 to 5")
    parser.add_argument("--modelo", default="openai/whisper-small")
    parser.add_argument("--piores", type=int, default=10, help="worst sentences shown")
    parser.add_argument("--lote", type=int, default=8, help="sentences per recogniser batch")
    args = parser.parse_args()
    build = os.path.realpath(args.build)
    levels = [int(x) for x in args.niveis.split(",")]
    sentences = []
    for path in args.frases:
        with open(path, encoding="utf-8") as f:
            sentences += [line.strip() for line in f if line.strip()]
    names = ", ".join(os.path.basename(p) for p in args.frases)

    started = time.monotonic()
    recogniser = Recogniser(args.modelo, args.lote)
    print(f"{args.modelo} loaded in {time.monotonic() - started:.1f} s; "
          f"{len(sentences)} sentences ({names})", flush=True)
    with tempfile.TemporaryDirectory() as work:
        for level in levels:
            heard = {}
            for voice, _ in VOICES:
                begun = time.monotonic()
                paths = [os.path.join(work, f"{voice}-{level}-{i}.wav") for i in range(len(sentences))]
                with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
                    list(pool.map(lambda job: synthesise(voice, level, spoken_text(job[0]), job[1],
                                                         build),
                                  zip(sentences, paths)))
                sounds = [read_16k(p) for p in paths]
                synthesised = time.monotonic() - begun
                heard[voice] = recogniser.transcribe(sounds)
                seconds = sum(len(s) for s in sounds) / RATE
                print(f"  level {level} {voice}: {seconds:.0f} s of speech, synthesised in "
                      f"{synthesised:.1f} s, transcribed in "
                      f"{time.monotonic() - begun - synthesised:.1f} s", flush=True)
            report(level, sentences, heard, args.piores)
    print(f"total {time.monotonic() - started:.0f} s")


def report(level, sentences, heard, worst):
    print(f"\nspeed level {level} (espeak-ng at {ESPEAK_WPM[level]} words a minute):")
    # A transcript caught in a loop adds dozens of words to the total; the
    # median sentence and the count heard without a fault are not moved by it.
    print(f"  {'voice':<16} {'sentences':>9} {'WER %':>7} {'CER %':>7} "
          f"{'median sentence WER %':>22} {'heard right':>11}")
    scores = {}
    for voice, label in VOICES:
        scores[voice] = [errors(r, h) for r, h in zip(sentences, heard[voice])]
        totals = [sum(column) for column in zip(*scores[voice])]
        each = [e[0] / e[1] for e in scores[voice]]
        print(f"  {label:<16} {len(sentences):>9} {100 * totals[0] / totals[1]:>7.1f} "
              f"{100 * totals[2] / totals[3]:>7.1f} {100 * statistics.median(each):>22.1f} "
              f"{sum(e == 0 for e in each):>11}")
    for voice, label in VOICES:
        print(f"\n  level {level}, {label}: the {worst} worst sentences "
              "(sentence WER %, reference, transcript, and espeak-ng's beside it)")
        order = sorted(range(len(sentences)),
                       key=lambda i: (-scores[voice][i][0] / scores[voice][i][1],
                                      -scores[voice][i][2]))
        for i in order[:worst]:
            e = scores[voice][i]
            print(f"  {100 * e[0] / e[1]:5.0f}  {' '.join(normalise(sentences[i]))}")
            print(f"         heard: {' '.join(normalise(heard[voice][i]))}")
            if voice != "espeak":
                s = scores["espeak"][i]
                print(f"  {100 * s[0] / s[1]:5.0f}  espeak-ng: {' '.join(normalise(heard['espeak'][i]))}")


if __name__ == "__main__":
    sys.exit(main())
