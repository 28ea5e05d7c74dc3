// SPDX-License-Identifier: GPL-3.0-or-later
// Braille chords typed as key-downs and key-ups into the console, the bytes
// they queue, and the mode tones measured from the sound the tone output
// was given.
#include "console/braille.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "console/window.h"
#include "platform/console_backend.h"
#include "tests/audio/audio_test_util.h"

namespace {

using platform::kModAlt;
using platform::kModCtrl;

// The tone output writes the disk driver's file with ".tone" added: that
// is the pipe, opened before the first tone.
audiotest::FifoCapture& ToneCapture() {
  static audiotest::FifoCapture* capture = [] {
    static audiotest::ScratchDir dir;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("AUDIRA_CONSOLE", "nenhum", 1);
    audiotest::CaptureInto(dir / "som");
    return new audiotest::FifoCapture(dir / "som.tone");
  }();
  return *capture;
}
const bool kCaptureStarted = (ToneCapture(), true);

// A script of key-downs and key-ups: "+fd" presses F then D, "-df"
// releases D then F; "_" is the space bar.
void Type(const std::string& script, unsigned mods = 0) {
  bool down = true;
  for (char c : script) {
    if (c == '+' || c == '-') {
      down = c == '+';
      continue;
    }
    const int vk = c == '_' ? platform::kVkSpace : std::toupper(static_cast<unsigned char>(c));
    if (down) {
      ConsoleKeyDown(vk, mods);
      // What the window reports after a key-down that makes a character.
      ConsoleCharacter(static_cast<uint8_t>(c == '_' ? ' ' : c), mods);
    } else {
      ConsoleKeyUp(vk, mods);
    }
  }
}

std::string Queued() {
  std::string out;
  while (KeyAvailable()) out += static_cast<char>(WaitKey());
  return out;
}

class BrailleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Queued();
    SetBrailleMode(0);
  }
  void TearDown() override {
    SetBrailleMode(0);
    Queued();
  }
};

struct Case {
  const char* name;
  int mode;
  const char* keys;
  std::string queued;
};

TEST_F(BrailleTest, ChordsQueueTheirCells) {
  const Case cases[] = {
      {"F alone", 1, "+f-f", "a"},
      {"F and D together", 1, "+fd-fd", "b"},
      {"released in any order", 1, "+fd-df", "b"},
      {"six dots", 1, "+fdsjkl-lkjsdf", "\xE9"},
      {"the character comes at the last release", 1, "+fd-f", ""},
      {"two chords", 1, "+f-f+fdjk-fdjk", "ag"},
      {"space bar alone", 1, "+_-_", " "},
      {"space bar with F is byte 1", 1, "+_f-f_", "\x01"},
      {"space bar with L is a control character", 1, "+_fdsjk-fdsjk_", "\x11"},
      {"space bar chords for Backspace, Tab, Enter and Esc", 1,
       "+_fdk-_fdk+_dj-_dj+_fsj-_fsj+_jl-_jl", "\x08\x09\x0D\x1B"},
      // Byte 0 would make the next key the second byte of a two-byte code.
      {"space bar with the dots of \xE0 queues no byte 0", 1, "+_fdjl-fdjl_+f-f", "a"},
      {"a letter of no dot types nothing", 1, "+a-a", ""},
      {"a letter of no dot inside a chord changes nothing", 1, "+fa-af", "a"},
      {"mode 1 ignores the signs", 1, "+sjkl-sjkl+f-f", "#a"},
      {"number sign then F", 2, "+sjkl-sjkl+f-f", "1"},
      {"number sign then J and an apostrophe", 2, "+sjkl-sjkl+djk-djk+s-s", "0."},
      {"tilde ends the numbers", 2, "+sjkl-sjkl+k-k+f-f", "~a"},
      {"capital sign then F", 2, "+jl-jl+f-f", "A"},
      {"one capital sign, one capital", 2, "+jl-jl+f-f+f-f", "Aa"},
      {"two capital signs, capitals until a reset", 2, "+jl-jl+jl-jl+f-f+fd-fd", "AB"},
      {"a space chord ends the capitals", 2, "+jl-jl+jl-jl+f-f+_-_+f-f", "A a"},
  };
  for (const Case& c : cases) {
    SetBrailleMode(c.mode);
    Type(c.keys);
    EXPECT_EQ(Queued(), c.queued) << c.name;
    SetBrailleMode(0);
  }
}

TEST_F(BrailleTest, OtherKeysTypeAndResetTheSigns) {
  SetBrailleMode(2);
  ConsoleCharacter('7', 0);
  EXPECT_EQ(Queued(), "7") << "digits type as usual";
  ConsoleCharacter('x', 0);
  EXPECT_EQ(Queued(), "") << "letters type only in chords";
  // The number sign, then a key-up of Enter resets it.
  Type("+sjkl-sjkl");
  ConsoleKeyUp(platform::kVkReturn, 0);
  Type("+f-f");
  EXPECT_EQ(Queued(), "a");
  // A key-up with Ctrl held resets the capital sign.
  Type("+jl-jl");
  ConsoleKeyUp('C', kModCtrl);
  Type("+f-f");
  EXPECT_EQ(Queued(), "a");
  // Key-downs with Ctrl held are no dots.
  ConsoleKeyDown('F', kModCtrl);
  EXPECT_EQ(Queued(), "");
}

