// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/mbrola_voice.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "audio/wav_player.h"
#include "console/window.h"
#include "engines/mbrola_bridge.h"

namespace fs = std::filesystem;

namespace {

// The scripted library's own controls, found in the copy the voice loads.
struct Script {
  // Counts in 16-bit samples, not bytes, one for each read the voice makes: {50} brings 100 bytes,
  // and a 0 is a read that brings nothing.
  void (*reads)(const int*, int);
  const char* (*log)();
  void (*clear)();
  void (*refuse)(const char*);
  // 0 lets the database open, -1 has it refused.
  void (*init_result)(int);
  // The library's own call rather than a scripted one: it reads back the volume ratio that the
  // voice set.
  float (*volume)();
};
// dlopen on a library that is already loaded returns the same copy, so what is scripted here is
// what the voice meets. The handle is not closed, so the library's state outlives a test and SetUp
// has to reset it.
Script Controls() {
  void* lib = dlopen(SCRIPTED_MBROLA, RTLD_NOW);
  EXPECT_NE(lib, nullptr) << dlerror();
  return {reinterpret_cast<void (*)(const int*, int)>(dlsym(lib, "scripted_reads")),
          reinterpret_cast<const char* (*)()>(dlsym(lib, "scripted_log")),
          reinterpret_cast<void (*)()>(dlsym(lib, "scripted_clear")),
          reinterpret_cast<void (*)(const char*)>(dlsym(lib, "scripted_refuse")),
          reinterpret_cast<void (*)(int)>(dlsym(lib, "scripted_init_result")),
          reinterpret_cast<float (*)()>(dlsym(lib, "getVolumeRatio_MBR"))};
}

// One entry for each block handed to the player, so the tests can check where the sound was cut as
// well as how much there was.
std::vector<std::vector<uint8_t>> g_played;
void Collect(const uint8_t* data, uint32_t length, const WavFormat& format) {
  EXPECT_EQ(format.rate, 16000u);
  EXPECT_EQ(format.bits, 16);
  EXPECT_EQ(format.channels, 1);
  g_played.emplace_back(data, data + length);
}

// Goes from the highest byte down: 80 3E 00 00 gives 0x3E80, 16000. The cast keeps a byte above
// 0x7F from being sign-extended over the others.
uint32_t Le32(const std::vector<char>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

// Runs the voice against the scripted library with five tiny data files in a directory of its own,
// and collects the sound in g_played instead of playing it. A test sets its script and output file
// first, then opens, speaks and looks at the log or the blocks. TearDown closes the voice even
// where the open failed or the bridge already stopped it.
class VoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("voz_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "sys");
    // Databases are looked up under this directory too. It starts without any, so "db" stays a
    // bare name until a test writes mbrola/db/db.
    setenv("AUDIRA_SYSDIR", (dir_ / "sys").c_str(), 1);
    Write("p.nrl", "(A)=a\n(B)=b\n");
    Write("p.exc", "");
    Write("p.abr", "SR = senhor\n");
    Write("p.pro", "[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\n");
    Write("p.dfn", "_ a\na _\n_ _\n");
    script_ = Controls();
    // The log and the init result may still be those of the test before.
    script_.clear();
    script_.init_result(0);
    g_played.clear();
    SetPlaybackCapture({Collect, nullptr});
    // The output file is set apart from VoiceOpen, so a path left by an earlier test has to be
    // replaced before the next open.
    SetVoiceOutputFile("");
  }
  void TearDown() override {
    VoiceClose();
    SetPlaybackCapture({nullptr, nullptr});
    fs::remove_all(dir_);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // voice reads it. Directories in the name must already exist.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string P(const char* name) { return (dir_ / name).string(); }
  bool Open(const std::string& database = "db") {
    return VoiceOpen(database, P("p.nrl"), P("p.exc"), P("p.abr"), P("p.pro"), P("p.dfn"));
  }
  std::string Log() { return script_.log(); }
  fs::path dir_;
  Script script_;
};

TEST_F(VoiceTest, EachBrokenDataFileHasItsReason) {
  struct Case {
    const char* missing;
    const char* reason;
  };
  const Case cases[] = {
      {"p.nrl", "Erro na base de dados de portugu\xEAs"},
      {"p.exc", "Erro na base de dados de portugu\xEAs"},
      {"p.abr", "Erro no arquivo de abreviaturas"},
      {"p.pro",
       "Erro no arquivo de pros\xF3"
       "dia"},
      {"p.dfn",
       "Erro no arquivo de pros\xF3"
       "dia"},
  };
  for (const Case& c : cases) {
    // One file is moved away at a time and put back before the next, so each failure has a single
    // cause. The rules and the exceptions share a reason; only the path in VoiceOpenFailure tells
    // them apart.
    fs::rename(dir_ / c.missing, dir_ / "aside");
    EXPECT_FALSE(Open()) << c.missing;
    EXPECT_EQ(LastVoiceError(), c.reason) << c.missing;
    // Said to the user with the file at fault.
    EXPECT_EQ(VoiceOpenFailure(), std::string(c.reason) + ": " + P(c.missing)) << c.missing;
    fs::rename(dir_ / "aside", dir_ / c.missing);
  }
  EXPECT_TRUE(Open());
  EXPECT_EQ(VoiceOpenFailure(), "");
}

TEST_F(VoiceTest, RefusedDatabaseFailsWithoutAReason) {
  // A first failure with a known text, so that the check after the refusal can tell a text left
  // alone from one newly set.
  fs::rename(dir_ / "p.pro", dir_ / "aside");
  EXPECT_FALSE(Open());
  fs::rename(dir_ / "aside", dir_ / "p.pro");
  script_.init_result(-1);
  EXPECT_FALSE(Open());
  // The text of the earlier failure stays.
  EXPECT_EQ(LastVoiceError(),
            "Erro no arquivo de pros\xF3"
            "dia");
  EXPECT_FALSE(VoiceSpeak("a"));
  // The user hears which: no database of that name, or one that was refused.
  EXPECT_EQ(VoiceOpenFailure(), "n\xE3o h\xE1 banco de difones db");
  // With a database file in place the same refusal is reported differently: the name was found, so
  // the message gives its path.
  fs::create_directories(dir_ / "sys/mbrola/db");
  Write("sys/mbrola/db/db", "x");
  EXPECT_FALSE(Open());
  EXPECT_EQ(VoiceOpenFailure(),
            "o banco de difones foi recusado: " + (dir_ / "sys/mbrola/db/db").string());
}

TEST_F(VoiceTest, RegisteredDatabasePathOrTheNameItself) {
  ASSERT_TRUE(Open("db"));
  EXPECT_EQ(Log(), "init db\nnoerror 1\n");
  VoiceClose();
  fs::create_directories(dir_ / "sys/mbrola/db");
  Write("sys/mbrola/db/db", "x");
  script_.clear();
  ASSERT_TRUE(Open("db"));
  EXPECT_EQ(Log(), "init " + (dir_ / "sys/mbrola/db/db").string() + "\nnoerror 1\n");
  std::string found;
  EXPECT_FALSE(FindMbrolaDatabase("none", found));
  EXPECT_EQ(found, "");
  // The name is compared without case.
  EXPECT_TRUE(FindMbrolaDatabase("DB", found));
  // The path has the spelling found on disk, not the "DB" that was asked for.
  EXPECT_EQ(found, (dir_ / "sys/mbrola/db/db").string());
}

TEST_F(VoiceTest, BlankTextCallsNothing) {
  ASSERT_TRUE(Open());
  script_.clear();
  // Blank text counts as success and does not even reset the library.
  EXPECT_TRUE(VoiceSpeak("  \t "));
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(g_played.empty());
}

TEST_F(VoiceTest, ShortLastBlockIsFilledTo256Bytes) {
  ASSERT_TRUE(Open());
  script_.clear();
  const int reads[] = {50};
  script_.reads(reads, 1);
  EXPECT_TRUE(VoiceSpeak("a"));
  ASSERT_EQ(g_played.size(), 1u);
  ASSERT_EQ(g_played[0].size(), 256u);
  EXPECT_EQ(g_played[0][98], 50);  // the 50th sample, little-endian
  for (size_t i = 100; i < 256; ++i) ASSERT_EQ(g_played[0][i], 0) << i;
  // Lines went in one by one with CR LF, then the flush with the last one.
  const std::string log = Log();
  EXPECT_EQ(log.rfind("reset\n", 0), 0u) << log;
  EXPECT_NE(log.find("write a "), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nflush\n"), std::string::npos) << log;
  // Empty lines (ends of words) are not sent before the last one.
  EXPECT_EQ(log.find("write \r\n"), std::string::npos) << log;
}

TEST_F(VoiceTest, WaitingSoundIsPlayedBeforeABigRead) {
  ASSERT_TRUE(Open());
  // In bytes: 3000, 20000, 32000 and 14000. The four blocks add up to the same 69000, so nothing
  // is lost or played twice.
  const int reads[] = {1500, 0, 10000, 0, 16000, 0, 7000};
  script_.reads(reads, 7);
  EXPECT_TRUE(VoiceSpeak("a b a"));
  // 3000 bytes wait when 20000 come: the 3000 play first. A whole staging
  // buffer (32000 bytes) plays on its own; the last 14000 at the end.
  ASSERT_EQ(g_played.size(), 4u);
  EXPECT_EQ(g_played[0].size(), 3000u);
  EXPECT_EQ(g_played[1].size(), 20000u);
  EXPECT_EQ(g_played[2].size(), 32000u);
  EXPECT_EQ(g_played[3].size(), 14000u);
}

TEST_F(VoiceTest, RefusedLineResetsAndTheRestIsStillSent) {
  ASSERT_TRUE(Open());
  script_.clear();
  script_.refuse("a ");
  EXPECT_FALSE(VoiceSpeak("a b"));
  const std::string log = Log();
  const size_t refused = log.find("write a ");
  ASSERT_NE(refused, std::string::npos);
  // Searched from the refused line on, because the reset that begins each text would match
  // otherwise.
  EXPECT_NE(log.find("reset\n", refused), std::string::npos);
  EXPECT_NE(log.find("write b ", refused), std::string::npos) << log;
  // The failure belongs to that one call and does not carry over to the next.
  EXPECT_TRUE(VoiceSpeak(""));
}

TEST_F(VoiceTest, WriteToFileFixesTheHeaderAtClose) {
  const std::string out = P("out.wav");
  SetVoiceOutputFile(out);
  ASSERT_TRUE(Open());
  // The last read offers 20000 samples but the staging buffer takes 16000, hence 32000 bytes in
  // the file and not 40000.
  const int reads[] = {1000, 0, 20000};
  script_.reads(reads, 3);
  EXPECT_TRUE(VoiceSpeak("a b"));
  EXPECT_FALSE(VoiceBusy());
  VoiceSilence();
  EXPECT_TRUE(g_played.empty());
  VoiceClose();
  // Read only after the close, when the sizes in the header are final: 34044 bytes in all give
  // 34036 at offset 4 and 34000 at offset 40.
  std::ifstream in(out, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 44u + 2000u + 32000u);
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(Le32(bytes, 40), bytes.size() - 44);
  EXPECT_EQ(Le32(bytes, 24), 16000u);
}

TEST_F(VoiceTest, OutputFileThatCannotBeMadeFailsTheOpen) {
  // The missing directories are not created, and the failure shows at the open rather than at the
  // first text.
  SetVoiceOutputFile(P("no/such/dir/out.wav"));
  EXPECT_FALSE(Open());
}

TEST(MbrolaBridge, PathsFromTheSettings) {
  const fs::path sys = fs::temp_directory_path() / ("ponte_" + std::to_string(::getpid()));
  fs::create_directories(sys / "mbrola/br4");
  std::ofstream(sys / "mbrola/br4/br4") << "x";
  setenv("AUDIRA_SYSDIR", sys.c_str(), 1);
  // With nothing set, the database is br4 and the text files are taken from beside the br4 found
  // under the system directory.
  SetMbrolaSettings("", "", "");
  EXPECT_EQ(MbrolaSettingsPaths().database, "br4");
  EXPECT_EQ(MbrolaSettingsPaths().rules, (sys / "mbrola/br4/portug.nrl").string());
  EXPECT_EQ(MbrolaSettingsPaths().diphones, (sys / "mbrola/br4/portug.dfn").string());
  SetMbrolaSettings("br3", "/d/voz", "fala");
  EXPECT_EQ(MbrolaSettingsPaths().database, "br3");
  EXPECT_EQ(MbrolaSettingsPaths().rules, "/d/voz/fala.nrl");
  EXPECT_EQ(MbrolaSettingsPaths().exceptions, "/d/voz/fala.exc");
  EXPECT_EQ(MbrolaSettingsPaths().abbreviations, "/d/voz/fala.abr");
  EXPECT_EQ(MbrolaSettingsPaths().prosody, "/d/voz/fala.pro");
  // A trailing slash is not doubled, and the base name falls back to portug by itself.
  SetMbrolaSettings("", "/d/voz/", "");
  EXPECT_EQ(MbrolaSettingsPaths().rules, "/d/voz/portug.nrl");
  fs::remove_all(sys);
  setenv("AUDIRA_SYSDIR", "/nonexistent", 1);
  SetMbrolaSettings("", "", "");
  // A br4 installed on this machine would be found before the built-in fallback, so the fallback
  // is checked only where there is none.
  if (!fs::exists(fs::path(getenv("HOME") ? getenv("HOME") : "") / ".local/share/mbrola/br4/br4") &&
      !fs::exists("/usr/local/share/mbrola/br4/br4") && !fs::exists("/usr/share/mbrola/br4/br4")) {
    EXPECT_EQ(MbrolaSettingsPaths().rules.substr(0, 18), "/audira/vozmbrola/");
  }
}

TEST(MbrolaBridge, RateAndPitchFactors) {
  // The rate's factor is held between twice and half the speed of rate 0;
  // the speed level divides it, within 0.32..2.0.
  struct Duration {
    int rate, level;
    double factor;
  };
  // The rows fit 0.8 - rate / 15, held within 0.4 to 1.6, then divided by the level's speed: 0.7,
  // 0.85, 1, 1.25 or 1.6. Rate 6 at level 5 gives 0.4 / 1.6 = 0.25, raised to 0.32; rate -10 at
  // level 1 gives 1.467 / 0.7 = 2.095, lowered to 2.0. Levels outside 1 to 5 count as 3.
  const Duration durations[] = {
      {0, 3, 0.8},       {3, 3, 0.6},        {-3, 3, 1.0},
      {6, 3, 0.4},       {10, 3, 0.4},       {-10, 3, 0.8 + 2.0 / 3},
      {-30, 3, 1.6},     {0, 5, 0.5},        {0, 4, 0.64},
      {0, 1, 0.8 / 0.7}, {0, 2, 0.8 / 0.85}, {6, 5, 0.32},
      {-10, 1, 2.0},     {0, 0, 0.8},        {0, 9, 0.8},
  };
  for (const Duration& d : durations)
    EXPECT_DOUBLE_EQ(MbrolaDurationFactor(d.rate, d.level), d.factor) << d.rate << " " << d.level;
  // One step is an eleventh: 1 + pitch / 11, so -11 reaches zero.
  const std::pair<int, double> pitches[] = {{0, 1.0}, {11, 2.0}, {-11, 0.0}, {1, 12.0 / 11}};
  for (const auto& [pitch, factor] : pitches)
    EXPECT_DOUBLE_EQ(MbrolaPitchFactor(pitch), factor) << pitch;
}

TEST_F(VoiceTest, TheBridgeRaisesTheVoiceToTheBuiltInVoicesLevel) {
  SetPlaybackCapture({nullptr, nullptr});
  // Directory and base name lead the bridge to the same p.* files that Open() passes.
  SetMbrolaSettings("db", dir_.string(), "p");
  ASSERT_TRUE(MbrolaStart(0, 0, ""));
  EXPECT_FLOAT_EQ(script_.volume(), static_cast<float>(kMbrolaVolumeRatio));
  // +4 dB.
  EXPECT_NEAR(20 * std::log10(kMbrolaVolumeRatio), 4.0, 0.01);
  MbrolaStop();
}

TEST_F(VoiceTest, BusyWithAKeyWaitingCutsAndLeavesTheKey) {
  SetPlaybackCapture({nullptr, nullptr});
  const fs::path data = dir_;
  SetMbrolaSettings("db", data.string(), "p");
  ASSERT_TRUE(MbrolaStart(0, 0, ""));
  const uint8_t key = 'x';
  ASSERT_TRUE(QueueKeyBytes(&key, 1));
  EXPECT_FALSE(MbrolaBusy());
  EXPECT_TRUE(KeyAvailable());
  // Besides checking which key was kept, this takes it out of the queue, where it would cut the
  // speech of a later test.
  EXPECT_EQ(WaitKey(), 'x');
  MbrolaStop();
}

TEST_F(VoiceTest, BridgeHandsTheOutputFileOn) {
  SetMbrolaSettings("db", dir_.string(), "p");
  const std::string out = P("ponte.wav");
  ASSERT_TRUE(MbrolaStart(0, 0, out));
  const int reads[] = {100};
  script_.reads(reads, 1);
  MbrolaSpeak("a");
  EXPECT_FALSE(MbrolaBusy());
  // Stopping closes the file, so its size is final below.
  MbrolaStop();
  EXPECT_TRUE(g_played.empty());
  // 100 samples are 200 bytes: the filling to 256 bytes is for played blocks, not for a file.
  EXPECT_EQ(fs::file_size(out), 44u + 200u);
}

}  // namespace
