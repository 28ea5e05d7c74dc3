// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system calls through which the platform writes what must not be
// lost (AUDIRA.INI, the rough copy). They form a table, so that tests can
// put in their own and make a write fail, the disk fill up or a rename be
// refused, and see what the program does then.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct FileOperations {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* data, size_t count);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};

// The table in use, and the system's own.
const FileOperations& FileOps();
const FileOperations& SystemFileOperations();
// Puts `ops` in place of the table in use (a copy is kept).
void SetFileOperations(const FileOperations& ops);

// Writes all of `bytes` to `fd` through the table, going on after
// interruptions; false when a write fails or writes nothing.
bool WriteFully(int fd, std::string_view bytes);

}  // namespace platform
