// SPDX-License-Identifier: GPL-3.0-or-later
#include "ptfront/prosody.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/text.h"

namespace {

std::string W(const char* utf8) {
  return platform::Utf8ToCp1252(utf8);
}

// The bar is added once the result holds something, so a later empty line shows as two bars or a
// closing one: "555", "", "a" gives "555||a". An empty line at the very front leaves no trace.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    if (!out.empty()) out += '|';
    out += platform::Cp1252ToUtf8(l);
  }
  return out;
}

std::vector<std::string> g_messages;
void Collect(const std::string& text) {
  g_messages.push_back(platform::Cp1252ToUtf8(text));
}

class ProsodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs that run at the same time out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("pro_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    g_messages.clear();
    ptfront::SetProsodyMessageHandler(Collect);
    ptfront::ResetTiming();
  }
  void TearDown() override {
    ptfront::SetProsodyMessageHandler(nullptr);
    ptfront::ReleaseDiphoneList();
    std::filesystem::remove_all(dir_);
  }
  bool Prosody(const std::string& utf8) {
    // The stream is a temporary that closes at the end of this statement, so the loader finds the
    // whole text on disk. The bytes go out unchanged, which makes the file UTF-8, unlike the
    // CP1252 text that W() prepares.
    std::ofstream(dir_ / "p.pro", std::ios::binary) << utf8;
    return ptfront::LoadProsody((dir_ / "p.pro").string());
  }
  bool Diphones(const std::string& text) {
    std::ofstream(dir_ / "p.dfn", std::ios::binary) << text;
    return ptfront::LoadDiphoneList((dir_ / "p.dfn").string());
  }
  std::filesystem::path dir_;
};

// A table of ten times 100 % gives each code digit the same 230 Hz, so a test can look at
// durations alone. The text ends inside [PROSÓDIA], which lets tests append rule lines to it.
constexpr const char* kFlat =
    "[DURAÇÃO]\na = 100\n_, = 300\nb = 50\n[CHAVES]\n[PROSÓDIA]\nHERTZ=230\n"
    "TABHERTZ=100,100,100,100,100,100,100,100,100,100\n";

TEST_F(ProsodyTest, WordsWithoutKeysAreXX) {
  ASSERT_TRUE(Prosody(kFlat));
  EXPECT_EQ(Joined(ptfront::Tokenise(W("Olá, mundo!"))), "[--]|[XX]Olá|[,,],|[XX]mundo|[!!]!|[--]");
  // Three dots become one token with the key ".-", while a single mark doubles itself as in "..".
  // An end mark is followed by an empty "[--]" token, but the comma above is not.
  EXPECT_EQ(Joined(ptfront::Tokenise("  a... b?c.-")),
            "[--]|[XX]a|[.-].|[--]|[XX]b|[??]?|[--]|[XX]c|[..].|[--]|[--]-");
  EXPECT_EQ(Joined(ptfront::Tokenise("")), "[--]");
}

TEST_F(ProsodyTest, KeysFromTheFileSortedAndUpperCased) {
  // The sections come in another order than in kFlat. PRX is cut to two letters, ar is raised to
  // AR, and the lines starting with ";" or "*" are skipped.
  ASSERT_TRUE(Prosody(
      "[CHAVES]\nzebra = ar\n; note\n* note\nde = PRX\nÁgua = AG\n\n[PROSÓDIA]\n[DURAÇÃO]\n"));
  EXPECT_EQ(ptfront::WordKey("DE"), "PR");
  EXPECT_EQ(ptfront::WordKey("Zebra"), "AR");
  // The case folding has to cover accented CP1252 letters too, since the file has "Água".
  EXPECT_EQ(ptfront::WordKey(W("água")), "AG");
  EXPECT_EQ(ptfront::WordKey("casa"), "");
  EXPECT_EQ(Joined(ptfront::Tokenise("de casa")), "[--]|[PR]de|[XX]casa");
}

TEST_F(ProsodyTest, NoRulesGive555AndQuestionMarkTakesThePreviousEnd) {
  ASSERT_TRUE(Prosody(kFlat));
  EXPECT_EQ(Joined(ptfront::AssignProsody({"[--]", "[XX]a", "[!!]!"})), "555||555|a|555|!");
  // The "?" copies the last digit of the code before it: after 555 the rule ?31 becomes 531.
  ASSERT_TRUE(Prosody(std::string(kFlat) + "|!!|=?31\n"));
  EXPECT_EQ(Joined(ptfront::AssignProsody({"[--]", "[XX]a", "[!!]!"})), "555||555|a|531|!");
  ASSERT_TRUE(Prosody(std::string(kFlat) + "|XX|=?87\n"));
  // With no code before it the "?" counts as 5, so the first word gets 587. The second then starts
  // with that 7 and gets 787.
  EXPECT_EQ(Joined(ptfront::AssignProsody({"[XX]a", "[XX]b"})), "587|a|787|b");
}

