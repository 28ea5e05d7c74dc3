// SPDX-License-Identifier: GPL-3.0-or-later
// The print settings: loading with defaults written back, the suggestion
// formulas, and the dialogue answered by scripted keys, with AUDIRA.INI in
// a private system directory.
#include "app/print_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/braille_settings.h"
#include "console/screen.h"
#include "tests/input/key_script.h"

using namespace keys;
namespace fs = std::filesystem;

namespace {

const char* const kTenKeys[] = {"TamFonte",       "TamFonteRodape", "PrimeiraLinha", "UltimaLinha",
                                "PrimeiraColuna", "UltimaColuna",   "Espacejamento", "AutoFormata",
                                "Alinhamento",    "SeparaSilabas"};

// Each test gets a settings directory of its own, an empty key queue and a cleared screen.
// PrintSettings is a global that SetUp does not reset, so a test gets known values by calling
// LoadPrintSettings or by running the dialogue, which loads the file itself.
class PrintSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TracePath();
    // The process id keeps parallel runs of the binary apart, and the test name keeps tests of one
    // process apart.
    dir_ = fs::temp_directory_path() /
           ("foliante-settings-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left files under the same name; an old AUDIRA.INI
    // would spoil the tests that start without one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Must come before a test loads settings, as this is how the program is pointed at dir_. The
    // last argument replaces a value inherited from the shell.
    setenv("AUDIRA_SYSDIR", dir_.c_str(), 1);
    ClearScreen();
    DrainQueue();
  }
  void TearDown() override {
    // Counted before anything is cleaned up: a key left over means the dialogue asked fewer
    // questions than the script answers, which checks on values alone could miss.
    EXPECT_EQ(KeysLeft(), 0u) << "the dialogue ended before the script did";
    DrainQueue();
    std::error_code ec;
    // One test leaves the file read-only, so the owner's rights are given back before removal. The
    // overloads taking `ec` do not throw when the file is not there.
    fs::permissions(Ini(), fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }

  fs::path Ini() const { return dir_ / "AUDIRA.INI"; }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is on disk before the next line runs; binary mode keeps bytes such as \xE7 as given.
  void WriteIni(const std::string& text) { std::ofstream(Ini(), std::ios::binary) << text; }
  // A file that does not exist reads as an empty string, not as an error.
  std::string ReadIni() const {
    std::ifstream in(Ini(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The lines of section FOLIANTE, in file order.
  std::vector<std::string> SectionLines() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadIni());
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
      // A header switches `inside` on or off, so the next section's header ends this one. From
      // "[VIDEO]", "CORFUNDO=1", "[FOLIANTE]", "TamFonte=14", "[SERVFALA]", "VOZ=2" only
      // "TamFonte=14" is returned.
      if (!line.empty() && line[0] == '[')
        inside = line == "[FOLIANTE]";
      else if (inside && !line.empty())
        lines.push_back(line);
    }
    return lines;
  }

  // Runs the dialogue; the announced keys land in `said`.
  bool Dialogue(const Script& keys, std::vector<std::string>* said = nullptr) {
    // Taken before the dialogue starts, so that messages of an earlier load or dialogue in the
    // same test are not counted.
    const size_t mark = TraceMark();
    // The keys must be handed over first: AskPrintSettings returns only when the dialogue is over,
    // so nothing could be typed after the call.
    TypeLazily(keys);
    const bool go_on = AskPrintSettings();
    if (said) {
      said->clear();
      // The key starts after the 8 characters of "message " and runs to the next blank: with a
      // blank at 16, the length is 16 - 8 = 8, as for IMHABITU. With no blank the length is huge
      // and substr stops at the end of the line.
      for (const std::string& l : TraceSince(mark))
        if (l.rfind("message ", 0) == 0) said->push_back(l.substr(8, l.find(' ', 8) - 8));
    }
    return go_on;
  }

  fs::path dir_;
};

TEST_F(PrintSettingsTest, AFirstRunCreatesTheSectionWithTheDefaults) {
  LoadPrintSettings();
  // The comparison fixes the order of the keys as well as their values, so a new setting or a
  // changed writing order shows up here.
  EXPECT_EQ(SectionLines(),
            (std::vector<std::string>{"TamFonte=12", "TamFonteRodape=10", "PrimeiraLinha=2",
                                      "UltimaLinha=56", "PrimeiraColuna=9", "UltimaColuna=78",
                                      "Espacejamento=1", "AutoFormata=SIM", "Alinhamento=SIM",
                                      "SeparaSilabas=SIM"}));
  EXPECT_EQ(PrintSettings.FontSize, 12);
  // The default is 56 although SuggestedLastLine gives 54 for the same font size and spacing:
  // defaults and suggestions are separate values, and changing one does not change the other.
  EXPECT_EQ(PrintSettings.LastLine, 56);
  EXPECT_TRUE(PrintSettings.Hyphenate);
}

TEST_F(PrintSettingsTest, StoredValuesAreReadAndOnlyMissingOnesWritten) {
  // Each line is a case: a bad number, one below its range, an empty value, both spellings of no,
  // and two column keys left out altogether. The comment, the other sections and DIRFOLIANTE are
  // there to show that writing the missing keys disturbs nothing else.
  const std::string stored =
      "; configura\xE7\xE3o do AUDIRA\n"
      "[VIDEO]\nCORFUNDO=1\n"
      "[FOLIANTE]\nDIRFOLIANTE=/som\nTamFonte=14\nTamFonteRodape=abc\nPrimeiraLinha=-3\n"
      "UltimaLinha=\nEspacejamento=2\nAutoFormata=nao\nAlinhamento=NAO\nSeparaSilabas=Sim\n"
      "[SERVFALA]\nVOZ=2\n";
  WriteIni(stored);
  // A value left from an earlier job. The load must put it back to 1, since the number of copies
  // belongs to one job and has no key in the file.
  PrintSettings.Copies = 7;
  LoadPrintSettings();
  const PrintSettingsRecord& s = PrintSettings;
  EXPECT_EQ(s.FontSize, 14);
  EXPECT_EQ(s.FootnoteFontSize, 10) << "a value that is not a number gives the default";
  EXPECT_EQ(s.FirstLine, 1) << "a number outside its range is held at the nearer end";
  EXPECT_EQ(s.LastLine, 56);
  EXPECT_EQ(s.FirstColumn, 9);
  EXPECT_EQ(s.Spacing, 2);
  EXPECT_TRUE(s.AutoFormat) << "only a capital N means no";
  EXPECT_FALSE(s.Justify);
  EXPECT_TRUE(s.Hyphenate);
  EXPECT_EQ(s.Copies, 1);
  EXPECT_EQ(s.LastPage, 9999);

  // Read after the load, to tell apart what is filled in (missing or empty values) from what is
  // only replaced in memory (values present but unusable).
  const std::string after = ReadIni();
  EXPECT_NE(after.find("TamFonteRodape=abc\n"), std::string::npos) << "bad values are kept";
  EXPECT_NE(after.find("AutoFormata=nao\n"), std::string::npos);
  EXPECT_NE(after.find("UltimaLinha=56\n"), std::string::npos) << "an empty value is filled";
  EXPECT_NE(after.find("PrimeiraColuna=9\n"), std::string::npos);
  EXPECT_NE(after.find("UltimaColuna=78\n"), std::string::npos);
  // The first and the last place found are the same, so the key was written once and not repeated.
  EXPECT_EQ(after.find("PrimeiraColuna=9\n"), after.rfind("PrimeiraColuna=9\n"));
  for (const char* kept : {"; configura\xE7\xE3o do AUDIRA\n", "[VIDEO]\nCORFUNDO=1\n",
                           "DIRFOLIANTE=/som\n", "[SERVFALA]\nVOZ=2\n"})
    EXPECT_NE(after.find(kept), std::string::npos) << kept;
}

TEST_F(PrintSettingsTest, SuggestionsFollowFontSizeAndSpacing) {
  struct {
    int font_size, spacing, last_line, first_column, last_column;
  } cases[] = {
      {12, 1, 54, 9, 78},
      {10, 1, 64, 10, 93},
      {12, 2, 36, 9, 78},
      {12, 3, 27, 9, 78},
      {9, 1, 72, 12, 104},
      {7, 3, 46, 15, 133},
      {24, 2, 18, 4, 39},
      // A size that cannot be printed is taken as the default size.
      {0, 1, 54, 9, 78},
      {-6, 2, 36, 9, 78},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.font_size) + " points, spacing " + std::to_string(c.spacing));
    // The rows fit 1296 / (size * (spacing + 1)), rounded down. For 10 points at spacing 1 that is
    // 1296 / 20 = 64.8, so 64; for 7 points at spacing 3 it is 1296 / 28 = 46.3, so 46.
    EXPECT_EQ(SuggestedLastLine(c.font_size, c.spacing), c.last_line);
    // The columns depend on the size alone. The rows fit 108 / size for the first and 936 / size
    // for the last, rounded down: 10 points give 10.8 and 93.6, so 10 and 93.
    EXPECT_EQ(SuggestedFirstColumn(c.font_size), c.first_column);
    EXPECT_EQ(SuggestedLastColumn(c.font_size), c.last_column);
  }
}

