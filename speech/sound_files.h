// Finding the suite's sound files on a file system that tells cases apart.
#pragma once

#include <string>

// `path` when that file exists; otherwise a file of the same directory
// whose name differs only in case, so that recordings named on a system
// that ignores case are still found; empty when there is none.
std::string ExistingSoundFile(const std::string& path);
