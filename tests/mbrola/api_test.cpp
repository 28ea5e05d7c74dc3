// SPDX-License-Identifier: GPL-3.0-or-later
// libmbrola.so as the program uses it: loaded with dlopen by name, the 23
// entry points looked up, and the calls a bridge makes, in its order.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "mbrola/mbrola.h"
#include "mbrola_test_util.h"

namespace {

// Loads libmbrola.so at run time and checks it through function pointers, from loading a voice
// database to reading samples. The fixture opens the library and binds its calls before each test,
// then closes the engine and the library after it. Most tests load the database first and pass
// whole texts through Speak, which resets, writes line by line, flushes at the end and collects
// samples. Lengths are checked by arithmetic: at 16000 samples a second, one millisecond of a
// phoneme line is 16 samples.
constexpr const char* kNames[] = {
    "init_MBR",       "init_rename_MBR",     "write_MBR",          "flush_MBR",
    "read_MBR",       "readtype_MBR",        "close_MBR",          "reset_MBR",
    "lastError_MBR",  "lastErrorStr_MBR",    "setNoError_MBR",     "getNoError_MBR",
    "setFreq_MBR",    "getFreq_MBR",         "setVolumeRatio_MBR", "getVolumeRatio_MBR",
    "getVersion_MBR", "getDatabaseInfo_MBR", "setParser_MBR",      "init_Phone",
    "reset_Phone",    "close_Phone",         "appendf0_Phone",
};

// The library as the bridge binds it.
struct Mbrola {
  // The one field with a starting value. The pointers below get theirs in SetUp after the library
  // is open, so handle has to be tested before any of them is read.
  void* handle = nullptr;
  // decltype takes only the type from the header and does not use the function, so the test needs
  // no link to the library and a changed signature reaches the pointers by itself.
  decltype(&init_MBR) init;
  decltype(&init_rename_MBR) init_rename;
  decltype(&write_MBR) write;
  decltype(&flush_MBR) flush;
  decltype(&read_MBR) read;
  decltype(&readtype_MBR) readtype;
  decltype(&close_MBR) close;
  decltype(&reset_MBR) reset;
  decltype(&lastError_MBR) last_error;
  decltype(&lastErrorStr_MBR) last_error_str;
  decltype(&setNoError_MBR) set_no_error;
  decltype(&getNoError_MBR) get_no_error;
  decltype(&setFreq_MBR) set_freq;
  decltype(&getFreq_MBR) get_freq;
  decltype(&setVolumeRatio_MBR) set_volume;
  decltype(&getVolumeRatio_MBR) get_volume;
  decltype(&getVersion_MBR) version;
  decltype(&getDatabaseInfo_MBR) info;

  // A missing name fails the assertion, which returns from Bind alone; SetUp goes on to bind the
  // rest, so one run reports every missing name. The fatal failure then keeps the test body from
  // running.
  template <typename F>
  void Bind(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(handle, name));
    ASSERT_NE(f, nullptr) << name;
  }
};

class MbrolaApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A name without a slash is looked for along the loader's search path. RTLD_NOW resolves the
    // library's own symbols here, so an unresolved one fails at this line and not in the middle of
    // a test.
    m_.handle = dlopen("libmbrola.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m_.handle, nullptr) << dlerror();
    // The 18 calls the tests make are bound here. The parser and Phone entry points are looked up
    // by name in the first test but not called.
    m_.Bind(m_.init, "init_MBR");
    m_.Bind(m_.init_rename, "init_rename_MBR");
    m_.Bind(m_.write, "write_MBR");
    m_.Bind(m_.flush, "flush_MBR");
    m_.Bind(m_.read, "read_MBR");
    m_.Bind(m_.readtype, "readtype_MBR");
    m_.Bind(m_.close, "close_MBR");
    m_.Bind(m_.reset, "reset_MBR");
    m_.Bind(m_.last_error, "lastError_MBR");
    m_.Bind(m_.last_error_str, "lastErrorStr_MBR");
    m_.Bind(m_.set_no_error, "setNoError_MBR");
    m_.Bind(m_.get_no_error, "getNoError_MBR");
    m_.Bind(m_.set_freq, "setFreq_MBR");
    m_.Bind(m_.get_freq, "getFreq_MBR");
    m_.Bind(m_.set_volume, "setVolumeRatio_MBR");
    m_.Bind(m_.get_volume, "getVolumeRatio_MBR");
    m_.Bind(m_.version, "getVersion_MBR");
    m_.Bind(m_.info, "getDatabaseInfo_MBR");
  }
  void TearDown() override {
    // Runs even when SetUp failed. The engine is closed first, since its code may be unmapped once
    // dlclose returns.
    if (m_.handle) {
      if (m_.close) m_.close();
      dlclose(m_.handle);
    }
  }

  std::string LastError() {
    char text[300] = {};
    m_.last_error_str(text, sizeof text);
    return text;
  }

  // One text as the bridge speaks it: reset, each line with CR LF (the
  // last followed by flush), and after each line every sample there is.
  std::vector<short> Speak(const std::vector<std::string>& lines, bool* accepted = nullptr) {
    std::vector<short> out;
    bool ok = true;
    m_.reset();
    short buf[16000];
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string line = lines[i] + "\r\n";
      m_.write(line.data());
      // The error is read after each write because the reset clears it; a caller learns of a
      // refused line only through accepted.
      if (m_.last_error() != 0) {
        m_.reset();
        ok = false;
      }
      // The flush has to come before the last read loop, or the end of the text, held back until
      // then, would be missing from the result.
      if (i + 1 == lines.size()) m_.flush();
      int n;
      while ((n = m_.read(buf, 16000)) > 0) out.insert(out.end(), buf, buf + n);
    }
    if (accepted) *accepted = ok;
    return out;
  }

  Mbrola m_;
  std::string db_ = mbrtest::DatabasePath();
};

