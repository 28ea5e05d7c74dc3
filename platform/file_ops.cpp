// SPDX-License-Identifier: GPL-3.0-or-later
// The system's file operations, and the table that stands for them.
#include "platform/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

// The C library's open is variadic, so its address does not fit the table's three-argument
// pointer; this wrapper does.
int SystemOpen(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

const FileOperations kSystem = {SystemOpen, ::write, ::fsync, ::close, ::rename};
FileOperations g_ops = kSystem;

}  // namespace

const FileOperations& FileOps() {
  return g_ops;
}

const FileOperations& SystemFileOperations() {
  return kSystem;
}

// References already obtained from FileOps see the change too; kSystem stays untouched, so passing
// SystemFileOperations() restores the real calls.
void SetFileOperations(const FileOperations& ops) {
  g_ops = ops;
}

bool WriteFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = g_ops.write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // After a short write only the rest is retried: 4 of 10 bytes taken leave 6 for the next pass.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace platform
