// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: options before the file to print, GNU style, with
// Portuguese texts. Anything that is not an option keeps its old meaning:
// the first such argument names the file to print.
#pragma once

#include <string>

enum class CommandAction {
  Print,      // run the program; File is the file to print, or empty
  Help,       // print the usage text and stop
  Version,    // print the version line and stop
  Voices,     // list the outside engines' voices with their numbers and stop
  BadOption,  // an unknown option: Error says which
};

struct CommandLine {
  CommandAction Action = CommandAction::Print;
  // The bytes of the file's name exactly as given: a name need not be valid
  // UTF-8 to be opened.
  std::string File;
  bool HasFile = false;
  std::string Error;
};

CommandLine ReadCommandLine(int argc, char** argv);

// The texts the options print, in UTF-8.
std::string UsageText();
std::string VersionText();
// Each outside engine's voices, numbered as VOZ counts them.
std::string VoicesText();
