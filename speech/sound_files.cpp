// Sound file look-up: the exact name first, then a directory scan that
// ignores case. The scan runs only for a name that is missing, which is rare
// once the suite's files are installed.
#include "speech/sound_files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string ExistingSoundFile(const std::string& path) {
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
