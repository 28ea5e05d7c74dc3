// SPDX-License-Identifier: GPL-3.0-or-later
// Waveform assembly on a tiny hand-made database: each unit is filled with a
// byte of its own, so the captured buffers show which units were copied, how
// much of each, and where silence and noise went.
#include "diphone/synth.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The length of the decay before a silence (30 ms).
constexpr size_t kDecay = 330;

struct Unit {
  const char* name;
  int length;
  uint8_t value;
};

constexpr Unit kUnits[] = {
    {"$KA", 900, 10},    {"$KE", 500, 11}, {"$KI", 150, 12},  {"$PACIRC", 1000, 13},
    {"$AWTIL", 500, 14}, {"$R", 300, 15},  {"$P", 200, 16},   {"$RA", 700, 17},
    {"$KAZ", 400, 18},   {"$A", 15, 19},   {"$S", 100, 20},   {"$KACIRC", 1000, 21},
    {"$NN", 200, 22},    {"$E", 25, 23},   {"$TA", 300, 128},  // $TA: a closure, all silence
};

std::map<std::string, uint8_t> ValueOf() {
  std::map<std::string, uint8_t> m;
  for (const Unit& u : kUnits) m[u.name] = u.value;
  return m;
}

// What the output should hold, piece by piece.
struct Piece {
  enum Kind { kUnit, kSilence, kNoise } kind;
  std::string unit;
  int length;
};
Piece U(const char* unit, int length) {
  return {Piece::kUnit, unit, length};
}
Piece Silence(int length) {
  return {Piece::kSilence, "", length};
}
Piece Noise() {
  return {Piece::kNoise, "", 300};
}

std::vector<std::vector<uint8_t>> g_played;
// SynthSamplesWritten as each buffer was handed over.
std::vector<int> g_written_when_played;

void Capture(const uint8_t* image) {
  uint32_t length = image[40] | image[41] << 8 | image[42] << 16 | uint32_t(image[43]) << 24;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image), 4), "RIFF");
  g_played.emplace_back(image + 44, image + 44 + length);
  g_written_when_played.push_back(SynthSamplesWritten());
}

class SynthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/difonesXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = dir;
    letters_ = root_ + "/letras";
    diphones_ = root_ + "/difones";
    mkdir(letters_.c_str(), 0755);
    mkdir(diphones_.c_str(), 0755);
    setenv("AUDIRA_SYSDIR", root_.c_str(), 1);
    Write(root_ + "/AUDIRA.INI",
          "[TRADUTOR]\ndirLetras=" + letters_ + "\nDIRDIFONES=" + diphones_ + "\n");
    WriteDatabase();
    Write(diphones_ + "/regras.rgr", "(A)=a|\n");
    Write(diphones_ + "/portug.exc", "");
    Settings(0, 0, 0);
    g_played.clear();
    g_written_when_played.clear();
  }
  void TearDown() override {
    SynthStop();
    SetUnitObserver(nullptr);
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    unsetenv("AUDIRA_SYSDIR");
  }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // `base` names the files; `bump` is added to every unit's fill byte, so
  // that two versions of one database sound apart.
  void WriteDatabase(const std::string& base = "TESTE", int bump = 0) {
    std::vector<Unit> units(std::begin(kUnits), std::end(kUnits));
    std::sort(units.begin(), units.end(),
              [](const Unit& a, const Unit& b) { return std::string(a.name) < b.name; });
    std::string index, data;
    for (const Unit& u : units) {
      std::string name = u.name;
      index += static_cast<char>(name.size());
      index += name + std::string(8 - name.size(), '\0');
      index += static_cast<char>(u.length & 255);
      index += static_cast<char>(u.length >> 8);
      uint32_t offset = data.size();
      for (int i = 0; i < 4; ++i) index += static_cast<char>(offset >> (8 * i));
      data += std::string(u.length, static_cast<char>(u.value + bump));
    }
    index += "rest";  // a partial record is ignored
    Write(diphones_ + "/" + base + ".IND", index);
    Write(diphones_ + "/" + base + ".DIF", data);
  }
  void Settings(int cut, int floor, int gap) { SetSynthSpeedSettings({"TESTE", cut, floor, gap}); }
  void Start() { ASSERT_EQ(SynthStart(), 0); }

  static std::vector<uint8_t> All() {
    std::vector<uint8_t> all;
    for (const auto& b : g_played) all.insert(all.end(), b.begin(), b.end());
    return all;
  }

  // Speaks `phonetic` and checks the output against the pieces. The sound
  // just before a silence or the end dies away: there a unit's byte may lie
  // anywhere from its own value to the middle.
  void Expect(const std::string& phonetic, const std::vector<Piece>& pieces) {
    g_played.clear();
    SpeakPhonetic(phonetic, Capture);
    std::vector<uint8_t> out = All();
    static const std::map<std::string, uint8_t> values = ValueOf();
    std::vector<bool> fading(out.size() + 1, false);
    size_t end = 0;
    for (const Piece& p : pieces) {
      if (p.kind == Piece::kSilence || (values.count(p.unit) && values.at(p.unit) == 128))
        for (size_t i = end >= kDecay ? end - kDecay : 0; i < end; ++i) fading[i] = true;
      end += p.length;
    }
    for (size_t i = end >= kDecay ? end - kDecay : 0; i < end && i < out.size(); ++i)
      fading[i] = true;
    size_t at = 0;
    for (const Piece& p : pieces) {
      std::string what = p.kind == Piece::kUnit      ? p.unit
                         : p.kind == Piece::kSilence ? "silence"
                                                     : "noise";
      ASSERT_LE(at + p.length, out.size()) << phonetic << ": output ends before " << what;
      for (int i = 0; i < p.length; ++i) {
        uint8_t b = out[at + i];
        const int v = p.kind == Piece::kUnit ? values.at(p.unit) : 128;
        const bool faded =
            fading[at + i] && (b - 128) * (v - 128) >= 0 && std::abs(b - 128) <= std::abs(v - 128);
        bool ok = p.kind == Piece::kUnit      ? b == v || faded
                  : p.kind == Piece::kSilence ? b == 128
                                              : b >= 88 && b <= 167;
        ASSERT_TRUE(ok) << phonetic << ": byte " << at + i << " is " << int(b) << ", expected "
                        << what << " (" << p.length << ")";
      }
      at += p.length;
    }
    EXPECT_EQ(at, out.size()) << phonetic << ": more output than expected";
  }

  std::string root_, letters_, diphones_;
};

TEST_F(SynthTest, StartReportsWhatIsMissing) {
  // Each file is removed in turn; the start names the first one it lacks.
  struct Case {
    const char* remove;
    int code;
  } cases[] = {
      {"/difones/portug.exc", 2},
      {"/difones/regras.rgr", 2},
      {"/difones/TESTE.DIF", 1},
      {"/difones/TESTE.IND", 1},
      {"/letras", 1},
  };
  EXPECT_EQ(SynthStart(), 0);
  SynthStop();
  for (const Case& c : cases) {
    std::string cmd = "rm -rf '" + root_ + c.remove + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    EXPECT_EQ(SynthStart(), c.code) << c.remove;
    EXPECT_EQ(SynthMissing(), root_ + c.remove);
    SynthStop();
  }
  SpeakPhonetic("[ka]", Capture);
  EXPECT_TRUE(g_played.empty());
}

TEST_F(SynthTest, StartWithoutDatabaseNameFails) {
  SetSynthSpeedSettings({"", 0, 0, 0});
  EXPECT_EQ(SynthStart(), 1);
}

