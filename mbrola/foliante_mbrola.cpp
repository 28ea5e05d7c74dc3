// SPDX-License-Identifier: GPL-3.0-or-later
// foliante-mbrola: renders a file of phoneme lines to a WAVE file through
// libmbrola.so, so that anyone can listen to what the synthesiser makes.
//
//   foliante-mbrola [-e] [-t RATIO] [-f RATIO] [-v RATIO] [-l RATE] DATABASE in.pho out.wav
//   foliante-mbrola --phonemes DATABASE     the phoneme names, one a line
//   foliante-mbrola --diphones DATABASE     the diphones, "LEFT RIGHT" a line
//
// "-" reads standard input or writes standard output. -e makes unknown
// phonemes and diphones silence; -t, -f and -v scale durations, pitch and
// volume; -l counts durations and pitch at another output rate.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mbrola/database.h"
#include "mbrola/mbrola.h"
#include "mbrola/pho.h"

namespace {

// Two separate paths share this program. Listing opens the database through the mbr loader and
// never starts the synthesiser. Rendering reads the whole input into memory, sets up the
// process-wide synthesiser, then alternates between writing one line and draining the samples that
// are ready. The samples gather in one vector, because the WAVE header needs their total size
// before the first byte goes out. Bad usage exits with 2, other failures with 1.
int Usage() {
  std::fprintf(stderr,
               "usage: foliante-mbrola [-e] [-t RATIO] [-f RATIO] [-v RATIO] [-l RATE] "
               "DATABASE in.pho out.wav\n"
               "       foliante-mbrola --phonemes DATABASE | --diphones DATABASE\n");
  return 2;
}

// Reads one line into `line` (without its "\n"), keeping no more than the
// longest line the synthesiser takes, so that an endless line costs no
// memory; a NUL would silently end the line for write_MBR.
enum class LineRead { kLine, kEnd, kTooLong, kNul, kError };
LineRead ReadLine(std::FILE* f, std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(f)) != EOF) {
    if (c == '\n') return LineRead::kLine;
    if (c == 0) return LineRead::kNul;
    if (line.size() == mbr::kMaxLine) return LineRead::kTooLong;
    line += static_cast<char>(c);
  }
  if (std::ferror(f)) return LineRead::kError;
  return line.empty() ? LineRead::kEnd : LineRead::kLine;
}