TEST_F(ProsodyTest, RulesChosenByTheNeighboursKeys) {
  ASSERT_TRUE(
      Prosody(std::string(kFlat) + "|XX|?\?=579\n|XX|..=531\n--|XX|=676\nxx||=4\n|xx|=565789\n"));
  EXPECT_EQ(ptfront::IntonationRuleCount(), 5);
  // The first "Vem" follows "--" and gets 676. The second fits that rule as well, but the one for
  // the "." after it wins with 531. "?" and "." follow an XX word, so "xx||=4" gives them 4,
  // filled up to 455.
  EXPECT_EQ(Joined(ptfront::AssignProsody(
                {"[--]", "[XX]Vem", "[XX]hoje", "[??]?", "[--]", "[XX]Vem", "[..]."})),
            "555||676|Vem|579|hoje|455|?|555||531|Vem|455|.");
  // Codes are cut or filled to three characters.
  EXPECT_EQ(Joined(ptfront::AssignProsody({"[AR]o", "[XX]a", "[PR]de"})), "555|o|565|a|455|de");
}

// Every pair of the phonemes the timing tests use, so that no filler shows.
constexpr const char* kAllPairs =
    "_ _\n_ a\na _\na a\n_ b\nb _\na b\nb a\nb b\n_ k\nk a\n"
    "a z\nz a\n_ p\np a\n";

TEST_F(ProsodyTest, StressedPhonemeAndPausePitchAndDuration) {
  ASSERT_TRUE(Prosody(kFlat));
  ASSERT_TRUE(Diphones(kAllPairs));
  // The ">" marks the stress: 100 becomes 145, with the pitch point at 80 %. The code is dropped
  // from the token line, and the empty line that ends the word is kept.
  EXPECT_EQ(Joined(ptfront::TimePhonemes({";555|a", ">a", ""}, 1.0, 1.0)), ";a|a 145 80 230|");
  // "_," takes its duration of 300 from its own entry in the file but is written as a plain "_".
  EXPECT_EQ(Joined(ptfront::TimePhonemes({";555|,", "_,"}, 1.0, 1.0)), ";,|_ 300 50 230");
}

TEST_F(ProsodyTest, ThreePitchTargetsAWord) {
  ASSERT_TRUE(Diphones(kAllPairs));
  ASSERT_TRUE(
      Prosody("[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\nHERTZ=200\n"
              "TABHERTZ=0,50,60,70,80,90,100,110,120,130\n"));
  // First phoneme, the stressed one (80 %) and the last one of the word; the
  // phonemes after the stress last 145 % until the word ends.
  EXPECT_EQ(Joined(ptfront::TimePhonemes({";159|casa", "k", ">a", "z", "a", ""}, 1.0, 1.0)),
            ";casa|k 100 50 100|a 145 80 180|z 145|a 145 50 260|");
  // Digit 0 is no pitch point; the pitch factor scales the frequency; the
  // duration factor scales every duration. A stressed phoneme that ends the
  // word also carries the last target (when it is another pitch).
  EXPECT_EQ(Joined(ptfront::TimePhonemes({";095|pa", "p", ">a", ""}, 0.5, 2.0)),
            ";pa|p 50|a 72 30 520 100 360|");
  EXPECT_EQ(Joined(ptfront::TimePhonemes({";099|pa", "p", ">a", ""}, 1.0, 1.0)),
            ";pa|p 100|a 145 80 260|");
  // A "¨" ends the lengthening; explicit and plain pauses. The line "¨b" is
  // written "\250b": in "\xA8b" the b would be read as a hex digit.
  EXPECT_EQ(Joined(ptfront::TimePhonemes({";555|x", ">a", "\250b", "_ 250", "_"}, 1.0, 1.0)),
            ";x|a 145 80 180|b 100|_ 250|_ 100 50 180");
}