TEST_F(SynthTest, UnstressedUnitsAreCutButKeepTheirFloor) {
  Settings(400, 200, 0);
  Start();
  Expect("[ ka]", {U("$KA", 500)});
  Expect("[ ke]", {U("$KE", 200)});
  Expect("[ ki]", {U("$KI", 150)});
  Expect("[ kA]", {U("$KA", 900)});
  Expect("[ kE]", {U("$KE", 500)});
  Expect("[ kI]", {U("$KI", 150)});
  // Before the stressed group and after it, units are cut.
  Expect("[ ka/ kE/ ka]", {U("$KA", 500), U("$KE", 500), U("$KA", 500)});
  // Every word starts unstressed again.
  Expect("[ kA][ ka]", {U("$KA", 900), U("$KA", 500)});
  // One-phoneme units are never cut.
  Expect("[ r]", {U("$R", 300)});
}

// A shortened unit of sound ends just before its wave crosses the middle
// going up, the point where every unit of the database starts, so the next
// unit meets it at the same phase: no fade, no step. A unit without such a
// point near the cut (the flat fixture units) ends at the cut.
TEST_F(SynthTest, AShortenedUnitEndsWhereItsWaveCrossesUpwards) {
  // $KO: a wave of period 100 whose upward crossings fall at 37, 137, ...
  std::string wave;
  for (int i = 0; i < 900; ++i)
    wave += static_cast<char>(128 + std::lround(50 * std::sin(2 * M_PI * (i - 37) / 100.0)));
  std::string index = std::string(1, '\3') + "$KO" + std::string(5, '\0') +
                      std::string{char(900 & 255), char(900 >> 8), 0, 0, 0, 0};
  Write(diphones_ + "/ONDA.IND", index);
  Write(diphones_ + "/ONDA.DIF", wave);
  SetSynthSpeedSettings({"ONDA", 400, 200, 0});
  Start();
  struct Case {
    const char* phonetic;
    size_t length;
  } cases[] = {{"[ ko]", 437}, {"[ kO]", 900}};
  for (const Case& c : cases) {
    g_played.clear();
    SpeakPhonetic(c.phonetic, Capture);
    std::vector<uint8_t> out = All();
    ASSERT_EQ(out.size(), c.length) << c.phonetic;
    // Up to its decay at the end, the wave is copied as it is.
    EXPECT_EQ(std::string(out.begin(), out.end() - kDecay), wave.substr(0, c.length - kDecay))
        << c.phonetic;
  }
}

TEST_F(SynthTest, SegmentsSplitIntoGroups) {
  Start();
  Expect("[pa~w]", {U("$PACIRC", 600), U("$AWTIL", 500)});
  Expect("[kar]", {U("$KA", 900), U("$R", 300)});
  Expect("[pra]", {U("$P", 200), U("$RA", 700)});
  Settings(100, 0, 0);
  Expect("[pra]", {U("$P", 200), U("$RA", 600)});
  Settings(0, 0, 0);
  // A final s goes at 0.7: 15 x 0.7 = 10.5 and 25 x 0.7 = 17.5 round to even.
  Expect("[as]", {U("$A", 10), U("$S", 100)});
  Expect("[es]", {U("$E", 18), U("$S", 100)});
}

