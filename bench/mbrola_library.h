// SPDX-License-Identifier: GPL-3.0-or-later
// The MBROLA voice as the benchmarks drive it: libmbrola.so opened by path
// (the program's voice bridge opens it by name), its entry points found
// with dlsym, fed one phoneme line at a time and read after every line as
// the voice does, and the front end's data files beside it.
#pragma once

#include <dlfcn.h>

#include <string>

#include "mbrola/mbrola.h"
#include "ptfront/normalise.h"
#include "ptfront/pronounce.h"
#include "ptfront/prosody.h"

namespace mbrola_library {

struct EntryPoints {
  decltype(&init_MBR) init = nullptr;
  decltype(&reset_MBR) reset = nullptr;
  decltype(&write_MBR) write = nullptr;
  decltype(&flush_MBR) flush = nullptr;
  decltype(&read_MBR) read = nullptr;
  decltype(&setNoError_MBR) set_no_error = nullptr;
};

// The entry points of the opened library `lib`; false if one is missing.
inline bool Find(void* lib, EntryPoints& m) {
  m.init = reinterpret_cast<decltype(&init_MBR)>(dlsym(lib, "init_MBR"));
  m.reset = reinterpret_cast<decltype(&reset_MBR)>(dlsym(lib, "reset_MBR"));
  m.write = reinterpret_cast<decltype(&write_MBR)>(dlsym(lib, "write_MBR"));
  m.flush = reinterpret_cast<decltype(&flush_MBR)>(dlsym(lib, "flush_MBR"));
  m.read = reinterpret_cast<decltype(&read_MBR)>(dlsym(lib, "read_MBR"));
  m.set_no_error = reinterpret_cast<decltype(&setNoError_MBR)>(dlsym(lib, "setNoError_MBR"));
  return m.init && m.reset && m.write && m.flush && m.read && m.set_no_error;
}

// Writes one phoneme line, flushes after the sentence's `last` line, and
// hands `take` each block of samples the library has ready then.
template <typename Take>
void Feed(const EntryPoints& m, const std::string& phoneme_line, bool last, Take take) {
  std::string line = phoneme_line + "\r\n";
  m.write(line.data());
  if (last) m.flush();
  short buf[16000];
  for (int n; (n = m.read(buf, 16000)) > 0;) take(buf, n);
}

// Loads the front end's files (portug.*) from `dir`; false if one does not
// load.
inline bool LoadFrontEnd(const std::string& dir) {
  const std::string data = dir + "/portug.";
  return ptfront::LoadPronunciation(data + "nrl", data + "exc") &&
         ptfront::LoadAbbreviations(data + "abr") && ptfront::LoadProsody(data + "pro") &&
         ptfront::LoadDiphoneList(data + "dfn");
}

}  // namespace mbrola_library