TEST_F(PrintSettingsTest, EnterAtTheFirstQuestionPrintsWithTheStoredSettings) {
  WriteIni("[FOLIANTE]\nTamFonte=11\n");
  std::vector<std::string> said;
  EXPECT_TRUE(Dialogue(Script(kEnter), &said));
  EXPECT_EQ(said, (std::vector<std::string>{"IMHABITU"}));
  // The value 11 is only in the file and no test code loads it, so it shows that the dialogue
  // reads the settings before its first question.
  EXPECT_EQ(PrintSettings.FontSize, 11);
  EXPECT_EQ(PrintSettings.Copies, 1);
  EXPECT_EQ(PrintSettings.FirstPage, 1);
  EXPECT_EQ(PrintSettings.LastPage, 9999);
  EXPECT_EQ(PrintSettings.FirstPageNumber, 1);
  // The prompt is 37 characters long, closing blank included, with one byte for each accented
  // letter.
  EXPECT_EQ(Row(1).substr(0, 37), "Posso usar a configura\xE7\xE3o habitual ? ");
  // The background colour is in the upper four bits of the attribute. Column 60 lies well past the
  // 37 characters of the prompt.
  EXPECT_EQ(ScreenAttr(1, 1) >> 4, 4) << "the first question is on background colour 4";
  EXPECT_EQ(ScreenAttr(60, 1) >> 4, 0) << "the rest of its line is cleared on colour 0";
}