// A consonant before r or l is said with the unit after it when the
// database has the two as one ($PRA), so that its burst goes into the r;
// otherwise alone before it, as before.
TEST_F(SynthTest, AConsonantBeforeRIsSaidWithItsGroupWhenTheDatabaseHasIt) {
  std::string index, data;
  for (const Unit& u : {Unit{"$P", 200, 16}, Unit{"$PRA", 800, 30}, Unit{"$PRACIRC", 600, 31},
                        Unit{"$RE", 500, 32}}) {
    const std::string name = u.name;
    index += static_cast<char>(name.size()) + name + std::string(8 - name.size(), '\0');
    index += std::string{char(u.length & 255), char(u.length >> 8)};
    for (int i = 0; i < 4; ++i) index += static_cast<char>(data.size() >> (8 * i));
    data += std::string(u.length, static_cast<char>(u.value));
  }
  Write(diphones_ + "/GRUPO.IND", index);
  Write(diphones_ + "/GRUPO.DIF", data);
  SetSynthSpeedSettings({"GRUPO", 0, 0, 0});
  Start();
  static const std::map<std::string, uint8_t> values = {
      {"$P", 16}, {"$PRA", 30}, {"$PRACIRC", 31}, {"$RE", 32}};
  struct Case {
    const char* phonetic;
    std::vector<std::pair<const char*, size_t>> units;
  } cases[] = {
      {"[pra]", {{"$PRA", 800}}},
      {"[pra^]", {{"$PRACIRC", 600}}},
      {"[pre]", {{"$P", 200}, {"$RE", 500}}},
  };
  for (const Case& c : cases) {
    g_played.clear();
    SpeakPhonetic(c.phonetic, Capture);
    const std::vector<uint8_t> out = All();
    std::vector<uint8_t> expected;
    for (const auto& [name, length] : c.units)
      expected.insert(expected.end(), length, values.at(name));
    ASSERT_EQ(out.size(), expected.size()) << c.phonetic;
    // Up to the decay at the end.
    EXPECT_TRUE(std::equal(out.begin(), out.end() - kDecay, expected.begin())) << c.phonetic;
  }
}

TEST_F(SynthTest, MissingUnitsAreReplaced) {
  Settings(100, 0, 0);
  Start();
  Expect("[kaza]", {U("$KAZ", 270), U("$A", 15)});  // (400 - 100) x 0.9
  Expect("[ka~]", {U("$KACIRC", 900), U("$NN", 90)});
  Expect("[x]", {Noise()});
  // $KIKI becomes $KIK, which ends in a consonant and is left out, and $I,
  // which is missing and short: noise.
  Expect("[ kiki]", {Noise()});
}

TEST_F(SynthTest, ObserverSeesEveryStepOfTheReplacementChain) {
  Start();
  static std::vector<std::string> seen;
  seen.clear();
  SetUnitObserver([](std::string_view name, int depth, UnitOutcome outcome) {
    const char* kind[] = {"found", "replaced", "left out", "noise"};
    seen.push_back(std::string(name) + " " + std::to_string(depth) + " " +
                   kind[static_cast<int>(outcome)]);
  });
  SpeakPhonetic("[kaza][x]", Capture);
  std::vector<std::string> expected = {"$kaza 0 replaced", "$kaz 1 found", "$a 1 found",
                                       "$x 0 noise"};
  EXPECT_EQ(seen, expected);
}

TEST_F(SynthTest, WordGapsComeInWholeBlocksBetweenWords) {
  Settings(0, 0, 250);
  Start();
  Expect("[ ka][ ke]", {U("$KA", 900), Silence(200), U("$KE", 500)});
  Expect("[ ka/ ke]", {U("$KA", 900), U("$KE", 500)});
  // A token that passed 8 characters ends at the next "/", with a gap.
  Expect("[pa^pa^pa^/ka]",
         {U("$PACIRC", 1000), U("$PACIRC", 1000), U("$PACIRC", 1000), Silence(200), U("$KA", 900)});
}

// A word followed by silence (the end of the text, a pause, a gap, or a
// next word that begins with the closure of a stop) dies away, so that it
// does not stop in the middle of a wave; a word followed by sound runs on
// into it unchanged.
TEST_F(SynthTest, AWordDiesAwayOnlyBeforeSilence) {
  struct Case {
    const char* phonetic;
    int gap;
    size_t sound_end;  // where the first word's sound ends
    bool decays;
  } cases[] = {
      {"[ kA]", 0, 900, true},      {"[ kA][ /_,]", 0, 900, true}, {"[ kA][ kA]", 250, 900, true},
      {"[ kA][ tA]", 0, 900, true}, {"[ kA][ kA]", 0, 900, false}, {"[ kA][ rA]", 0, 900, false},
  };
  for (const Case& c : cases) {
    Settings(0, 0, c.gap);
    Start();
    g_played.clear();
    SpeakPhonetic(c.phonetic, Capture);
    const std::vector<uint8_t> out = All();
    ASSERT_GE(out.size(), c.sound_end) << c.phonetic;
    const size_t fade = c.sound_end - kDecay;
    for (size_t i = 0; i < fade; ++i) ASSERT_EQ(out[i], 10) << c.phonetic << " at " << i;
    if (!c.decays) {
      for (size_t i = fade; i < c.sound_end; ++i)
        ASSERT_EQ(out[i], 10) << c.phonetic << " at " << i;
      continue;
    }
    // Steadily towards the middle, ending within a step of it: never a jump
    // from the unit's level to silence.
    for (size_t i = fade + 1; i < c.sound_end; ++i)
      ASSERT_GE(out[i], out[i - 1]) << c.phonetic << " at " << i;
    EXPECT_LT(out[fade + kDecay / 2], 128 - 20) << c.phonetic << ": half way it is still heard";
    EXPECT_GE(out[c.sound_end - 1], 127) << c.phonetic;
    SynthStop();
  }
}

