// SPDX-License-Identifier: GPL-3.0-or-later
// The default printer choice against a private cupsd with three queues: the
// spoken numbered list, the answers, and the choice kept for later runs.
#include "app/default_printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/page_device.h"
#include "app/print_settings.h"
#include "platform/profile.h"
#include "tests/app/print_test_support.h"
#include "tests/input/key_script.h"

namespace {

class DefaultPrinter : public printing::CupsSuite {
 protected:
  static void SetUpTestSuite() { StartSuite("choice", {"laser", "tinta", "tres"}); }

  void SetUp() override {
    // The start result is kept from the suite set-up and asserted here, so that every test fails
    // with this reason and its body is not run.
    ASSERT_TRUE(started_) << "the private cupsd did not start";
    ASSERT_TRUE(platform::WriteProfileString("AUDIRA.INI", "FOLIANTE", "IMPRESSORA", "tres"));
    mark_ = keys::TraceMark();
  }
  void TearDown() override { keys::DrainQueue(); }

  // The fallback "(none)" tells a missing key from a stored printer name.
  static std::string Chosen() {
    return platform::GetProfileString("AUDIRA.INI", "FOLIANTE", "IMPRESSORA", "(none)");
  }

  // What was said, in order: messages by their key, anything else spoken
  // as its text.
  std::vector<std::string> Said() const {
    // A trace line "message KEY text" adds KEY and remembers the text; a later "speak text" line
    // with the same text is then dropped, so a message is not listed twice. The text stays
    // remembered until the next message line. Offsets 8 and 6 are the lengths of "message " and
    // "speak ".
    std::vector<std::string> said;
    std::string message_text;
    for (const std::string& line : keys::TraceSince(mark_)) {
      if (line.rfind("message ", 0) == 0) {
        const size_t blank = line.find(' ', 8);
        // Without a second blank the count is huge, and substr stops at the end of the line,
        // giving the whole key.
        said.push_back(line.substr(8, blank - 8));
        message_text = blank == std::string::npos ? "" : line.substr(blank + 1);
      } else if (line.rfind("speak ", 0) == 0 && line.substr(6) != message_text) {
        said.push_back(line.substr(6));
      }
    }
    return said;
  }
};

TEST_F(DefaultPrinter, ListsTheQueuesThenThePdfAndBrailleFiles) {
  keys::TypeLazily(keys::Script("2") + keys::kEnter);
  ASSERT_TRUE(ChooseDefaultPrinter());
  std::vector<std::string> said = Said();
  // The speech of the typed answer's characters is left out.
  said.erase(
      std::remove_if(said.begin(), said.end(), [](const std::string& s) { return s == "2"; }),
      said.end());
  const std::vector<std::string> expected = {
      "IMIMEX",        "1 laser",           "2 tinta",  "3 tres",
      "4 Arquivo PDF", "5 Arquivo Braille", "IMQUDEPA", "IMIMPAAL",
  };
  EXPECT_EQ(said, expected);
}

TEST_F(DefaultPrinter, Answers) {
  const struct {
    const char* typed;
    const char* chosen;
    const char* said;
  } cases[] = {
      {"2", "tinta", "IMIMPAAL"},
      {"4", "Arquivo PDF", "IMIMPAAL"},
      {"5", "Arquivo Braille", "IMIMPAAL"},
      {"7", "laser", "IMIMPAAL"},   // out of range: the first
      {"-3", "laser", "IMIMPAAL"},  // negative: the first
      {"", "tres", "IMMAIMAT"},     // Enter alone keeps the current one
      {"0", "tres", "IMMAIMAT"},
      {"   ", "tres", "IMMAIMAT"},
      {"3x", "tres", "IMIMPAAL"},
      {"abc", "tres", "IMMAIMAT"},  // no digits: 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    ASSERT_TRUE(platform::WriteProfileString("AUDIRA.INI", "FOLIANTE", "IMPRESSORA", "tres"));
    mark_ = keys::TraceMark();
    keys::TypeLazily(keys::Script(c.typed) + keys::kEnter);
    EXPECT_TRUE(ChooseDefaultPrinter());
    EXPECT_EQ(keys::KeysLeft(), 0u);
    EXPECT_EQ(Chosen(), c.chosen);
    EXPECT_EQ(Said().back(), c.said);
  }
}

// A choice that cannot be stored is no change: the user hears that the
// file could not be written and that the printer stays.
TEST_F(DefaultPrinter, AReadOnlyProfileKeepsThePrinterAndSaysSo) {
  const std::string ini = root_ + "/sys/AUDIRA.INI";
  ASSERT_EQ(chmod(ini.c_str(), 0444), 0);
  keys::TypeLazily(keys::Script("2") + keys::kEnter);
  EXPECT_TRUE(ChooseDefaultPrinter());
  // Made writable again before the checks, since a failed ASSERT leaves the test at once and the
  // next SetUp has to write this file.
  chmod(ini.c_str(), 0644);
  EXPECT_EQ(Chosen(), "tres");
  const std::vector<std::string> said = Said();
  // Guards the index below: with fewer than two entries, the unsigned size() - 2 would wrap round.
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said[said.size() - 2], "IMERRCRI");
  EXPECT_EQ(said.back(), "IMMAIMAT");
}

TEST_F(DefaultPrinter, TheChoiceIsWhatThePageDeviceOpens) {
  keys::TypeLazily(keys::Script("2") + keys::kEnter);
  ASSERT_TRUE(ChooseDefaultPrinter());
  // The print settings are global, so they are put back to their defaults before the job.
  PrintSettings = PrintSettingsRecord{};
  const std::string dir = printing::MakeTempDir("choicedoc");
  ASSERT_TRUE(platform::WriteProfileString("AUDIRA.INI", "FOLIANTE", "RASCUNHO", dir + "/r"));
  ASSERT_TRUE(PrinterStart(dir + "/nota.txt"));
  Emit("na tinta");
  ASSERT_TRUE(PrinterEnd());
  // The job must have finished before the queue's output is read below.
  ASSERT_TRUE(cups_->WaitJobs());
  // The choice is checked twice: the trace must name the queue opened, and the text must turn up
  // in that queue's own output.
  bool started_on_tinta = false;
  for (const std::string& line : keys::TraceSince(mark_))
    started_on_tinta |= line == "printer-start tinta";
  EXPECT_TRUE(started_on_tinta);
  EXPECT_NE(
      printing::Run("pdftotext " + printing::Quote(cups_->Output("tinta")) + " -").find("na tinta"),
      std::string::npos);
  printing::RemoveTree(dir);
}

}  // namespace
