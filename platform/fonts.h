// SPDX-License-Identifier: GPL-3.0-or-later
// Font files by family name, through fontconfig: the one lookup for every
// part of the program that needs a font file.
#pragma once

#include <string>

namespace platform {

struct FontRequest {
  std::string family;  // CP1252; empty asks for the system's default face
  bool monospaced = false;
  bool bold = false;
  bool italic = false;
};

struct FontFile {
  std::string path;
  int index = 0;       // face index inside the file
  std::string family;  // the family fontconfig chose, CP1252
  bool monospaced = false;
  bool bold = false;
  bool italic = false;
};

// The scalable font fontconfig finds best for `request`; false when it finds
// no file at all. Fontconfig always answers with something, so a family that
// is not installed yields a substitute: compare `family` to see that.
bool MatchFont(const FontRequest& request, FontFile& font);

// The monospaced face for a text screen: the family asked for when it is
// installed or fontconfig maps it to a monospaced face, otherwise the
// system's monospaced default.
bool MatchScreenFont(const std::string& family, FontFile& font);

}  // namespace platform