TEST_F(PrintSettingsTest, EscAtTheFirstQuestionOrNAtTheLastGivesUp) {
  EXPECT_FALSE(Dialogue(Script(kEsc)));
  std::vector<std::string> said;
  // After the "n", four Enters pass copies, first page, last page and first page number; "nnn"
  // then answers IMTRIMPA, IMMUDPAD and IMPOSIMP. Copies is the one numeric question here with no
  // IMSUGIRO after it.
  EXPECT_FALSE(Dialogue(Script("n") + Script(kEnter) + Script(kEnter) + Script(kEnter) +
                            Script(kEnter) + Script("nnn"),
                        &said));
  EXPECT_EQ(said, (std::vector<std::string>{"IMHABITU", "IMNCOP", "IMPAGINI", "IMSUGIRO",
                                            "IMPAGFIN", "IMSUGIRO", "IMNUMINI", "IMSUGIRO",
                                            "IMTRIMPA", "IMMUDPAD", "IMPOSIMP"}));
  EXPECT_EQ(PrintSettings.Copies, 1) << "an empty answer keeps one copy";
  EXPECT_EQ(PrintSettings.LastPage, 9999);
}

TEST_F(PrintSettingsTest, TheJobQuestionsSetTheJobAndNothingIsSaved) {
  // Loading writes the missing defaults, so it has to happen before the file is copied. Otherwise
  // the dialogue's own load would change the file and the comparison at the end would fail.
  LoadPrintSettings();
  const std::string before = ReadIni();
  // "N3" answers two questions: N needs no Enter, and 3 is already the number of copies. "5x" must
  // come out as 5. F2 comes at the last question, where it answers nothing, and S then prints.
  EXPECT_TRUE(Dialogue(Script("N3") + Script(kEnter) + Script("2") + Script(kEnter) + Script("5x") +
                       Script(kEnter) + Script("7") + Script(kEnter) + Script("N") + Script("N") +
                       Script(F(2)) + Script("S")));
  EXPECT_EQ(PrintSettings.Copies, 3);
  EXPECT_EQ(PrintSettings.FirstPage, 2);
  EXPECT_EQ(PrintSettings.LastPage, 5);
  EXPECT_EQ(PrintSettings.FirstPageNumber, 7);
  EXPECT_EQ(ReadIni(), before);
  EXPECT_EQ(KeyQueueCount(), 0) << "a function key is taken whole, both bytes, and asks again";
}

