// SPDX-License-Identifier: GPL-3.0-or-later
// The sound a benchmark's program writes through SDL's disk audio driver,
// seen as it is written: the driver writes its capture file with fwrite, so
// the benchmark's own fwrite hands every write to that file to a callback
// (with the clock of Now) before passing it on. Include it in one source
// file of a program only: it defines the program's fwrite.
#pragma once

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace disk_capture {

using WriteCallback = void (*)(const uint8_t* bytes, size_t count);

inline std::atomic<ino_t> g_inode{0};
inline std::atomic<WriteCallback> g_callback{nullptr};

// Nanoseconds of the steady clock.
inline int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Makes `capture` SDL's capture file (empty) and sends every write to it to
// `callback`. False when the file cannot be made.
inline bool Watch(const char* capture, WriteCallback callback) {
  setenv("SDL_DISKAUDIOFILE", capture, 1);
  if (std::FILE* f = std::fopen(capture, "wb")) std::fclose(f);
  struct stat st;
  if (stat(capture, &st) != 0) return false;
  g_callback = callback;
  g_inode = st.st_ino;
  return true;
}

}  // namespace disk_capture

// The capture file is told apart from the program's other files by its
// inode.
extern "C" size_t fwrite(const void* data, size_t size, size_t count, FILE* file) {
  using Real = size_t (*)(const void*, size_t, size_t, FILE*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fwrite"));
  struct stat st;
  const ino_t inode = disk_capture::g_inode;
  if (inode && fstat(fileno(file), &st) == 0 && st.st_ino == inode)
    if (const disk_capture::WriteCallback callback = disk_capture::g_callback)
      callback(static_cast<const uint8_t*>(data), size * count);
  return real(data, size, count, file);
}
