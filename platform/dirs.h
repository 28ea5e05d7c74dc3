// SPDX-License-Identifier: GPL-3.0-or-later
// Where things live on Linux: the suite's system directory (home of
// AUDIRA.INI), the installed data, the start directory and the executable.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// $AUDIRA_SYSDIR, else $XDG_CONFIG_HOME/audira, else ~/.config/audira.
std::string SystemDirectory();

// The suite's data: $AUDIRA_DATADIR when set, else the installed folder
// share/audira beside the executable's bin/, else the data folder beside the
// executable (the build tree), else `fallback` (for tools and tests that run
// from elsewhere in the build tree).
void SetDataDirectoryFallback(const std::string& fallback);
std::string DataDirectory();

// The current directory when the program started, as written.
void RememberStartDirectory();
std::string StartDirectory();
// The current directory now (the file list moves it for a while).
std::string CurrentDirectory();

// The executable's full path (from /proc/self/exe).
std::string ExecutablePath();

// The user's home directory.
std::string HomeDirectory();

// Creates the system directory and, when it holds no AUDIRA.INI, writes the
// default one from the data folder's template (every "@DADOS@" replaced by
// the data directory), so that a first run finds its voice. False when the
// directory cannot be made.
bool EnsureSystemDirectory();
// Why EnsureSystemDirectory could not write the default AUDIRA.INI (a
// read-only or full disk, a folder without permission), in the user's words
// (UTF-8); empty when it wrote it or had nothing to write.
const std::string& SettingsFileProblem();

// Creates a directory and its parents; true when it exists afterwards.
bool MakeDirectories(const std::string& path);

// What a path names, following links; paths are as the system spells them.
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);
// True when `path` is there but this user may not read it.
bool IsUnreadable(const std::string& path);
bool PathExists(const std::string& path);

// The size and time of last change of a regular file, for telling whether
// it changed since it was read; false for anything else.
struct FileStamp {
  uint64_t size = 0;
  int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
bool StampOfFile(const std::string& path, FileStamp& stamp);

// What a path names (links followed) for a file about to be written in its
// place: nothing yet, a regular file, or something no text file may replace
// (a folder, a pipe, a device, a socket, a loop of links).
enum class PathKind { kMissing, kRegular, kOther };
PathKind KindOfPath(const std::string& path);
// Two paths, or a path and an open descriptor, lead to one existing file
// (through whatever name or link).
bool SameFile(const std::string& first, const std::string& second);
bool PathIsOpenFile(const std::string& path, int fd);
// True when the regular file at `path` begins with `prefix`.
bool FileBeginsWith(const std::string& path, const std::string& prefix);

// A file that takes the place of `target` only once it is complete: it is
// written beside the target under a hidden temporary name and renamed over
// it by CommitReplacement, so that a failed write (a full disk) leaves the
// old file whole. A link is followed: its target is what gets replaced.
struct Replacement {
  std::FILE* file = nullptr;
  std::string temporary;
  std::string target;
};
// False when no temporary can be made beside `path` (`r` stays empty).
bool BeginReplacement(const std::string& path, Replacement& r);
// Forces the new file to disk and renames it over the target; false (the
// temporary removed, the old file as it was) when any of it fails.
bool CommitReplacement(Replacement& r);
// Drops the new file; the old one stays.
void DropReplacement(Replacement& r);

// `path` when that file exists; otherwise a file of the same directory
// whose name differs only in case (ASCII letters), so that files named on a
// system that ignores case are still found; empty when there is none. The
// directory is read only for a name that is missing.
std::string ExistingFileAnyCase(const std::string& path);

// Where a document made from a printed text goes: the text's folder (its
// real path, so that the name said at the end tells where to look; "." for
// a text without one) and the text's name without its extension ("documento"
// when nothing is left), in UTF-8 of at most `stem_octets` bytes.
// `document_name` is CP1252; `text_on_disk` is the text's own path bytes
// when known, since a folder whose name is not UTF-8 is found only by them.
struct DocumentPlace {
  std::string folder;
  std::string stem;
};
DocumentPlace PlaceBesideText(const std::string& document_name, const std::string& text_on_disk,
                              size_t stem_octets);

}  // namespace platform