// The yes/no rule of every yes/no question, key by key: S and N (either
// case) answer; Enter takes the question's usual answer and Esc declines
// (at the first and the last question it gives up); any other key, a
// function key and the review key answer nothing and the question is said
// again.
enum Means { kMeansYes, kMeansNo, kMeansKeep, kMeansCancel };

// One row of the table for a yes/no question. Enter and Esc are given per question because their
// meaning changes from one to the next, while S and N mean the same everywhere.
struct YesNoQuestion {
  const char* key;
  Script reach;  // the answers that lead to it
  Means enter, esc;
};

// Four of these pass the job questions, from copies to first page number; seven pass the numeric
// questions on fonts, spacing, lines and columns.
Script Enters(int n) {
  Script s;
  for (int i = 0; i < n; ++i) s.Add(kEnter);
  return s;
}

// What ends the dialogue after the question was answered with `means`.
Script Finish(std::string_view question, Means means) {
  // The script must fit the path the answer opens: the questions still to come differ after yes
  // and no. Keep and cancel count as "not yes" here, which suits IMAUTFOR, whose remaining
  // questions are the same whatever was answered.
  const bool yes = means == kMeansYes;
  // Only no leads on to further questions: four job answers, then no to IMTRIMPA, no to IMMUDPAD
  // and yes to IMPOSIMP. Yes prints at once and cancel gives up, so neither needs more keys.
  if (question == "IMHABITU") return means == kMeansNo ? Enters(4) + Script("nns") : Script();
  if (question == "IMTRIMPA") return yes ? Script(kEnter) + Script("ns") : Script("ns");
  // Yes opens seven numeric questions, then three yes/no settings answered "sss", then "n" to
  // saving and "s" to printing. No goes straight to the last question.
  if (question == "IMMUDPAD") return yes ? Enters(7) + Script("sssns") : Script("s");
  if (question == "IMAUTFOR") return Script("nnns");
  if (question == "IMGUARDA") return Script("s");
  return Script();
}

