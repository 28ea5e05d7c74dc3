// SPDX-License-Identifier: GPL-3.0-or-later
// Private-profile service on plain files: reads and edits INI files line by
// line, writing through a temporary file and rename(2).
#include "platform/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "platform/dirs.h"
#include "platform/file_ops.h"
#include "platform/text.h"

namespace platform {
namespace {

struct Line {
  std::string raw;   // bytes as in the file, without the line end
  std::string text;  // the same line in CP1252
};

struct ProfileFile {
  std::vector<Line> lines;
  bool utf8 = false;
  bool crlf = false;
  bool final_newline = true;
  // Folded section name to its first header line; folded "section\nkey" to
  // the value of its first entry in that section.
  std::unordered_map<std::string, size_t> sections;
  std::unordered_map<std::string, std::string> values;
};

// Blanks around names and values; a CRLF file leaves its "\r" at the end.
std::string Trim(const std::string& s) {
  return std::string(TrimBlanks(s, " \t\r"));
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string Folded(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
  return folded;
}

// The section name of a "[name]" line, or false.
bool SectionOf(const std::string& text, std::string& name) {
  const std::string t = Trim(text);
  if (t.empty() || t[0] != '[') return false;
  const size_t close = t.find(']');
  name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// The key and value of a "key=value" line, or false (comments included).
bool EntryOf(const std::string& text, std::string& key, std::string& value) {
  const std::string t = Trim(text);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  const size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return true;
}

std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// Where to find what a read asks for without walking the lines: the first
// section of each name and, within it, the first entry of each key.
void IndexProfile(ProfileFile& pf) {
  pf.sections.clear();
  pf.values.clear();
  std::string name, key, value, current;
  bool first_of_name = false;
  for (size_t i = 0; i < pf.lines.size(); ++i) {
    if (SectionOf(pf.lines[i].text, name)) {
      current = Folded(name);
      first_of_name = pf.sections.emplace(current, i).second;
    } else if (first_of_name && EntryOf(pf.lines[i].text, key, value)) {
      pf.values.emplace(current + '\n' + Folded(key), Unquote(value));
    }
  }
}

bool ParseProfile(const std::string& bytes, ProfileFile& pf) {
  pf = ProfileFile{};
  pf.utf8 = IsUtf8Text(bytes);
  size_t start = 0;
  if (pf.utf8 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  pf.crlf = bytes.find("\r\n") != std::string::npos;
  pf.final_newline = bytes.empty() || bytes.back() == '\n';
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    Line line;
    line.raw = bytes.substr(start, end - start);
    if (!line.raw.empty() && line.raw.back() == '\r') line.raw.pop_back();
    line.text = pf.utf8 ? Utf8ToCp1252(line.raw) : line.raw;
    pf.lines.push_back(std::move(line));
    start = end + 1;
  }
  IndexProfile(pf);
  return true;
}

// What tells one version of a file from another without reading it.
struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
  bool operator==(const Identity& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

Identity IdentityOf(const struct stat& st) {
  return Identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// File times come from a coarse clock: a file changed within the same tick
// as it was read may look unchanged afterwards. A version younger than this
// is read again next time rather than trusted.
constexpr long long kRacyNanoseconds = 50'000'000;

bool OldEnough(const struct stat& st) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const long long age =
      (now.tv_sec - st.st_ctim.tv_sec) * 1'000'000'000LL + (now.tv_nsec - st.st_ctim.tv_nsec);
  return age >= kRacyNanoseconds;
}

// Every read used to read and split the whole file: a large AUDIRA.INI made
// each setting cost as much as the file. Files are parsed once and kept
// while their identity stays the same.
struct Cached {
  std::string path;
  Identity identity;
  bool trusted = false;
  std::shared_ptr<const ProfileFile> pf;
};
constexpr size_t kCachedFiles = 8;
std::vector<Cached> g_cache;

void Remember(const std::string& path, const struct stat& st,
              std::shared_ptr<const ProfileFile> pf) {
  auto it =
      std::find_if(g_cache.begin(), g_cache.end(), [&](const Cached& c) { return c.path == path; });
  if (it == g_cache.end()) {
    if (g_cache.size() >= kCachedFiles) g_cache.erase(g_cache.begin());
    g_cache.push_back(Cached{path, {}, false, nullptr});
    it = g_cache.end() - 1;
  }
  it->identity = IdentityOf(st);
  it->trusted = OldEnough(st);
  it->pf = std::move(pf);
}

void Forget(const std::string& path) {
  std::erase_if(g_cache, [&](const Cached& c) { return c.path == path; });
}

// The parsed file, or null when it cannot be read (missing, a directory,
// unreadable).
std::shared_ptr<const ProfileFile> LoadProfile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    Forget(path);
    return nullptr;
  }
  for (const Cached& c : g_cache) {
    if (c.path == path && c.trusted && c.identity == IdentityOf(st)) return c.pf;
  }
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    Forget(path);
    return nullptr;
  }
  auto pf = std::make_shared<ProfileFile>();
  ParseProfile(bytes, *pf);
  Remember(path, st, pf);
  return pf;
}

// Index of the section's header line, or -1 (the first of duplicates wins).
int FindSection(const ProfileFile& pf, const std::string& section) {
  const auto it = pf.sections.find(Folded(Trim(section)));
  return it == pf.sections.end() ? -1 : static_cast<int>(it->second);
}

// A save that was killed leaves its temporary beside the file; one that is
// still going on is a matter of milliseconds. Those older than this go.
constexpr time_t kStaleTemporarySeconds = 60;

void RemoveStaleTemporaries(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  const time_t now = time(nullptr);
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat st;
    const std::string full = dir + name;
    if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        now - st.st_mtime > kStaleTemporarySeconds)
      unlink(full.c_str());
  }
  closedir(d);
}