TEST_F(SynthTest, PunctuationGivesItsFixedPause) {
  Start();
  Expect("[ /_,]", {Silence(4000)});
  Expect("[ /_.]", {Silence(8000)});
  Expect("[ /_:]", {Silence(8000)});
  Expect("[ /_;]", {Silence(6000)});
}

TEST_F(SynthTest, RecordedUnitsComeFromTheLettersDirectory) {
  auto le32 = [](uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  std::string fmt = std::string("fmt ") + le32(16) + std::string(16, '\1');
  std::string list = std::string("LIST") + le32(3) + "abc" + '\0';  // odd body, padded
  std::string samples(120, '\x30');
  Write(letters_ + "/_65.wav",
        "RIFF" + le32(0) + "WAVE" + fmt + list + "data" + le32(samples.size()) + samples);
  Write(letters_ + "/_66.wav", "RIFX" + le32(0) + "WAVE" + fmt + "data" + le32(4) + "abcd");
  Write(letters_ + "/_67.wav", "RIFF" + le32(0) + "WAVE" + fmt + "data" + le32(0));
  Start();
  g_played.clear();
  SpeakPhonetic("[ /_A]", Capture);
  // The whole of this short sound is its decay: from the unit's level it
  // rises steadily to the middle.
  std::vector<uint8_t> out = All();
  ASSERT_EQ(out.size(), 120u);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_GE(out[i], i ? out[i - 1] : 0x30) << i;
    EXPECT_LE(out[i], 128) << i;
  }
  EXPECT_GE(out.back(), 127);
  Expect("[ /_B]", {});            // not a RIFF file: left out
  Expect("[ /_C]", {});            // no samples
  Expect("[ /_\x01]", {Noise()});  // "_1" is missing and short
}

// Names written on a system that ignores case: the database, the rules, the
// exceptions and the recorded units are found in whatever case they have.
TEST_F(SynthTest, FilesAreFoundWhateverTheCaseOfTheirNames) {
  for (const char* name : {"TESTE.IND", "TESTE.DIF", "regras.rgr", "portug.exc"}) {
    std::string lower = name, upper = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string renamed = std::string(name) == lower ? upper : lower;
    ASSERT_EQ(std::rename((diphones_ + "/" + name).c_str(), (diphones_ + "/" + renamed).c_str()),
              0);
  }
  Write(letters_ + "/_65.WAV", std::string("RIFF") + std::string(4, '\0') + "WAVEfmt " +
                                   std::string{16, 0, 0, 0} + std::string(16, '\1') + "data" +
                                   std::string{3, 0, 0, 0} + "\x30\x31\x32");
  Start();
  Expect("[ kA]", {U("$KA", 900)});
  g_played.clear();
  SpeakPhonetic("[ /_A]", Capture);
  EXPECT_EQ(All().size(), 3u) << "the three samples of _65.WAV";
}

