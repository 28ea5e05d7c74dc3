// Directories of the suite on Linux, after the XDG base-directory rules.
// Stands on getenv, getpwuid, /proc/self/exe, stat and directory reading.
#include "platform/dirs.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/file_ops.h"
#include "platform/text.h"

namespace platform {
namespace {

// Finds directories by trying environment variables first, then places derived from the user or
// the running executable. EnsureSystemDirectory joins both searches: it creates what
// SystemDirectory names and fills in a template found under DataDirectory. These two strings are
// state kept between calls, so the fallback must be set before DataDirectory needs it, and the
// start directory recorded before anything changes directory. The other functions answer questions
// about paths, descriptors and streams.
std::string g_data_fallback;
std::string g_start_directory;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsUnreadable(const std::string& path) {
  return access(path.c_str(), F_OK) == 0 && access(path.c_str(), R_OK) != 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathExists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

bool StampOfFile(const std::string& path, FileStamp& stamp) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp.size = static_cast<uint64_t>(st.st_size);
  // Seconds are widened to 64 bits before the multiplication; 2 s and 5 ns become 2000000005.
  stamp.changed_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

bool SameOpenFile(int first, int second) {
  struct stat a, b;
  if (fstat(first, &a) != 0 || fstat(second, &b) != 0) return false;
  // Inode numbers are unique only within one device, so both must agree.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::FILE* OpenForWriting(const std::string& path) {
  const int fd = FileOps().open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "wb");
  // A failed fdopen leaves the descriptor open; on success the stream owns it.
  if (!f) FileOps().close(fd);
  return f;
}

bool EmptyRegularFile(std::FILE* file) {
  struct stat st;
  const int fd = fileno(file);
  return fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) == 0;
}

std::string ExistingFileAnyCase(const std::string& path) {
  if (IsRegularFile(path)) return path;
  const size_t slash = path.rfind('/');
  // The slash stays with the directory: "docs/A.TXT" splits into "docs/" and "A.TXT", so a bare
  // name yields a bare result.
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return {};
  DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
  if (!listing) return {};
  std::string found;
  while (const dirent* entry = readdir(listing)) {
    if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    const std::string candidate = dir + entry->d_name;
    // A directory whose name matches is passed over, and the search goes on.
    if (IsRegularFile(candidate)) {
      found = candidate;
      break;
    }
  }
  closedir(listing);
  return found;
}

std::string HomeDirectory() {
  std::string home = Env("HOME");
  if (home.empty()) {
    if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
  }
  return home.empty() ? "/tmp" : home;
}

std::string SystemDirectory() {
  std::string dir = Env("AUDIRA_SYSDIR");
  if (dir.empty()) {
    const std::string xdg = Env("XDG_CONFIG_HOME");
    dir = (xdg.empty() ? HomeDirectory() + "/.config" : xdg) + "/audira";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

void SetDataDirectoryFallback(const std::string& fallback) {
  g_data_fallback = fallback;
}

std::string DataDirectory() {
  std::string dir = Env("AUDIRA_DATADIR");
  if (dir.empty()) {
    const std::string exe = ExecutablePath();
    // For "/opt/x/bin/foliante" this gives "/opt/x/bin", then "/opt/x/share/audira" and
    // "/opt/x/bin/data" as candidates.
    const std::string bin = exe.substr(0, exe.rfind('/'));
    const std::string installed = bin.substr(0, bin.rfind('/')) + "/share/audira";
    const std::string beside = bin + "/data";
    if (IsDirectory(installed))
      dir = installed;
    else if (IsDirectory(beside))
      dir = beside;
  }
  if (dir.empty()) dir = g_data_fallback;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

void RememberStartDirectory() {
  char buf[PATH_MAX];
  g_start_directory = getcwd(buf, sizeof buf) ? buf : ".";
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? buf : ".";
}

std::string StartDirectory() {
  // Without an earlier RememberStartDirectory, the first call here fixes the answer for good.
  if (g_start_directory.empty()) RememberStartDirectory();
  return g_start_directory;
}

std::string ExecutablePath() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink adds no terminating zero, so the string is built from the returned length.
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "foliante";
}

bool MakeDirectories(const std::string& path) {
  if (path.empty() || IsDirectory(path)) return !path.empty();
  const size_t slash = path.rfind('/');
  // "/a/b/c" first asks for "/a/b", which asks for "/a". The result can be ignored, since a
  // missing parent makes the mkdir below fail.
  if (slash != std::string::npos && slash > 0) MakeDirectories(path.substr(0, slash));
  // EEXIST covers another process making the directory in between; IsDirectory then rejects a
  // plain file of that name.
  return (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) && IsDirectory(path);
}

bool EnsureSystemDirectory() {
  const std::string dir = SystemDirectory();
  if (!MakeDirectories(dir)) return false;
  const std::string ini = dir + "/AUDIRA.INI";
  // An empty file (or one of blanks only) holds no setting at all: it is
  // made anew like a missing one. Anything else is the user's and stays.
  std::string present;
  if (access(ini.c_str(), F_OK) == 0 &&
      (!ReadWholeFile(ini, present) || present.find_first_not_of(" \t\r\n") != std::string::npos))
    return true;
  std::string text;
  // A missing template is no failure: the result speaks only for the directory.
  if (!ReadWholeFile(DataDirectory() + "/audira.ini.padrao", text)) return true;
  const std::string data = DataDirectory();
  for (size_t at; (at = text.find("@DADOS@")) != std::string::npos;) text.replace(at, 7, data);
  // Written beside the target, so that the rename stays on one file system and no half-written
  // file takes the final name.
  const std::string tmp = ini + ".novo";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return true;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose comes first in the test so that it runs even after a short write; it also reports
  // errors from flushing.
  if (std::fclose(f) == 0 && ok)
    std::rename(tmp.c_str(), ini.c_str());
  else
    std::remove(tmp.c_str());
  return true;
}

}  // namespace platform
