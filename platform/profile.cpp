// Private-profile service on plain files: reads and edits INI files line by
// line, writing through a temporary file and rename(2).
#include "platform/profile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dirs.h"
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
};

// Blanks around names and values; a CRLF file leaves its "\r" at the end.
std::string Trim(const std::string& s) {
  return std::string(TrimBlanks(s, " \t\r"));
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool LoadProfile(const std::string& path, ProfileFile& pf) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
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
  return true;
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

// Index of the section's header line, or -1 (the first of duplicates wins).
int FindSection(const ProfileFile& pf, const std::string& section) {
  std::string name;
  for (size_t i = 0; i < pf.lines.size(); ++i) {
    if (SectionOf(pf.lines[i].text, name) && SameName(name, section)) return static_cast<int>(i);
  }
  return -1;
}

std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

bool WriteAtomically(const std::string& path, const std::string& bytes) {
  struct stat st;
  mode_t mode = 0644;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return false;
    mode = st.st_mode & 07777;
  }
  std::string tmp = path + ".XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  if (ok) ok = rename(name.data(), path.c_str()) == 0;
  if (!ok) unlink(name.data());
  return ok;
}

}  // namespace

std::string ResolveProfilePath(const std::string& file) {
  if (file.find('/') != std::string::npos) return file;
  return SystemDirectory() + "/" + file;
}

std::string GetProfileString(const std::string& file, const std::string& section,
                             const std::string& key, const std::string& def, size_t capacity) {
  const size_t limit = capacity > 0 ? capacity - 1 : 0;
  std::string result = Trim(def);
  ProfileFile pf;
  if (LoadProfile(ResolveProfilePath(file), pf)) {
    const int at = FindSection(pf, section);
    std::string name, k, v;
    for (size_t i = at + 1; at >= 0 && i < pf.lines.size(); ++i) {
      if (SectionOf(pf.lines[i].text, name)) break;
      if (EntryOf(pf.lines[i].text, k, v) && SameName(k, key)) {
        result = Unquote(v);
        break;
      }
    }
  }
  if (result.size() > limit) result.resize(limit);
  return result;
}

int GetProfileInt(const std::string& file, const std::string& section, const std::string& key,
                  int def) {
  const std::string missing = "\x01";
  const std::string v = GetProfileString(file, section, key, missing);
  if (v == missing) return def;
  return ParseInteger(v, {.saturate = true}).value;
}

bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
  const std::string path = ResolveProfilePath(file);
  ProfileFile pf;
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !LoadProfile(path, pf)) return false;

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
    if (!replaced) pf.lines.insert(pf.lines.begin() + insert, entry);
  }

  const char* eol = pf.crlf ? "\r\n" : "\n";
  std::string bytes;
  for (size_t i = 0; i < pf.lines.size(); ++i) {
    bytes += pf.lines[i].raw;
    if (i + 1 < pf.lines.size() || pf.final_newline) bytes += eol;
  }
  return WriteAtomically(path, bytes);
}

}  // namespace platform