// The samples are copied from memory: once started, the files can go.
TEST_F(SynthTest, TheDatabaseIsSpokenFromMemory) {
  Start();
  for (const char* name : {"/TESTE.DIF", "/TESTE.IND"})
    ASSERT_EQ(std::remove((diphones_ + name).c_str()), 0);
  Expect("[ kA]", {U("$KA", 900)});
  SynthStop();
  EXPECT_EQ(SynthStart(), 1) << "a database that cannot be read still fails the start";
}

// Files kept as they were are not read again at the next start (a speed
// change); files that changed are. The proof of "not read again" is a file
// rewritten with other samples but its size and time put back.
TEST_F(SynthTest, AStartReadsOnlyWhatChanged) {
  namespace fs = std::filesystem;
  WriteDatabase("OUTRO");
  Start();
  SynthPreload({"OUTRO", "NENHUM", ""});
  const fs::path dif = diphones_ + "/OUTRO.DIF", ind = diphones_ + "/OUTRO.IND";
  const auto dif_time = fs::last_write_time(dif), ind_time = fs::last_write_time(ind);
  WriteDatabase("OUTRO", 1);
  fs::last_write_time(dif, dif_time);
  fs::last_write_time(ind, ind_time);
  SynthStop();
  SetSynthSpeedSettings({"OUTRO", 0, 0, 0});
  Start();
  Expect("[ kA]", {U("$KA", 900)});  // the samples preloaded, value 10

  WriteDatabase("TESTE", 2);  // a new time: read again
  SynthStop();
  Settings(0, 0, 0);
  Start();
  g_played.clear();
  SpeakPhonetic("[ kA]", Capture);
  std::vector<uint8_t> all = All();
  ASSERT_EQ(all.size(), 900u);
  all.resize(900 - kDecay);  // before its decay
  EXPECT_EQ(all, std::vector<uint8_t>(900 - kDecay, 12));
}

TEST_F(SynthTest, ANegativeCutNeverReachesPastTheUnit) {
  Settings(-100, 0, 0);
  Start();
  Expect("[ ka]", {U("$KA", 900)});
}

TEST_F(SynthTest, LongTextIsPlayedBufferByBuffer) {
  Start();
  std::string text;
  for (int i = 0; i < 80; ++i) text += "[ kA]";
  SpeakPhonetic(text, Capture);
  // 71 units of 900 fill the first buffer (63956 samples at most); each
  // buffer goes to the sink as soon as it is full, before the next is built.
  ASSERT_EQ(g_played.size(), 2u);
  EXPECT_EQ(g_played[0].size(), 71u * 900);
  EXPECT_EQ(g_played[1].size(), 9u * 900);
  EXPECT_EQ(g_written_when_played, (std::vector<int>{71 * 900, 80 * 900}));
  std::vector<uint8_t> all = All();
  all.resize(all.size() - kDecay);
  EXPECT_EQ(all, std::vector<uint8_t>(80 * 900 - kDecay, 10));
}

// Nothing keeps the sink of an earlier call: without one the sound is
// dropped.
TEST_F(SynthTest, TheSinkServesOneCallOnly) {
  Start();
  SpeakPhonetic("[ kA]", Capture);
  SpeakPhonetic("[ kA]", nullptr);
  ASSERT_EQ(g_played.size(), 1u);
  EXPECT_EQ(g_played[0].size(), 900u);
}

// Arbitrary strings of the phonetic alphabet, long tokens and stray marks
// included, never overrun a buffer (the sanitizer build checks the memory).
TEST_F(SynthTest, AnyPhoneticStringIsSafe) {
  Settings(50, 20, 130);
  Start();
  const std::string alphabet = "[]/ _|^~,.;:aeiouAEIOUwykKpPrRsSzZxX$";
  std::minstd_rand random(7);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    int length = random() % 200;
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    g_played.clear();
    SpeakPhonetic(text, Capture);
    for (const auto& buffer : g_played) {
      EXPECT_GT(buffer.size(), 0u) << text;
      EXPECT_LE(buffer.size(), 63956u) << text;
    }
  }
}

}  // namespace