TEST_F(PrintSettingsTest, YesNoQuestionsTakeOnlyTheirKeys) {
  // A socket that does not exist makes the printer list come out the same on a machine with a
  // print service and on one without.
  setenv("CUPS_SERVER", (dir_ / "nenhum.sock").c_str(), 1);
  // Sixty dialogues: their sound goes nowhere, without the pace of a device.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  const Script job = Script("n") + Enters(4);
  // The path to IMGUARDA answers N to IMAUTFOR on its way. That makes AutoFormata differ from its
  // default, so the file shows whether the answers were saved.
  const YesNoQuestion questions[] = {
      {"IMHABITU", Script(), kMeansYes, kMeansCancel},
      {"IMTRIMPA", job, kMeansNo, kMeansNo},
      {"IMMUDPAD", job + Script("n"), kMeansNo, kMeansNo},
      {"IMAUTFOR", job + Script("ns") + Enters(7), kMeansKeep, kMeansKeep},
      {"IMGUARDA", job + Script("ns") + Enters(7) + Script("nnn"), kMeansNo, kMeansNo},
      {"IMPOSIMP", job + Script("nn"), kMeansYes, kMeansCancel},
  };
  struct KeyCase {
    const char* name;
    Script keys;
    int means;  // a Means, or -1: answers nothing, the question again
    int beeps;
  };
  // -2 and -3 are replaced by the question's own Enter and Esc meanings. The two review rows add
  // an Esc that leaves the review; it must not reach the question as an answer, so the question is
  // still open afterwards. The review gives no beep, unlike a wrong key.
  const KeyCase keys[] = {
      {"S", Script("S"), kMeansYes, 0},
      {"s", Script("s"), kMeansYes, 0},
      {"N", Script("N"), kMeansNo, 0},
      {"n", Script("n"), kMeansNo, 0},
      {"Enter", Script(kEnter), -2, 0},
      {"Esc", Script(kEsc), -3, 0},
      {"x", Script("x"), -1, 1},
      {"F2", Script(F(2)), -1, 1},
      {"Ctrl+R, the review", Script(CtrlChar('r')).Add(kEsc), -1, 0},
      {"Ctrl+Alt+F9, the review", Script(F(9, kModCtrl | kModAlt)).Add(kEsc), -1, 0},
  };
  for (const YesNoQuestion& q : questions) {
    for (const KeyCase& k : keys) {
      SCOPED_TRACE(std::string(q.key) + ", key " + k.name);
      // Every case must start from the defaults. If the AutoFormata=NAO saved by one IMGUARDA case
      // stayed in the file, the next case would seem to have saved too, and Enter at IMAUTFOR
      // would keep NAO.
      fs::remove(Ini());
      const bool again = k.means == -1;
      // A key that answers nothing leaves the question waiting, and the "s" added to the script
      // below then answers it, so such a case ends as yes.
      const Means means = k.means == -2   ? q.enter
                          : k.means == -3 ? q.esc
                          : again         ? kMeansYes
                                          : static_cast<Means>(k.means);
      Script script = q.reach + k.keys;
      if (again) script.Add("s");
      script.Add(Finish(q.key, means));
      // A second mark besides the one inside Dialogue, which returns message keys only; the beeps
      // and repeats have to be counted from the trace itself.
      const size_t mark = TraceMark();
      std::vector<std::string> said;
      const bool go_on = Dialogue(script, &said);
      int beeps = 0, repeats = 0;
      for (const std::string& l : TraceSince(mark)) {
        beeps += l == "beep";
        repeats += l.rfind(std::string("repeat ") + q.key + " ", 0) == 0;
      }
      EXPECT_EQ(beeps, k.beeps);
      EXPECT_EQ(repeats, again ? 1 : 0) << "a key that answers nothing has the question said again";
      // A repeated question is traced as "repeat" and not as a second "message", so the entry
      // after this one is the next question even when a key was refused. The assertion below
      // guards the step to at + 1.
      const auto at = std::find(said.begin(), said.end(), q.key);
      ASSERT_NE(at, said.end());
      const std::string next = at + 1 == said.end() ? "" : *(at + 1);
      const std::string q_key = q.key;
      if (q_key == "IMHABITU") {
        EXPECT_EQ(go_on, means != kMeansCancel);
        EXPECT_EQ(next, means == kMeansNo ? "IMNCOP" : "");
      } else if (q_key == "IMTRIMPA") {
        // No print service here: the list says so first.
        EXPECT_EQ(next, means == kMeansYes ? "IMSEMCUP" : "IMMUDPAD");
      } else if (q_key == "IMMUDPAD") {
        EXPECT_EQ(next, means == kMeansYes ? "IMTAMFON" : "IMPOSIMP");
      } else if (q_key == "IMAUTFOR") {
        EXPECT_EQ(PrintSettings.AutoFormat, means != kMeansNo) << "Enter and Esc keep SIM";
      } else if (q_key == "IMGUARDA") {
        const std::vector<std::string> lines = SectionLines();
        // NAO can only come from the answer given on the way here: with the file removed before
        // the case, an unsaved run leaves the default SIM.
        const bool saved = std::find(lines.begin(), lines.end(), "AutoFormata=NAO") != lines.end();
        EXPECT_EQ(saved, means == kMeansYes);
      } else {
        EXPECT_EQ(go_on, means == kMeansYes) << "only yes, or Enter, prints";
      }
      DrainQueue();
    }
  }
  // Later tests in the same process would otherwise inherit the missing print service.
  unsetenv("CUPS_SERVER");
}

