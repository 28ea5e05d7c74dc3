// SPDX-License-Identifier: GPL-3.0-or-later
// Database file reading and writing. The file is one block: a fixed header,
// the phoneme names, the aliases, the diphone table, the pitch marks, the
// samples and a text. Everything is little-endian; a checksum over all but
// the header catches a damaged file before its numbers are trusted.
#include "mbrola/database.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace mbr {
namespace {

// A name field followed by the 32-bit index of the phoneme it stands for.
constexpr size_t kAliasSize = kNameSize + 4;
// Three 16-bit fields, two bytes of padding and seven 32-bit fields: 6 + 2 + 28.
constexpr size_t kDiphoneSize = 36;

// The multiplication is meant to wrap at 32 bits. Reader and writer must both start just after the
// header.
uint32_t Checksum(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

uint32_t Get32(const uint8_t* p) {
  // Built from single bytes, so neither alignment nor the machine's byte order matters: 40 1f 00
  // 00 gives 8000. The casts come before the shifts so that the top byte is not shifted into an
  // int's sign bit.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Get16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
// The name must be shorter than kNameSize: a field without a closing zero is refused by GetName.
void PutName(std::vector<uint8_t>& out, const std::string& name) {
  for (size_t i = 0; i < kNameSize; ++i) out.push_back(i < name.size() ? uint8_t(name[i]) : 0);
}

// A name field: 1 to 7 visible characters, then zeros.
bool GetName(const uint8_t* p, std::string& name) {
  size_t n = 0;
  while (n < kNameSize && p[n]) ++n;
  if (n == 0 || n == kNameSize) return false;
  // Leftover bytes after the first zero are refused, so a name has exactly one form in the file.
  for (size_t i = n; i < kNameSize; ++i)
    if (p[i]) return false;
  for (size_t i = 0; i < n; ++i)
    if (p[i] <= ' ' || p[i] >= 127 || p[i] == ';' || p[i] == '#') return false;
  name.assign(reinterpret_cast<const char*>(p), n);
  return true;
}

bool Fail(std::string& error, const std::string& why) {
  error = why;
  return false;
}

// The header's counts and the checksum it promises.
struct Header {
  uint32_t rate, phonemes, diphones, samples, marks, aliases, f0_mhz, info, sum;
};

// The header alone: every count within its limit, the file exactly as long
// as the counts make it and its checksum right, before any section is read.
bool ReadHeader(const uint8_t* data, size_t size, Header& h, std::string& error) {
  if (size < kHeaderSize || std::memcmp(data, kMagic, sizeof kMagic) != 0)
    return Fail(error, "not a diphone database (bad signature)");
  if (Get32(data + 8) != kVersion) return Fail(error, "unsupported database version");
  h = {Get32(data + 12), Get32(data + 16), Get32(data + 20), Get32(data + 24), Get32(data + 28),
       Get32(data + 32), Get32(data + 36), Get32(data + 40), Get32(data + 44)};
  if (h.rate < 8000 || h.rate > 48000) return Fail(error, "sample rate out of range");
  if (h.phonemes == 0 || h.phonemes > kMaxPhonemes)
    return Fail(error, "phoneme count out of range");
  if (h.aliases > kMaxPhonemes) return Fail(error, "alias count out of range");
  if (h.diphones > h.phonemes * h.phonemes) return Fail(error, "diphone count out of range");
  if (h.samples > kMaxSamples || h.marks > kMaxSamples || h.info > 65536)
    return Fail(error, "section size out of range");
  if (h.f0_mhz < 40000 || h.f0_mhz > 1000000) return Fail(error, "natural pitch out of range");
  const uint64_t expected = kHeaderSize + uint64_t(h.phonemes) * kNameSize +
                            uint64_t(h.aliases) * kAliasSize + uint64_t(h.diphones) * kDiphoneSize +
                            uint64_t(h.marks) * 4 + uint64_t(h.samples) * 2 + h.info;
  if (expected != size) return Fail(error, "file size does not match its header (truncated?)");
  if (Checksum(data + kHeaderSize, size - kHeaderSize) != h.sum)
    return Fail(error, "checksum mismatch (damaged file)");
  return true;
}

// The phoneme names, each well formed and none twice; `p` moves past them.
bool ReadPhonemes(const uint8_t*& p, uint32_t count, Database& db, std::string& error) {
  db.phonemes.resize(count);
  for (uint32_t i = 0; i < count; ++i, p += kNameSize) {
    if (!GetName(p, db.phonemes[i])) return Fail(error, "bad phoneme name");
    for (uint32_t j = 0; j < i; ++j)
      if (db.phonemes[j] == db.phonemes[i]) return Fail(error, "phoneme named twice");
  }
  return true;
}

// The aliases: each names a phoneme there is, under a name no phoneme and
// no other alias has, so that a name always finds one phoneme.
bool ReadAliases(const uint8_t*& p, uint32_t count, Database& db, std::string& error) {
  db.aliases.resize(count);
  for (uint32_t i = 0; i < count; ++i, p += kAliasSize) {
    Alias& a = db.aliases[i];
    if (!GetName(p, a.name)) return Fail(error, "bad alias name");
    a.target = Get32(p + kNameSize);
    if (a.target >= db.phonemes.size()) return Fail(error, "alias of an unknown phoneme");
    for (const std::string& name : db.phonemes)
      if (name == a.name) return Fail(error, "alias hides a phoneme");
    for (uint32_t j = 0; j < i; ++j)
      if (db.aliases[j].name == a.name) return Fail(error, "alias named twice");
  }
  return true;
}

Diphone GetDiphone(const uint8_t* p) {
  Diphone d;
  d.left = Get16(p);
  d.right = Get16(p + 2);
  d.flags = Get16(p + 4);
  d.sample_offset = Get32(p + 8);
  d.length = Get32(p + 12);
  d.begin = Get32(p + 16);
  d.centre = Get32(p + 20);
  d.end = Get32(p + 24);
  d.mark_offset = Get32(p + 28);
  d.mark_count = Get32(p + 32);
  return d;
}

// A diphone's sound and pitch marks lie inside their sections and its
// boundaries are in order within its sound.
bool CheckDiphoneSpans(const Diphone& d, const Header& h, std::string& error) {
  if (uint64_t(d.sample_offset) + d.length > h.samples)
    return Fail(error, "diphone sound outside the file");
  if (!(d.begin <= d.centre && d.centre <= d.end && d.end <= d.length && d.begin < d.end))
    return Fail(error, "diphone boundaries out of order");
  if (d.mark_count == 0 || uint64_t(d.mark_offset) + d.mark_count > h.marks)
    return Fail(error, "diphone pitch marks outside the file");
  return true;
}

// The diphone table, filling the lookup by pair as it goes: each diphone of
// two known phonemes, no pair twice.
bool ReadDiphones(const uint8_t*& p, const Header& h, Database& db, std::string& error) {
  db.table.assign(size_t(h.phonemes) * h.phonemes, -1);
  db.diphones.resize(h.diphones);
  for (uint32_t i = 0; i < h.diphones; ++i, p += kDiphoneSize) {
    Diphone& d = db.diphones[i];
    d = GetDiphone(p);
    if (d.left >= h.phonemes || d.right >= h.phonemes)
      return Fail(error, "diphone of unknown phoneme");
    int32_t& slot = db.table[size_t(d.left) * h.phonemes + d.right];
    if (slot >= 0) return Fail(error, "diphone given twice");
    slot = int32_t(i);
    if (!CheckDiphoneSpans(d, h, error)) return false;
  }
  return true;
}

void ReadMarks(const uint8_t*& p, uint32_t count, Database& db) {
  db.marks.resize(count);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(db.marks.data(), p, size_t(count) * 4);
    p += size_t(count) * 4;
  } else {
    for (uint32_t i = 0; i < count; ++i, p += 4) db.marks[i] = Get32(p);
  }
}

// Within each diphone the marks rise and stay inside its sound.
bool CheckMarkOrder(const Database& db, std::string& error) {
  for (const Diphone& d : db.diphones) {
    uint32_t last = 0;
    for (uint32_t k = 0; k < d.mark_count; ++k) {
      uint32_t at = db.marks[d.mark_offset + k] & ~kMarkVoiced;
      if (at >= d.length || (k > 0 && at <= last)) return Fail(error, "pitch marks out of order");
      last = at;
    }
  }
  return true;
}

void ReadSamples(const uint8_t*& p, uint32_t count, Database& db) {
  db.samples.resize(count);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(db.samples.data(), p, size_t(count) * 2);
    p += size_t(count) * 2;
  } else {
    for (uint32_t i = 0; i < count; ++i, p += 2) db.samples[i] = int16_t(Get16(p));
  }
}

}  // namespace