TEST_F(ProsodyTest, LongWordsAreQuickerBeforeTheirStress) {
  ASSERT_TRUE(Prosody(kFlat));
  // Only the phoneme before the stress is shortened: 100 drops to 90 at 12 letters and to 80 at
  // 13, and stays whole at 8. The stressed one and the one after it keep 145.
  ASSERT_TRUE(Diphones(kAllPairs));
  // The token line of a word of 12 letters is 13 characters long.
  EXPECT_EQ(Joined(ptfront::TimePhonemes({";555|abcdefghijkl", "a", ">a", "a", ""}, 1.0, 1.0)),
            ";abcdefghijkl|a 90 50 230|a 145 80 230|a 145 50 230|");
  EXPECT_EQ(Joined(ptfront::TimePhonemes({";555|abcdefghijklm", "a", ">a", "a", ""}, 1.0, 1.0)),
            ";abcdefghijklm|a 80 50 230|a 145 80 230|a 145 50 230|");
  EXPECT_EQ(Joined(ptfront::TimePhonemes({";555|abcdefgh", "a", ">a", ""}, 1.0, 1.0)),
            ";abcdefgh|a 100 50 230|a 145 80 230|");
}

TEST_F(ProsodyTest, FillersForMissingDiphones) {
  // Without a token line there is no code, so the phonemes below come out with durations and no
  // pitch points.
  ASSERT_TRUE(Prosody("[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\n"));
  ASSERT_TRUE(Diphones("; list\n! note\n* note\n\n_-a\nA-B\nb y\nr2-_\n_-r2\nk-a\n"));
  // Six pairs remain once the blank line and those starting with ";", "!" or "*" are skipped.
  EXPECT_EQ(ptfront::DiphoneCount(), 6);
  EXPECT_TRUE(ptfront::HasDiphone("a", "b"));
  EXPECT_TRUE(ptfront::HasDiphone("B", "Y"));
  // _-a is there; a-k is not, and the list has no a-y: "_ 50". b-k is
  // missing but b-y is there: "y 50". After the empty line nothing is
  // checked; r2 with r2-_ in the list takes "_ 50".
  EXPECT_EQ(Joined(ptfront::TimePhonemes({"a", "k", "a", "b", "k", "", "r2", "a"}, 1.0, 1.0)),
            "a 100|_ 50|k 100|a 100|b 100|y 50|k 100||_ 50|r2 100|_ 50|a 100");
}

TEST_F(ProsodyTest, DiphoneLinesOfOtherShapes) {
  // A pair may be split by "-", a blank or a tab, and numbers after it are ignored. The "~"
  // belongs to the name, so "6~ e~" does not supply "6 e~".
  ASSERT_TRUE(Diphones("tS-i 1 2 3\n  dZ\ta \n@-_\n6~ e~\n6-_\nx\n"));
  EXPECT_TRUE(ptfront::HasDiphone("tS", "i"));
  EXPECT_TRUE(ptfront::HasDiphone("dz", "A"));
  EXPECT_TRUE(ptfront::HasDiphone("@", "_"));
  EXPECT_TRUE(ptfront::HasDiphone("6~", "e~"));
  EXPECT_TRUE(ptfront::HasDiphone("6", "_"));
  EXPECT_FALSE(ptfront::HasDiphone("6", "e~"));
  EXPECT_TRUE(ptfront::HasDiphone("x", ""));
  EXPECT_FALSE(ptfront::LoadDiphoneList((dir_ / "none.dfn").string()));
  // A failed load leaves an empty list instead of the previous one.
  EXPECT_EQ(ptfront::DiphoneCount(), 0);
}

TEST_F(ProsodyTest, LoaderMessagesAndFailures) {
  struct Case {
    const char* file;
    bool ok;
    const char* message;
  };
  // A missing section or a line without "=" stops the load, but a value that is no number gives a
  // message and the load still succeeds. Sections may come in any order, with blanks around their
  // names.
  const Case cases[] = {
      {"[CHAVES]\n[PROSÓDIA]\n", false, "Duração dos difones errada ou ausente"},
      {"[DURAÇÃO]\n[PROSÓDIA]\n", false, "Prosódia: palavras chaves ausentes"},
      {"[DURAÇÃO]\n[CHAVES]\n", false, "Prosódia: especificações ausentes"},
      {"[DURAÇÃO]\na 100\n[CHAVES]\n[PROSÓDIA]\n", false,
       "Configuração da prosódia: fonema errado: a 100"},
      {"[DURAÇÃO]\n[CHAVES]\nde\n[PROSÓDIA]\n", false,
       "Configuração da prosódia: chave errada: de"},
      {"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\n|XX|\n", false,
       "Configuração da prosódia: chave errada: |XX|"},
      {"[DURAÇÃO]\na = muito\n[CHAVES]\n[PROSÓDIA]\n", true,
       "Configuração da prosódia: fonema errado: a = muito"},
      {"  [PROSÓDIA]  \nHERTZ=180\n[CHAVES]\n[DURAÇÃO]\nabc = 70\n", true, ""},
  };
  for (const Case& c : cases) {
    g_messages.clear();
    EXPECT_EQ(Prosody(c.file), c.ok) << c.file;
    if (*c.message) {
      // Must be an ASSERT, because the next line reads the first message.
      ASSERT_EQ(g_messages.size(), 1u) << c.file;
      EXPECT_EQ(g_messages[0], c.message);
    } else {
      EXPECT_TRUE(g_messages.empty()) << c.file;
    }
  }
  // The last two loaded: a bad number stands as 100, names are cut to two.
  EXPECT_EQ(ptfront::PhonemeDuration("ab"), 70);
  EXPECT_EQ(ptfront::BasePitch(), 180);
  ASSERT_TRUE(Prosody("[DURAÇÃO]\na = muito\n[CHAVES]\n[PROSÓDIA]\n"));
  EXPECT_EQ(ptfront::PhonemeDuration("a"), 100);
  // The 180 of the load before is gone: without a HERTZ line the base pitch returns to 230.
  EXPECT_EQ(ptfront::BasePitch(), 230);
  g_messages.clear();
  EXPECT_FALSE(ptfront::LoadProsody((dir_ / "none.pro").string()));
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "Configuração da prosódia não foi achada");
}