TEST_F(MbrolaApiTest, DlopenByNameFindsAllTwentyThreeNames) {
  for (const char* name : kNames) EXPECT_NE(dlsym(m_.handle, name), nullptr) << name;
  // Guards the list itself: a name dropped from it would otherwise go unnoticed by the loop above.
  EXPECT_EQ(std::size(kNames), 23u);
}

TEST_F(MbrolaApiTest, BridgeSequenceSpeaksTextsOfTheRightLength) {
  ASSERT_GE(m_.init(db_.data()), 0) << LastError();
  m_.set_no_error(1);
  EXPECT_EQ(m_.get_no_error(), 1);
  EXPECT_EQ(m_.get_freq(), 16000);
  const std::vector<std::string> text = {"_ 50", "b 60 0 110", "O 180 50 130", "6~ 150 100 100",
                                         "_ 80"};
  std::vector<short> first = Speak(text);
  EXPECT_EQ(m_.last_error(), 0) << LastError();
  // The durations add up to 50 + 60 + 180 + 150 + 80 = 520 ms, or 8320 samples, with 1% allowed
  // either way.
  EXPECT_NEAR(double(first.size()), 520 * 16, 520 * 16 * 0.01);
  // The window starts at 110 ms, after the silence and the b, so it measures the O and a little of
  // the next phoneme. It shows that the right length was not reached with silence.
  EXPECT_GT(mbrtest::Rms(std::vector<int16_t>(first.begin(), first.end()), 110 * 16, 3000), 500);
  // The same text again after reset gives the same sound.
  EXPECT_EQ(Speak(text), first);
}

TEST_F(MbrolaApiTest, SamplesComeBeforeTheFlush) {
  ASSERT_GE(m_.init(db_.data()), 0) << LastError();
  m_.reset();
  short buf[16000];
  int before = 0;
  // Twenty phonemes of 100 ms, alternating m and a, each with one pitch point at its middle that
  // rises from 100 to 119. Together they make 2000 ms, or 32000 samples.
  for (int i = 0; i < 20; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%s 100 50 %d\r\n", i % 2 ? "a" : "m", 100 + i);
    ASSERT_GE(m_.write(line), 0) << LastError();
    int n;
    while ((n = m_.read(buf, 16000)) > 0) before += n;
  }
  EXPECT_GT(before, 16 * 1000);  // most of the 2 s are out before any flush
  m_.flush();
  int after = 0, n;
  while ((n = m_.read(buf, 16000)) > 0) after += n;
  // Exact, so nothing is lost or repeated where the flush takes over from the running output.
  EXPECT_EQ(before + after, 2000 * 16);
}