// Answers the physical questions: font 10, footnotes 8, spacing 5 (which
// becomes 1), then the given line and column answers, no joining, Enter for
// hyphenation, yes for justification, then the saving answer.
Script PhysicalAnswers(const std::string& save) {
  // The first answers refuse the usual settings, accept the job values, refuse IMTRIMPA and say
  // yes to IMMUDPAD, which opens the physical questions.
  Script s = Script("n") + Script(kEnter) + Script(kEnter) + Script(kEnter) + Script(kEnter) +
             Script("n") + Script("s");
  // The order is that of the questions: font, footnotes, spacing, first line, last line, first
  // column, last column. An answer moved in this list would land in another setting.
  for (const char* answer : {"10", "8", "5", "3", "60", "10", "90"})
    s = s + Script(answer) + Script(kEnter);
  return s + Script("N") + Script(kEnter) + Script("S") + Script(save) + Script("S");
}

TEST_F(PrintSettingsTest, PhysicalSettingsAnsweredAndSaved) {
  // SeparaSilabas is stored as NAO, the opposite of its default, so that Enter at that question
  // can be seen to keep the stored value.
  WriteIni("[AUDIRA]\nPGMAUDIRA=/opt/audira\n[FOLIANTE]\nDIRFOLIANTE=/som\nSeparaSilabas=NAO\n");
  const size_t mark = TraceMark();
  EXPECT_TRUE(Dialogue(PhysicalAnswers("s")));
  const PrintSettingsRecord& s = PrintSettings;
  EXPECT_EQ(s.FontSize, 10);
  EXPECT_EQ(s.FootnoteFontSize, 8);
  EXPECT_EQ(s.Spacing, 1) << "a spacing outside 1..3 becomes 1";
  EXPECT_EQ(s.FirstLine, 3);
  EXPECT_EQ(s.LastLine, 60);
  EXPECT_EQ(s.FirstColumn, 10);
  EXPECT_EQ(s.LastColumn, 90);
  EXPECT_FALSE(s.AutoFormat);
  EXPECT_FALSE(s.Hyphenate) << "Enter keeps the stored value";
  EXPECT_TRUE(s.Justify);

  // The suggestions said, in order: pages, then the physical ones computed
  // from the answers before them.
  std::vector<std::string> numbers;
  // Keeps the spoken lines that are digits from position 6, just after "speak ", to their end;
  // spoken sentences are left out.
  for (const std::string& l : TraceSince(mark))
    if (l.rfind("speak ", 0) == 0 && l.find_first_not_of("0123456789", 6) == std::string::npos)
      numbers.push_back(l.substr(6));
  // The last three, 64, 10 and 93, are the suggestions for 10 points at spacing 1. So the spacing
  // of 5 was already replaced by 1 when the last line was suggested, and the new font size was
  // used instead of the stored one.
  EXPECT_EQ(numbers,
            (std::vector<std::string>{"1", "9999", "1", "12", "10", "2", "3", "64", "10", "93"}));

  // Keys already in the section keep their places, as SeparaSilabas does here, and the new ones
  // are added after them.
  EXPECT_EQ(SectionLines(),
            (std::vector<std::string>{"DIRFOLIANTE=/som", "SeparaSilabas=NAO", "TamFonte=10",
                                      "TamFonteRodape=8", "PrimeiraLinha=3", "UltimaLinha=60",
                                      "PrimeiraColuna=10", "UltimaColuna=90", "Espacejamento=1",
                                      "AutoFormata=NAO", "Alinhamento=SIM"}));
  EXPECT_NE(ReadIni().find("[AUDIRA]\nPGMAUDIRA=/opt/audira\n"), std::string::npos);
}

