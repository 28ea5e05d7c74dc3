// SPDX-License-Identifier: GPL-3.0-or-later
// FOLIANTE: formatted printing for people who listen to their computer.
#include <clocale>
#include <cstdio>

#include "app/command_line.h"
#include "app/program_flow.h"
#include "platform/dirs.h"
#include "platform/text_source.h"

// Turns the command line into one of two outcomes: an immediate answer with an exit code (0 for
// requested information, 2 for a wrong option), or a printing run on the file it names.
int main(int argc, char** argv) {
  platform::NoteStandardInput();
  std::setlocale(LC_ALL, "");
  const CommandLine line = ReadCommandLine(argc, argv);
  switch (line.Action) {
    case CommandAction::Help:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case CommandAction::Version:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case CommandAction::Voices:
      std::fputs(VoicesText().c_str(), stdout);
      return 0;
    case CommandAction::BadOption:
      std::fprintf(stderr, "foliante: %s (veja foliante --help)\n", line.Error.c_str());
      return 2;
    case CommandAction::Print:
      break;
  }
  // Only a print request gets here, so asking for help or the version sets up no directories.
  platform::RememberStartDirectory();
  platform::EnsureSystemDirectory();
  RunProgram(line.File);
}