TEST_F(ProsodyTest, PitchTableLines) {
  // Key names may be in lower case. Table entries that the line does not give are 0, and a HERTZ
  // that is no number leaves 230.
  ASSERT_TRUE(Prosody("[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\ntabhertz=1,2,3\nHERTZ=abc\n"));
  EXPECT_EQ(ptfront::PitchPercent(0), 1);
  EXPECT_EQ(ptfront::PitchPercent(2), 3);
  EXPECT_EQ(ptfront::PitchPercent(3), 0);
  EXPECT_EQ(ptfront::BasePitch(), 230);
}

// The voice's own prosody file: a question ends higher than it starts, a
// statement lower.
TEST(VoiceProsody, QuestionsRiseStatementsFall) {
  const std::string dir = std::string(FOLIANTE_SOURCE_DIR) + "/data/mbrola/";
  ASSERT_TRUE(ptfront::LoadProsody(dir + "portug.pro"));
  const auto codes = [](const char* text) {
    return Joined(ptfront::AssignProsody(ptfront::Tokenise(text)));
  };
  EXPECT_EQ(codes("Vem hoje?"), "555||676|Vem|599|hoje|999|?|555|");
  EXPECT_EQ(codes("Vem hoje."), "555||676|Vem|531|hoje|111|.|555|");
}

// Questions by kind, with the voice's own files: one that opens with a
// question word (after articles, prepositions and conjunctions) falls on its
// last word as a statement does; one to be answered yes or no rises to its
// last stressed syllable and stays level or falls after it.
TEST(VoiceProsody, QuestionKinds) {
  const std::string dir = std::string(FOLIANTE_SOURCE_DIR) + "/data/mbrola/";
  ASSERT_TRUE(ptfront::LoadProsody(dir + "portug.pro"));
  struct Case {
    const char* text;
    bool question_word;
  };
  const Case cases[] = {
      {"Onde você mora?", true},
      {"Quando começa a reunião?", true},
      {"Como se escreve isso?", true},
      {"Por que a impressora parou?", true},
      {"O que aconteceu agora?", true},
      {"E quem chegou primeiro?", true},
      {"De quantos papéis você precisa?", true},
      {"Qual é o nome da rua?", true},
      {"Quanto custa?", true},
      {"Onde?", true},
      {"Você vem agora?", false},
      {"A impressora está ligada?", false},
      {"Você sabe onde ele mora?", false},
      {"Posso imprimir?", false},
      {"Ele disse que vem?", false},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> entries =
        ptfront::AssignProsody(ptfront::Tokenise(platform::Utf8ToCp1252(c.text)));
    // The last word is the entry before the "?".
    size_t mark = entries.size();
    while (mark > 0 && entries[mark - 1].substr(4) != "?") --mark;
    ASSERT_GE(mark, 2u) << c.text;
    const std::string code = entries[mark - 2].substr(0, 3);
    const int first = code[0] - '0', stressed = code[1] - '0', last = code[2] - '0';
    if (c.question_word) {
      EXPECT_LT(last, first) << c.text << ": " << code;
      EXPECT_LT(stressed, first) << c.text << ": " << code;
    } else {
      EXPECT_GE(stressed, first + 3) << c.text << ": " << code;
      EXPECT_LE(last, stressed) << c.text << ": " << code;
      EXPECT_GT(last, first) << c.text << ": " << code;
    }
  }
}

}  // namespace