bool ParseDatabase(const uint8_t* data, size_t size, Database& db, std::string& error) {
  db = Database{};
  Header h{};
  if (!ReadHeader(data, size, h, error)) return false;
  db.rate = h.rate;
  db.natural_f0 = h.f0_mhz / 1000.0;
  const uint8_t* p = data + kHeaderSize;
  if (!ReadPhonemes(p, h.phonemes, db, error) || !ReadAliases(p, h.aliases, db, error) ||
      !ReadDiphones(p, h, db, error))
    return false;
  ReadMarks(p, h.marks, db);
  if (!CheckMarkOrder(db, error)) return false;
  ReadSamples(p, h.samples, db);
  db.info.assign(reinterpret_cast<const char*>(p), h.info);
  return true;
}

// The file is mapped rather than read: only the database's own arrays stay
// in memory once it is checked.
bool LoadDatabase(const std::string& path, Database& db, std::string& error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, "cannot open database " + path + ": " + std::strerror(errno));
  struct stat st;
  // Refuses directories, pipes and devices, whose reported size does not describe contents that
  // can be mapped.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Fail(error, "database " + path + " is not a file");
  }
  const size_t size = size_t(st.st_size);
  // Tested before mapping because mmap fails on a length of 0; an empty file thus gets the
  // signature message.
  if (size < kHeaderSize) {
    close(fd);
    return Fail(error, "database " + path + ": not a diphone database (bad signature)");
  }
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping stays valid after the descriptor is closed, so no later path has to close it.
  close(fd);
  if (map == MAP_FAILED) return Fail(error, "cannot read database " + path);
  bool ok = ParseDatabase(static_cast<const uint8_t*>(map), size, db, error);
  // Can go at once, even on success, because ParseDatabase copies whatever it keeps.
  munmap(map, size);
  if (!ok) error = "database " + path + ": " + error;
  return ok;
}