// Emits the low `bytes` bytes of v, lowest first, whatever the host's byte order: 16000 (0x3E80)
// in four bytes becomes 80 3E 00 00.
void Put(std::vector<unsigned char>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

bool WriteWave(const char* path, const std::vector<short>& pcm, int rate) {
  std::vector<unsigned char> out;
  const uint32_t data = uint32_t(pcm.size() * 2);
  for (const char* tag : {"RIFF"}) out.insert(out.end(), tag, tag + 4);
  // The RIFF size leaves out the tag and the size field itself: 44 header bytes less 8 is 36. With
  // 1000 samples, data is 2000 and this field is 2036.
  Put(out, data + 36, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put(out, 16, 4);
  Put(out, 1, 2);
  Put(out, 1, 2);
  Put(out, uint32_t(rate), 4);
  Put(out, uint32_t(rate) * 2, 4);
  Put(out, 2, 2);
  Put(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put(out, data, 4);
  for (short s : pcm) Put(out, uint16_t(s), 2);
  std::FILE* f = std::strcmp(path, "-") == 0 ? stdout : std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Buffered bytes may fail only when they are pushed out, so the flush or close result counts
  // too. It stands before `ok` so that a short write still closes the file.
  if (f == stdout) return std::fflush(f) == 0 && ok;
  return std::fclose(f) == 0 && ok;
}

int List(const char* what, const char* path) {
  mbr::Database db;
  std::string error;
  if (!mbr::LoadDatabase(path, db, error)) {
    std::fprintf(stderr, "foliante-mbrola: %s\n", error.c_str());
    return 1;
  }
  if (std::strcmp(what, "--phonemes") == 0) {
    for (const std::string& name : db.phonemes) std::printf("%s\n", name.c_str());
  } else {
    for (const mbr::Diphone& d : db.diphones)
      std::printf("%s %s\n", db.phonemes[d.left].c_str(), db.phonemes[d.right].c_str());
  }
  return 0;
}

// The number must fill the whole argument, so "1.5x" fails. NaN fails as well, since both range
// comparisons are false for it.
bool Ratio(const char* text, double& value, double lo, double hi) {
  const char* end = text + std::strlen(text);
  auto [p, ec] = std::from_chars(text, end, value);
  return ec == std::errc() && p == end && value >= lo && value <= hi;
}

void Drain(std::vector<short>& pcm) {
  short buf[16000];
  int n;
  while ((n = read_MBR(buf, 16000)) > 0) pcm.insert(pcm.end(), buf, buf + n);
}

// What a synthesis run is asked for on the command line.
struct Options {
  bool no_error = false;
  double time = 1, freq = 1, volume = 1, rate = 0;
  const char* database = nullptr;
  const char* input = nullptr;
  const char* output = nullptr;
};

// An option that takes a value: its value within the option's range.
bool SetOption(const char* option, const char* value, Options& o) {
  return std::strcmp(option, "-t") == 0   ? Ratio(value, o.time, 0.05, 20)
         : std::strcmp(option, "-f") == 0 ? Ratio(value, o.freq, 0.05, 20)
         : std::strcmp(option, "-v") == 0 ? Ratio(value, o.volume, 0, 100)
         : std::strcmp(option, "-l") == 0 ? Ratio(value, o.rate, 4000, 96000)
                                          : false;
}

// The options, then exactly the database, the input and the output; "-"
// alone is a name, not an option.
bool ParseOptions(int argc, char** argv, Options& o) {
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1]; ++i) {
    if (std::strcmp(argv[i], "-e") == 0) {
      o.no_error = true;
      continue;
    }
    if (i + 1 >= argc || !SetOption(argv[i], argv[i + 1], o)) return false;
    ++i;
  }
  if (argc - i != 3) return false;
  o.database = argv[i];
  o.input = argv[i + 1];
  o.output = argv[i + 2];
  return true;
}

// Loads the database and sets the synthesiser as the options ask; the
// ratios go in as the phoneme lines' own commands, which a line can change.
bool StartSynthesiser(const Options& o) {
  if (init_MBR(const_cast<char*>(o.database)) < 0) {
    char why[512];
    lastErrorStr_MBR(why, sizeof why);
    std::fprintf(stderr, "foliante-mbrola: %s\n", why);
    return false;
  }
  setNoError_MBR(o.no_error ? 1 : 0);
  setVolumeRatio_MBR(float(o.volume));
  if (o.rate > 0) setFreq_MBR(int(o.rate));
  std::string ratios = ";; T=" + std::to_string(o.time) + "\n;; F=" + std::to_string(o.freq) + "\n";
  write_MBR(ratios.data());
  return true;
}

const char* ReadProblem(LineRead got) {
  return got == LineRead::kTooLong ? "line longer than 4096 characters"
         : got == LineRead::kNul   ? "a NUL character in the line"
         : got == LineRead::kError ? "read error"
                                   : nullptr;
}

// Feeds the input to the synthesiser a line at a time, gathering the sound
// as it comes. At the first line it cannot read or the synthesiser refuses,
// names that line and returns false.
bool SpeakLines(std::FILE* in, const char* input, std::vector<short>& pcm) {
  char why[512];
  size_t line_no = 0;
  std::string line;
  for (LineRead got; (got = ReadLine(in, line)) != LineRead::kEnd;) {
    ++line_no;
    const char* problem = ReadProblem(got);
    line += '\n';
    if (!problem && write_MBR(line.data()) < 0) {
      lastErrorStr_MBR(why, sizeof why);
      problem = why;
    }
    if (problem) {
      std::fprintf(stderr, "foliante-mbrola: %s line %zu: %s\n", input, line_no, problem);
      return false;
    }
    Drain(pcm);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 &&
      (std::strcmp(argv[1], "--phonemes") == 0 || std::strcmp(argv[1], "--diphones") == 0))
    return List(argv[1], argv[2]);
  Options o;
  if (!ParseOptions(argc, argv, o)) return Usage();

  std::FILE* in = std::strcmp(o.input, "-") == 0 ? stdin : std::fopen(o.input, "rb");
  if (!in) {
    std::fprintf(stderr, "foliante-mbrola: cannot read %s\n", o.input);
    return 1;
  }
  if (!StartSynthesiser(o)) {
    if (in != stdin) std::fclose(in);
    return 1;
  }
  std::vector<short> pcm;
  int status = SpeakLines(in, o.input, pcm) ? 0 : 1;
  if (in != stdin) std::fclose(in);
  if (status == 0) {
    flush_MBR();
    Drain(pcm);
    if (!WriteWave(o.output, pcm, getFreq_MBR())) {
      std::fprintf(stderr, "foliante-mbrola: cannot write %s\n", o.output);
      status = 1;
    }
  }
  close_MBR();
  return status;
}