// The file a write replaces: a symbolic link is followed to its target, so
// that the link stays a link (also when the target does not exist yet).
std::string WriteTarget(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    char buffer[4096];
    const ssize_t n = readlink(target.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) break;
    const std::string link(buffer, static_cast<size_t>(n));
    const size_t slash = target.rfind('/');
    if (link[0] == '/' || slash == std::string::npos) {
      target = link;
    } else {
      target.resize(slash + 1);  // the directory the link is in, then what it says
      target += link;
    }
  }
  return target;
}

// A temporary beside `path` that did not exist before; -1 when none can be
// made.
int CreateTemporary(const std::string& path, std::string& name, mode_t mode) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = path + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const int fd = FileOps().open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The new contents go to a temporary in the same folder, forced to disk,
// then renamed over the file; the folder is forced to disk too, so that a
// power loss leaves either the old file or the new one.
bool WriteAtomically(const std::string& path, const std::string& bytes) {
  struct stat st;
  mode_t mode = 0644;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return false;
    mode = st.st_mode & 07777;
  }
  RemoveStaleTemporaries(path);
  std::string tmp;
  const int fd = CreateTemporary(path, tmp, mode);
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0 && WriteFully(fd, bytes);
  ok = ok && FileOps().fsync(fd) == 0;
  ok = (FileOps().close(fd) == 0) && ok;
  if (ok) ok = FileOps().rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

}  // namespace

std::string ResolveProfilePath(const std::string& file) {
  if (file.find('/') != std::string::npos) return file;
  return SystemDirectory() + "/" + file;
}

namespace {

// The value of the key when the file has it; false when the file, the
// section or the key is missing.
bool FindValue(const std::string& file, const std::string& section, const std::string& key,
               std::string& value) {
  const auto pf = LoadProfile(ResolveProfilePath(file));
  if (!pf) return false;
  const auto it = pf->values.find(Folded(Trim(section)) + '\n' + Folded(Trim(key)));
  if (it == pf->values.end()) return false;
  value = it->second;
  return true;
}

}  // namespace

std::string GetProfileString(const std::string& file, const std::string& section,
                             const std::string& key, const std::string& def, size_t capacity) {
  const size_t limit = capacity > 0 ? capacity - 1 : 0;
  std::string result;
  if (!FindValue(file, section, key, result)) result = Trim(def);
  if (result.size() > limit) result.resize(limit);
  return result;
}

// Any value counts, whatever its bytes: a key that is there is never taken
// for a missing one.
int GetProfileInt(const std::string& file, const std::string& section, const std::string& key,
                  int def) {
  std::string v;
  if (!FindValue(file, section, key, v)) return def;
  if (v.size() > 255) v.resize(255);
  return ParseInteger(v, {.saturate = true}).value;
}

bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
  const std::string path = WriteTarget(ResolveProfilePath(file));
  ProfileFile pf;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    const auto loaded = LoadProfile(path);
    if (!loaded) return false;
    pf = *loaded;
  }

  auto make_line = [&](const std::string& text) {
    return Line{pf.utf8 ? Cp1252ToUtf8(text) : text, text};
  };
  const Line entry = make_line(key + "=" + value);
  const int at = FindSection(pf, section);
  if (at < 0) {
    pf.lines.push_back(make_line("[" + section + "]"));
    pf.lines.push_back(entry);
  } else {
    size_t insert = at + 1;
    bool replaced = false;
    std::string name, k, v;
    for (size_t i = at + 1; i < pf.lines.size(); ++i) {
      if (SectionOf(pf.lines[i].text, name)) break;
      if (EntryOf(pf.lines[i].text, k, v) && SameName(k, key)) {
        pf.lines[i] = entry;
        replaced = true;
        break;
      }
      if (!Trim(pf.lines[i].text).empty()) insert = i + 1;
    }
    if (!replaced) pf.lines.insert(pf.lines.begin() + static_cast<long>(insert), entry);
  }

  const char* eol = pf.crlf ? "\r\n" : "\n";
  std::string bytes;
  for (size_t i = 0; i < pf.lines.size(); ++i) {
    bytes += pf.lines[i].raw;
    if (i + 1 < pf.lines.size() || pf.final_newline) bytes += eol;
  }
  if (!WriteAtomically(path, bytes)) {
    Forget(path);
    return false;
  }
  // What was written is what the next read finds, without reading it back.
  if (stat(path.c_str(), &st) == 0) {
    IndexProfile(pf);
    Remember(path, st, std::make_shared<ProfileFile>(std::move(pf)));
  }
  return true;
}

}  // namespace platform