std::vector<uint8_t> SerializeDatabase(const Database& db) {
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  Put32(out, kVersion);
  Put32(out, db.rate);
  Put32(out, uint32_t(db.phonemes.size()));
  Put32(out, uint32_t(db.diphones.size()));
  Put32(out, uint32_t(db.samples.size()));
  Put32(out, uint32_t(db.marks.size()));
  Put32(out, uint32_t(db.aliases.size()));
  // In mHz, to the nearest; a pitch the reader takes is 40 to 1000 Hz.
  Put32(out, uint32_t(std::lround(db.natural_f0 * 1000.0)));
  Put32(out, uint32_t(db.info.size()));
  Put32(out, 0);  // checksum, filled below
  for (const std::string& name : db.phonemes) PutName(out, name);
  for (const Alias& a : db.aliases) {
    PutName(out, a.name);
    Put32(out, a.target);
  }
  for (const Diphone& d : db.diphones) {
    Put16(out, d.left);
    Put16(out, d.right);
    Put16(out, d.flags);
    Put16(out, 0);
    for (uint32_t v :
         {d.sample_offset, d.length, d.begin, d.centre, d.end, d.mark_offset, d.mark_count})
      Put32(out, v);
  }
  for (uint32_t m : db.marks) Put32(out, m);
  for (int16_t s : db.samples) Put16(out, uint16_t(s));
  out.insert(out.end(), db.info.begin(), db.info.end());
  uint32_t sum = Checksum(out.data() + kHeaderSize, out.size() - kHeaderSize);
  for (int i = 0; i < 4; ++i) out[44 + i] = uint8_t(sum >> (8 * i));
  return out;
}

// An alias yields the index of its phoneme, so callers cannot tell the two apart; -1 means
// unknown.
int FindPhoneme(const Database& db, const std::string& name) {
  for (size_t i = 0; i < db.phonemes.size(); ++i)
    if (db.phonemes[i] == name) return int(i);
  for (const Alias& a : db.aliases)
    if (a.name == name) return int(a.target);
  return -1;
}

const Diphone* FindDiphone(const Database& db, int left, int right) {
  const size_t n = db.phonemes.size();
  // Rejecting negative numbers lets a -1 from FindPhoneme be passed straight in.
  if (left < 0 || right < 0 || size_t(left) >= n || size_t(right) >= n) return nullptr;
  int32_t i = db.table[size_t(left) * n + right];
  // Points into db.diphones, so it holds only while that vector is neither changed nor destroyed.
  return i >= 0 ? &db.diphones[size_t(i)] : nullptr;
}

}  // namespace mbr