TEST_F(BrailleTest, OffTypesLettersAsUsual) {
  Type("+f-f");
  EXPECT_EQ(Queued(), "f");
}

// The tones of the mode switches: (frequency, length in ms) of each sound.
std::vector<std::pair<int, int>> TonesOf(const std::vector<audiotest::FifoCapture::Piece>& pieces) {
  std::vector<std::pair<int, int>> tones;
  // The two tones of a switch follow each other at once; they are told
  // apart by their frequencies, 20 ms at a time.
  audiotest::Bytes all;
  for (const auto& sound : audiotest::SoundsOf(pieces))
    all.insert(all.end(), sound.samples.begin(), sound.samples.end());
  const size_t step = 11025 / 50;
  for (size_t at = 0; at + step <= all.size(); at += step) {
    const audiotest::Bytes slice(all.begin() + static_cast<long>(at),
                                 all.begin() + static_cast<long>(at + step));
    bool silent = true;
    for (uint8_t v : slice) silent = silent && v == 128;
    if (silent) continue;
    // The strongest of the frequencies a switch may sound.
    int f = 0;
    double best = 0;
    for (int candidate : {100, 400, 800, 1600})
      if (const double p = audiotest::Power(slice, candidate); p > best) {
        best = p;
        f = candidate;
      }
    if (tones.empty() || std::abs(tones.back().first - f) > 150)
      tones.push_back({f, 20});
    else
      tones.back().second += 20;
  }
  return tones;
}

TEST_F(BrailleTest, CtrlAltF11StepsThroughTheModesWithTheirTones) {
  // Pieces waits for what the device still held: the off tone of a case
  // before must not count here.
  const size_t mark = ToneCapture().Pieces().size();
  const int expected_modes[] = {1, 2, 1};
  for (int mode : expected_modes) {
    ConsoleKeyDown(platform::kVkF12 - 1, kModCtrl | kModAlt);
    EXPECT_EQ(BrailleMode(), mode);
  }
  ConsoleKeyDown(platform::kVkF12, kModCtrl | kModAlt);
  EXPECT_EQ(BrailleMode(), 0);
  const auto tones = TonesOf(ToneCapture().Pieces(mark));
  std::vector<int> frequencies;
  for (const auto& [f, ms] : tones) {
    frequencies.push_back(f);
    // 200 ms each; a loaded machine stretches the pause, never the tone short.
    EXPECT_GE(ms, 160) << f << " Hz";
    EXPECT_LE(ms, 400) << f << " Hz";
  }
  EXPECT_EQ(frequencies, (std::vector<int>{800, 1600, 800, 400, 800, 1600, 100}));
}

std::vector<std::string>& Notices() {
  static std::vector<std::string> notices;
  return notices;
}

// Ctrl+E is the key every window and terminal passes on: off, 1, 2, off,
// each step with its tones and said in words, and the key itself never
// queued.
TEST_F(BrailleTest, CtrlEStepsThroughTheModesAndOff) {
  Notices().clear();
  SetConsoleNoticeHandler([](const std::string& text) { Notices().push_back(text); });
  const size_t mark = ToneCapture().Pieces().size();
  std::vector<int> modes;
  for (int i = 0; i < 3; ++i) {
    ConsoleCharacter(CtrlKey('E'), kModCtrl);
    modes.push_back(BrailleMode());
    // A notice is said when the program next waits for a key.
    const uint8_t probe = '1';
    QueueKeyBytes(&probe, 1);
    EXPECT_EQ(WaitKey(), '1') << "Ctrl+E is not queued";
  }
  SetConsoleNoticeHandler(nullptr);
  EXPECT_EQ(modes, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(Notices(),
            (std::vector<std::string>{"Entrada Braille, modo 1", "Entrada Braille, modo 2",
                                      "Entrada Braille desligada"}));
  std::vector<int> frequencies;
  for (const auto& [f, ms] : TonesOf(ToneCapture().Pieces(mark))) frequencies.push_back(f);
  EXPECT_EQ(frequencies, (std::vector<int>{800, 1600, 800, 400, 100}));
}

TEST_F(BrailleTest, SwitchingOffWhenOffIsSilent) {
  const size_t mark = ToneCapture().Pieces().size();
  ConsoleKeyDown(platform::kVkF12, kModCtrl | kModAlt);
  EXPECT_TRUE(ToneCapture().Pieces(mark).empty());
  EXPECT_TRUE(SetBrailleMode(3));
  EXPECT_EQ(BrailleMode(), 1) << "a mode above 2 is mode 1";
}

}  // namespace
