// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <cstring>

#include "platform/file_ops.h"
#include "platform/text.h"

namespace platform {
namespace {

// Used by DataDirectory only when neither the environment variable nor the two folders near the
// program give a directory.
std::string g_data_fallback;
// Empty until RememberStartDirectory runs; StartDirectory takes empty to mean not recorded yet.
std::string g_start_directory;
// Cleared at the start of each EnsureSystemDirectory, so it tells only of the latest attempt.
std::string g_settings_problem;

// Why a file could not be written, in the user's words (UTF-8).
std::string WhyNotWritten(int error) {
  switch (error) {
    case EROFS:
      return "o disco só permite leitura";
    case EACCES:
    case EPERM:
      return "não há permissão para escrever na pasta";
    case ENOSPC:
    case EDQUOT:
      return "o disco está cheio";
    default:
      return std::strerror(error);
  }
}

// An unset variable and an empty one both come back as "", so callers fall to their defaults in
// either case.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The first access call tells a file that refuses reading from one that is missing; a missing one
// gives false.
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

// On false the stamp is left as it was. The time is one count of nanoseconds: 2 s and 5 ns give
// 2000000005.
bool StampOfFile(const std::string& path, FileStamp& stamp) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.changed_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

PathKind KindOfPath(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0)
    return S_ISREG(st.st_mode) ? PathKind::kRegular : PathKind::kOther;
  // A dangling link is written through like a missing file; a loop of links
  // or a name under a file is nothing a file can be put at.
  return errno == ENOENT ? PathKind::kMissing : PathKind::kOther;
}

// Device and inode together identify a file, so two names joined by a hard or symbolic link
// compare as the same. False when either cannot be examined.
bool SameFile(const std::string& first, const std::string& second) {
  struct stat a, b;
  if (stat(first.c_str(), &a) != 0 || stat(second.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Turns false once another file has been renamed over the path, since the descriptor still holds
// the old inode.
bool PathIsOpenFile(const std::string& path, int fd) {
  struct stat a, b;
  if (stat(path.c_str(), &a) != 0 || fstat(fd, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool FileBeginsWith(const std::string& path, const std::string& prefix) {
  // Checked before opening, because fopen on a named pipe would wait for a writer.
  if (!IsRegularFile(path)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string head(prefix.size(), '\0');
  // A file shorter than the prefix reads fewer bytes and fails the count.
  const bool same = std::fread(head.data(), 1, head.size(), f) == head.size() && head == prefix;
  std::fclose(f);
  return same;
}

// The caller writes to r.file, then ends with CommitReplacement or DropReplacement; until the
// commit the old file stays untouched.
bool BeginReplacement(const std::string& path, Replacement& r) {
  r = Replacement{};
  std::string target = path;
  // Following links first makes the final rename replace the file a link leads to, not the link.
  // For a missing file realpath fails and the path stays as given.
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  const size_t slash = target.rfind('/');
  // The slash stays in the folder part: "/a/b.txt" gives "/a/" and "b.txt". The temporary must lie
  // in the target's own folder, as rename cannot cross file systems.
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // The new file keeps the old one's permissions; a new one gets the usual.
  mode_t mode = 0666;
  struct stat st;
  const bool existed = stat(target.c_str(), &st) == 0;
  if (existed) mode = st.st_mode & 07777;
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = dir;
    temporary.append(".").append(name).append(".").append(std::to_string(getpid()));
    temporary.append("-").append(std::to_string(++serial));
    // O_EXCL refuses a name already taken, such as one left by an earlier process with the same
    // number; the next serial is then tried.
    const int fd = FileOps().open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return false;
    // open cuts the mode by the umask: an old 0664 under umask 022 would come out as 0644.
    if (existed) fchmod(fd, mode);
    r.file = fdopen(fd, "wb");
    if (!r.file) {
      FileOps().close(fd);
      unlink(temporary.c_str());
      return false;
    }
    r.temporary = temporary;
    r.target = target;
    return true;
  }
  return false;
}

bool CommitReplacement(Replacement& r) {
  if (!r.file) return false;
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  bool ok = std::fflush(r.file) == 0 && FileOps().fsync(fileno(r.file)) == 0;
  // fclose stands first so that it runs even after a failed flush.
  ok = std::fclose(r.file) == 0 && ok;
  r.file = nullptr;
  if (ok) ok = FileOps().rename(r.temporary.c_str(), r.target.c_str()) == 0;
  if (!ok) unlink(r.temporary.c_str());
  r = Replacement{};
  return ok;
}

void DropReplacement(Replacement& r) {
  // After a commit r.file is null, so dropping then does nothing.
  if (!r.file) return;
  std::fclose(r.file);
  unlink(r.temporary.c_str());
  r = Replacement{};
}

// The exact name wins; otherwise the first regular file the listing yields. Case is ignored in the
// last component only, not in the folders.
std::string ExistingFileAnyCase(const std::string& path) {
  if (IsRegularFile(path)) return path;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return {};
  DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
  if (!listing) return {};
  std::string found;
  while (const dirent* entry = readdir(listing)) {
    if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    const std::string candidate = dir + entry->d_name;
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
  // AUDIRA_SYSDIR is taken as the whole path; "/audira" is added only to the XDG or home folder.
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
    const std::string bin = exe.substr(0, exe.rfind('/'));
    // A program at /usr/bin/foliante looks in /usr/share/audira first, then in /usr/bin/data.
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
  if (g_start_directory.empty()) RememberStartDirectory();
  return g_start_directory;
}

std::string ExecutablePath() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "foliante";
}

bool MakeDirectories(const std::string& path) {
  if (path.empty() || IsDirectory(path)) return !path.empty();
  const size_t slash = path.rfind('/');
  // The parents' result is not needed: if one is missing, the mkdir below fails too. A slash at
  // position 0 is the root and ends the recursion.
  if (slash != std::string::npos && slash > 0) MakeDirectories(path.substr(0, slash));
  // EEXIST is accepted because another process may have made the folder meanwhile; IsDirectory
  // then rules out a file of that name.
  return (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) && IsDirectory(path);
}

// False only when the folder cannot be made. Failing to write the settings file still gives true,
// with the reason kept for SettingsFileProblem.
bool EnsureSystemDirectory() {
  g_settings_problem.clear();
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
  if (!ReadWholeFile(DataDirectory() + "/audira.ini.padrao", text)) return true;
  const std::string data = DataDirectory();
  for (size_t at; (at = text.find("@DADOS@")) != std::string::npos;) text.replace(at, 7, data);
  // Written under another name and renamed when complete, since a half-written AUDIRA.INI would be
  // taken for the user's own at the next start.
  const std::string tmp = ini + ".novo";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    g_settings_problem = WhyNotWritten(errno);
    return true;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Kept at once, because the fclose and remove that follow may change errno.
  int error = ok ? 0 : errno;
  // Buffered data may fail to be written only at the close; an earlier error keeps precedence.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(tmp.c_str(), ini.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    std::remove(tmp.c_str());
    g_settings_problem = WhyNotWritten(error);
  }
  return true;
}

const std::string& SettingsFileProblem() {
  return g_settings_problem;
}

DocumentPlace PlaceBesideText(const std::string& document_name, const std::string& text_on_disk,
                              size_t stem_octets) {
  DocumentPlace place;
  const std::string path = Cp1252ToUtf8(document_name);
  // The bytes on disk decide the folder only; the stem is always taken from document_name.
  const std::string& where = text_on_disk.empty() ? path : text_on_disk;
  const size_t folder_end = where.rfind('/');
  place.folder = folder_end == std::string::npos ? "." : where.substr(0, folder_end);
  // For "/texto.txt" the slash is at 0 and the folder comes out empty, which means the root.
  if (place.folder.empty()) place.folder = "/";
  if (char* real = realpath(place.folder.c_str(), nullptr)) {
    place.folder = real;
    std::free(real);
  }
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // Only the last extension goes: "texto.tar.gz" gives "texto.tar". A leading dot is kept, so
  // ".perfil" stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  if (name.empty()) name = "documento";
  // The limit counts octets, leaving the caller room for a number and an extension after the stem.
  place.stem = Utf8Prefix(Utf8ToCp1252(name), SIZE_MAX, stem_octets);
  return place;
}

}  // namespace platform