TEST_F(MbrolaApiTest, MissingOrDamagedDatabaseFailsWithAReason) {
  std::string missing = "/nonexistent/br4";
  EXPECT_LT(m_.init(missing.data()), 0);
  EXPECT_NE(m_.last_error(), 0);
  EXPECT_NE(LastError().find("/nonexistent/br4"), std::string::npos) << LastError();

  std::ifstream in(db_, std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Makes sure the file was read and is long enough to lose 100 bytes and have one changed in the
  // middle.
  ASSERT_GT(image.size(), 1000u);
  const std::string dir = ::testing::TempDir();
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  std::string flipped = image;
  // One bit changes and the size stays the same, so only the checksum can tell. The truncated copy
  // keeps its beginning and must be refused for its size.
  flipped[image.size() / 2] ^= 0x40;
  const Case cases[] = {
      {"empty", "", "signature"},
      {"text", "not a database at all, just words\n", "signature"},
      {"truncated", image.substr(0, image.size() - 100), "size"},
      {"flipped", flipped, "checksum"},
  };
  for (const Case& c : cases) {
    std::string path = dir + "/damaged-" + c.name;
    // The stream is a temporary and closes at the end of the statement, so the whole file is on
    // disk before init opens it.
    std::ofstream(path, std::ios::binary) << c.bytes;
    EXPECT_LT(m_.init(path.data()), 0) << c.name;
    EXPECT_NE(LastError().find(c.reason), std::string::npos) << c.name << ": " << LastError();
    // Nothing is loaded: lines are refused, not crashed on.
    char line[] = "a 100\n";
    EXPECT_LT(m_.write(line), 0);
    std::remove(path.c_str());
  }
  // A good database loads after the bad ones.
  EXPECT_GE(m_.init(db_.data()), 0) << LastError();
}

TEST_F(MbrolaApiTest, MalformedLinesAreRefusedAndTheNextTextStillSpeaks) {
  ASSERT_GE(m_.init(db_.data()), 0) << LastError();
  // One line of 10000 pitch points, about 70000 characters. With the line of 1048576 letters
  // below, it tries lengths far beyond ordinary input; messages show just the first 40 characters
  // for that reason.
  std::string points = "a 100";
  for (int i = 0; i < 10000; ++i) points += " 50 120";
  const std::string long_line(1 << 20, 'a');
  const std::vector<std::string> bad = {
      "a 1x0", "a -5",    "a 100 50",       "a 100 150 120", "a 100 50 -3",
      "a nan", "a 1e9",   "abcdefghij 100", "zz 100",        "a",
      points,  long_line, "a 100 50 1e400",
  };
  for (const std::string& line : bad) {
    std::string text = line + "\r\n";
    EXPECT_LT(m_.write(text.data()), 0) << line.substr(0, 40);
    EXPECT_NE(m_.last_error(), 0) << line.substr(0, 40);
    EXPECT_FALSE(LastError().empty());
    // Each bad line starts from a clean state, so an error seen for one cannot be left over from
    // the line before.
    m_.reset();
    EXPECT_EQ(m_.last_error(), 0);
  }
  bool accepted = false;
  std::vector<short> out = Speak({"_ 50", "a 200 50 120", "_ 50"}, &accepted);
  EXPECT_TRUE(accepted);
  // 50 + 200 + 50 = 300 ms, exactly. Nothing of the refused lines may be left in the output.
  EXPECT_EQ(out.size(), 300u * 16);
}

TEST_F(MbrolaApiTest, NoErrorMakesUnknownPhonemesSilence) {
  ASSERT_GE(m_.init(db_.data()), 0) << LastError();
  bool accepted = true;
  // With no-error off, the default here, the line with qq is refused. The same text is accepted
  // below once it is on.
  Speak({"_ 50", "a 100", "qq 200", "a 100", "_ 50"}, &accepted);
  EXPECT_FALSE(accepted);
  m_.set_no_error(1);
  std::vector<short> out = Speak({"_ 50", "a 100", "qq 200", "a 100", "_ 50"}, &accepted);
  EXPECT_TRUE(accepted);
  ASSERT_EQ(out.size(), 500u * 16);
  std::vector<int16_t> x(out.begin(), out.end());
  // The qq lasts from 150 to 350 ms. The window from 170 to 330 ms keeps 20 ms away from both
  // neighbours, so their edges do not count; the next line measures the first a from 60 to 140 ms.
  EXPECT_LT(mbrtest::Rms(x, 170 * 16, 160 * 16), 50);  // the unknown phoneme is silent
  EXPECT_GT(mbrtest::Rms(x, 60 * 16, 80 * 16), 500);
}

TEST_F(MbrolaApiTest, VolumeFrequencyAndSampleTypes) {
  ASSERT_GE(m_.init(db_.data()), 0) << LastError();
  const std::vector<std::string> text = {"_ 20", "a 300 0 120 100 120", "_ 20"};
  std::vector<short> normal = Speak(text);
  m_.set_volume(0.5f);
  EXPECT_FLOAT_EQ(m_.get_volume(), 0.5f);
  std::vector<short> half = Speak(text);
  ASSERT_EQ(half.size(), normal.size());
  std::vector<int16_t> a(normal.begin(), normal.end()), b(half.begin(), half.end());
  // Compares loudness over the whole text, as rounding keeps single samples from being exact
  // halves.
  EXPECT_NEAR(mbrtest::Rms(b, 0, long(b.size())) / mbrtest::Rms(a, 0, long(a.size())), 0.5, 0.01);
  m_.set_volume(1.0f);
  // At 8000/s the same durations take half the samples.
  m_.set_freq(8000);
  EXPECT_EQ(m_.get_freq(), 8000);
  // 20 + 300 + 20 = 340 ms at 8 samples each is 2720, against 5440 at the full rate.
  EXPECT_EQ(Speak(text).size(), 340u * 8);
  m_.set_freq(16000);

  struct Type {
    AudioType type;
    int silence;  // the byte of a zero sample
  };
  for (Type t : {Type{LIN8, 0x80}, Type{ULAW, 0xff}, Type{ALAW, 0xd5}}) {
    m_.reset();
    std::string line = "_ 10\r\n";
    m_.write(line.data());
    m_.flush();
    unsigned char bytes[400];
    // 10 ms at 16000 a second gives 160 samples of one byte, fewer than the 400 asked for; the
    // result is the number delivered. This relies on the rate having been set back above.
    EXPECT_EQ(m_.readtype(bytes, 400, t.type), 160) << t.type;
    EXPECT_EQ(bytes[80], t.silence) << t.type;
  }
}

// A volume ratio that is not a number is refused: the ratio before it stays
// and the error says why; before, every sample became -32768.
TEST_F(MbrolaApiTest, NotANumberVolumeKeepsThePreviousRatio) {
  ASSERT_GE(m_.init(db_.data()), 0) << LastError();
  const std::vector<std::string> text = {"_ 20", "a 300 0 120 100 120", "_ 20"};
  m_.set_volume(0.5f);
  const std::vector<short> half = Speak(text);
  m_.set_volume(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(m_.get_volume(), 0.5f);
  // Read before the next Speak, whose opening reset would clear the error.
  EXPECT_EQ(m_.last_error(), 4);
  EXPECT_NE(LastError().find("volume"), std::string::npos) << LastError();
  const std::vector<short> after = Speak(text);
  EXPECT_EQ(after, half);
  EXPECT_EQ(std::count(after.begin(), after.end(), short(-32768)), 0);
}

TEST_F(MbrolaApiTest, RenamedAndClonedPhonemes) {
  std::string rename = "a A";
  std::string clone = "e EE";
  ASSERT_GE(m_.init_rename(db_.data(), rename.data(), clone.data()), 0) << LastError();
  bool accepted = false;
  // A rename moves the phoneme and a clone adds a name: EE and e both work here, while the plain a
  // is refused in the next text.
  Speak({"_ 20", "A 100", "EE 100", "e 100", "_ 20"}, &accepted);
  EXPECT_TRUE(accepted) << LastError();
  Speak({"_ 20", "a 100", "_ 20"}, &accepted);
  EXPECT_FALSE(accepted);
  std::string bad = "zz Q";
  // The phoneme to rename has to exist in the database, and the reason names the one that does
  // not.
  EXPECT_LT(m_.init_rename(db_.data(), bad.data(), nullptr), 0);
  EXPECT_NE(LastError().find("zz"), std::string::npos);
}

TEST_F(MbrolaApiTest, VersionAndDatabaseInfo) {
  char text[512];
  // Asked before init, so the version needs no database.
  EXPECT_GT(m_.version(text, sizeof text), 0);
  ASSERT_GE(m_.init(db_.data()), 0) << LastError();
  EXPECT_GT(m_.info(text, sizeof text, 0), 0);
  EXPECT_NE(std::string(text).find("br4"), std::string::npos);
  m_.info(text, sizeof text, 2);
  EXPECT_NE(std::string(text).find("6~"), std::string::npos);
  // An index with no text behind it returns 0 and is not an error the caller has to clear first.
  EXPECT_EQ(m_.info(text, sizeof text, 9), 0);
  // A short buffer gets a cut, terminated text.
  char tiny[4];
  // Four bytes hold three characters and the terminator.
  m_.info(tiny, sizeof tiny, 1);
  EXPECT_EQ(std::string(tiny).size(), 3u);
}

}  // namespace
