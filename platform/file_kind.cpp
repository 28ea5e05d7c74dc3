// SPDX-License-Identifier: GPL-3.0-or-later
// A file's kind from the signatures at its start and from NUL bytes.
#include "platform/file_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr size_t kHeadSize = 4096;

struct Signature {
  std::string_view start;
  std::string_view kind;
};
// Each begins with a byte or a pair that no text of this program starts
// with, or holds a NUL that the test below would find anyway.
constexpr Signature kSignatures[] = {
    {"%PDF-", "um documento PDF"},
    {std::string_view("PK\x03\x04", 4), "um arquivo compactado (ZIP, ou documento de escritório)"},
    {"\xD0\xCF\x11\xE0", "um documento de escritório antigo"},
    {"\x7F"
     "ELF",
     "um programa"},
    {"\x89PNG", "uma imagem PNG"},
    {"\xFF\xD8\xFF", "uma imagem JPEG"},
    {"GIF87a", "uma imagem GIF"},
    {"GIF89a", "uma imagem GIF"},
    {"\x1F\x8B", "um arquivo compactado (gzip)"},
};

}  // namespace

std::string_view NotTextKindOfBytes(std::string_view head) {
  for (const Signature& s : kSignatures)
    if (head.substr(0, s.start.size()) == s.start) return s.kind;
  if (head.substr(0, kHeadSize).find('\0') != std::string_view::npos) return "um arquivo binário";
  return {};
}

std::string_view NotTextKind(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return {};
  }
  char buf[kHeadSize];
  size_t got = 0;
  while (got < sizeof buf) {
    const ssize_t n = read(fd, buf + got, sizeof buf - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  return NotTextKindOfBytes(std::string_view(buf, got));
}

}  // namespace platform
