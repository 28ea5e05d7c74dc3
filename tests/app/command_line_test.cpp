// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs ReadCommandLine on argument lists written as plain strings and compares the action, file
// and error text it returns. Read puts a program name in front, so a test lists only what follows
// argv[0]. The result is examined after Read's own strings are gone, so it must not point into
// them.
CommandLine Read(std::vector<std::string> args) {
  args.insert(args.begin(), "foliante");
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // These pointers borrow the strings' own buffers, so args must not change from here until the
  // call returns.
  for (auto& a : args) argv.push_back(a.data());
  // The closing null is not counted: for {"-x"} argc is 2 while argv holds three entries.
  argv.push_back(nullptr);
  return ReadCommandLine(static_cast<int>(args.size()), argv.data());
}

struct Case {
  std::vector<std::string> args;
  CommandAction action;
  bool has_file;
  std::string file;
};

// The first argument decides: "carta.txt --help" prints the file, "-h carta.txt" gives help and no
// file. After "--" even "--help" is a file name.
TEST(CommandLine, OptionsComeBeforeTheFile) {
  const Case cases[] = {
      {{}, CommandAction::Print, false, ""},
      {{"carta.txt"}, CommandAction::Print, true, "carta.txt"},
      {{"carta.txt", "--help"}, CommandAction::Print, true, "carta.txt"},
      {{"-"}, CommandAction::Print, true, "-"},
      {{"--", "-x"}, CommandAction::Print, true, "-x"},
      {{"--", "--help"}, CommandAction::Print, true, "--help"},
      {{"--"}, CommandAction::Print, false, ""},
      {{"   "}, CommandAction::Print, true, "   "},
      {{"--help"}, CommandAction::Help, false, ""},
      {{"-h", "carta.txt"}, CommandAction::Help, false, ""},
      {{"--version"}, CommandAction::Version, false, ""},
      {{"-V"}, CommandAction::Version, false, ""},
      {{"--vozes"}, CommandAction::Voices, false, ""},
      {{"--vozes", "carta.txt"}, CommandAction::Voices, false, ""},
      {{"carta.txt", "--vozes"}, CommandAction::Print, true, "carta.txt"},
      {{"-x"}, CommandAction::BadOption, false, ""},
      {{"--ajuda"}, CommandAction::BadOption, false, ""},
      {{"-hV"}, CommandAction::BadOption, false, ""},
  };
  for (const Case& c : cases) {
    const CommandLine line = Read(c.args);
    // An empty list has no args[0] to show.
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(line.Action, c.action) << shown;
    EXPECT_EQ(line.HasFile, c.has_file) << shown;
    EXPECT_EQ(line.File, c.file) << shown;
  }
}

TEST(CommandLine, FileNameBytesAreKeptAsGiven) {
  // These bytes are not valid UTF-8, so any conversion would show up as a difference.
  const std::string odd = "nome\xE7\xE3o\xFF.txt";
  const CommandLine line = Read({odd});
  EXPECT_EQ(line.File, odd);
}

TEST(CommandLine, UnknownOptionIsNamedInTheError) {
  EXPECT_EQ(Read({"--nada"}).Error, "opção desconhecida: --nada");
}

}  // namespace