// With a Braille printer the page is asked in cells and lines, held in
// their ranges, and saved in its own section; no font or column question.
TEST_F(PrintSettingsTest, ABraillePrinterAsksCellsAndLines) {
  // The printer stored in the file is what makes the dialogue take its Braille path.
  WriteIni("[FOLIANTE]\nIMPRESSORA=Arquivo Braille\n");
  // Up to the "s" the path is the usual one. Then come 5 cells, 20 lines, Enter to keep IMAUTFOR,
  // "n" to IMSEPSIL, "s" to save and "s" to print.
  const Script keys = Script("n") + Script(kEnter) + Script(kEnter) + Script(kEnter) +
                      Script(kEnter) + Script("n") + Script("s") + Script("5") + Script(kEnter) +
                      Script("20") + Script(kEnter) + Script(kEnter) + Script("n") + Script("s") +
                      Script("s");
  std::vector<std::string> said;
  EXPECT_TRUE(Dialogue(keys, &said));
  EXPECT_EQ(BrailleSettings.Cells, 12) << "5 cells is held at the least a line needs";
  EXPECT_EQ(BrailleSettings.Lines, 20);
  EXPECT_FALSE(PrintSettings.Hyphenate);
  // Cut at IMMUDPAD to leave out the job questions. If it was never asked the list is empty and
  // the comparison fails.
  const std::vector<std::string> asked(std::find(said.begin(), said.end(), "IMMUDPAD"), said.end());
  EXPECT_EQ(asked,
            (std::vector<std::string>{"IMMUDPAD", "IMCELBRL", "IMSUGIRO", "IMLINBRL", "IMSUGIRO",
                                      "IMAUTFOR", "IMSEPSIL", "IMGUARDA", "IMPOSIMP"}));
  const std::string ini = ReadIni();
  EXPECT_NE(ini.find("[IMPRBRAILLE]\nCELULAS=12\nLINHAS=20\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("SeparaSilabas=NAO"), std::string::npos);
}

TEST_F(PrintSettingsTest, PhysicalSettingsNotSavedUnlessAsked) {
  // Puts the defaults in the file first, so that a difference found at the end could only come
  // from saving the answers.
  LoadPrintSettings();
  const std::string before = ReadIni();
  EXPECT_TRUE(Dialogue(PhysicalAnswers("n")));
  EXPECT_EQ(PrintSettings.LastLine, 60);
  EXPECT_EQ(ReadIni(), before);
}

TEST_F(PrintSettingsTest, AReadOnlySettingsFileIsKeptAndTheFailureSaid) {
  LoadPrintSettings();
  const std::string before = ReadIni();
  // The file has to exist before it can be made read-only, hence the load above. TearDown gives
  // the rights back.
  ASSERT_EQ(chmod(Ini().c_str(), 0444), 0);
  std::vector<std::string> said;
  EXPECT_TRUE(Dialogue(PhysicalAnswers("s"), &said));
  EXPECT_EQ(ReadIni(), before);
  EXPECT_NE(std::find(said.begin(), said.end(), "IMERRCRI"), said.end());
  EXPECT_EQ(PrintSettings.LastLine, 60) << "the answers hold for this run";
}

TEST_F(PrintSettingsTest, AnUnprintableFontSizeFallsBackToTheDefault) {
  LoadPrintSettings();
  Script s = Script("n") + Script(kEnter) + Script(kEnter) + Script(kEnter) + Script(kEnter) +
             Script("n") + Script("s") + Script("0") + Script(kEnter) + Script("-4") +
             Script(kEnter);
  // Enter takes the suggestion for spacing, first line, last line, first column and last column.
  // Three more Enters keep the yes/no settings, "n" refuses saving and the last Enter prints.
  for (int i = 0; i < 5; ++i) s = s + Script(kEnter);
  s = s + Script(kEnter) + Script(kEnter) + Script(kEnter) + Script("n") + Script(kEnter);
  const size_t mark = TraceMark();
  EXPECT_TRUE(Dialogue(s));
  EXPECT_EQ(PrintSettings.FontSize, 12);
  EXPECT_EQ(PrintSettings.FootnoteFontSize, 10);
  std::vector<std::string> numbers;
  for (const std::string& l : TraceSince(mark))
    if (l.rfind("speak ", 0) == 0 && l.find_first_not_of("0123456789", 6) == std::string::npos)
      numbers.push_back(l.substr(6));
  // Three page suggestions and seven physical ones; a shorter list must stop the test before it is
  // indexed.
  ASSERT_EQ(numbers.size(), 10u);
  // The last line and the two columns are those of 12 points, so the 0 was replaced before the
  // suggestions were worked out.
  EXPECT_EQ(numbers[7], "54");
  EXPECT_EQ(numbers[8], "9");
  EXPECT_EQ(numbers[9], "78");
}

// Stored numbers at the ends of int used to overflow the page arithmetic of
// every later run; each is held in its range, said, and the file is left as
// the user wrote it.
TEST_F(PrintSettingsTest, StoredNumbersAreHeldInTheirRangesAndSaid) {
  // A stored font size of 0 is held at 4, the low end of its range, while a 0 typed in the
  // dialogue gives the default 12. The two paths treat a bad size differently.
  const struct {
    const char* key;
    const char* stored;
    // A pointer to the member lets one loop check a different field for each row.
    int PrintSettingsRecord::*field;
    int held;
  } cases[] = {
      {"PrimeiraLinha", "-2147483648", &PrintSettingsRecord::FirstLine, 1},
      {"UltimaLinha", "-2147483648", &PrintSettingsRecord::LastLine, 1},
      {"UltimaLinha", "2147483647", &PrintSettingsRecord::LastLine, 999},
      {"PrimeiraColuna", "-2147483648", &PrintSettingsRecord::FirstColumn, 1},
      {"UltimaColuna", "2147483647", &PrintSettingsRecord::LastColumn, 255},
      {"Espacejamento", "2147483647", &PrintSettingsRecord::Spacing, 3},
      {"TamFonte", "0", &PrintSettingsRecord::FontSize, 4},
      {"TamFonteRodape", "100000", &PrintSettingsRecord::FootnoteFontSize, 144},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    const std::string ini = std::string("[FOLIANTE]\n") + c.key + "=" + c.stored + "\n";
    WriteIni(ini);
    const size_t mark = TraceMark();
    LoadPrintSettings();
    EXPECT_EQ(PrintSettings.*c.field, c.held);
    bool said = false;
    // Compared from the start of the line with key and stored value, so a notice about another
    // setting does not count.
    for (const std::string& l : TraceSince(mark))
      said |=
          l.rfind(std::string("speak ") + c.key + ": " + c.stored + " fora dos limites", 0) == 0;
    EXPECT_TRUE(said);
    EXPECT_NE(ReadIni().find(std::string(c.key) + "=" + c.stored + "\n"), std::string::npos);
  }
}

// Typed answers are held the same way, so that a saved answer cannot break
// the runs after it.
TEST_F(PrintSettingsTest, AnswersOutsideTheirRangesAreHeldBeforeTheyAreSaved) {
  WriteIni("[FOLIANTE]\n");
  // In order: 99999 copies, first page -5, the largest int as last page, -1 as first page number,
  // then no to IMTRIMPA and yes to IMMUDPAD.
  Script keys = Script("N") + Script("99999") + kEnter + Script("-5") + kEnter +
                Script("2147483647") + kEnter + Script("-1") + kEnter + Script("N") + Script("S");
  // Font 500, footnotes 8, spacing 1, first line, last line, first column 0 and last column 300.
  // "SSSS" answers the three yes/no settings and the saving question; the last S prints.
  keys = keys + Script("500") + kEnter + Script("8") + kEnter + Script("1") + kEnter +
         Script("2147483647") + kEnter + Script("-2147483648") + kEnter + Script("0") + kEnter +
         Script("300") + kEnter + Script("SSSS") + Script("S");
  EXPECT_TRUE(Dialogue(keys));
  const PrintSettingsRecord& s = PrintSettings;
  EXPECT_EQ(s.Copies, 999);
  EXPECT_EQ(s.FirstPage, 1);
  EXPECT_EQ(s.LastPage, 999999);
  // The first page number may be 0, while the first page of the range is held at 1.
  EXPECT_EQ(s.FirstPageNumber, 0);
  EXPECT_EQ(s.FontSize, 144);
  // Each number is held in its own range and not compared with its partner, so a first line of 999
  // stands beside a last line of 1.
  EXPECT_EQ(s.FirstLine, 999);
  EXPECT_EQ(s.LastLine, 1);
  EXPECT_EQ(s.FirstColumn, 1);
  EXPECT_EQ(s.LastColumn, 255);
  const std::vector<std::string> lines = SectionLines();
  for (const char* saved : {"TamFonte=144", "PrimeiraLinha=999", "UltimaLinha=1",
                            "PrimeiraColuna=1", "UltimaColuna=255"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), saved), lines.end()) << saved;
}

}  // namespace
