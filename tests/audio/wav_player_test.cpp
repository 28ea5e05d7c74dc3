// SPDX-License-Identifier: GPL-3.0-or-later
// The WAV player against SDL's disk driver: what reaches the device, byte
// for byte, for files, images, pieces, the speed settings and a waiting key.
#include "audio/wav_player.h"

#include <gtest/gtest.h>

#include <chrono>

#include "audio/wav_data.h"
#include "console/window.h"
#include "platform/sound.h"
#include "tests/audio/audio_test_util.h"

namespace {

using audiotest::Bytes;
using audiotest::Chunk;
using audiotest::MakeWav;
using audiotest::Ramp8;
using audiotest::WavSpec;

// Each test starts with the disk driver pointed at its own scratch folder and both speed settings
// off. They are set through free functions and outlast a test, so a test may switch one on and
// leave it on.
class WavPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audiotest::UseDiskAudio();
    audiotest::CaptureInto(CapturePath());
    SetRateBoost(false);
    SetPeriodCut(false);
  }
  // Keys are drained because some tests leave one queued, and a waiting key makes the next
  // PlayWavFile play nothing. StopPlayback then ends any sound a failed test left running.
  void TearDown() override {
    while (KeyAvailable()) WaitKey();
    StopPlayback();
  }
  // Nothing in the fixture creates this file. SDL's disk driver creates it when the device opens,
  // so its absence shows that the device was never opened.
  std::string CapturePath() const { return dir / "played.raw"; }
  Bytes Capture() const { return audiotest::ReadFile(CapturePath()); }
  // Without a name, each call uses sound.wav, so the table-driven tests reuse one path from case
  // to case.
  std::string WriteWav(const Bytes& bytes, const std::string& name = "sound.wav") const {
    std::string path = dir / name;
    audiotest::WriteFile(path, bytes);
    return path;
  }
  // PlayWavImage returns while its sound is still playing, so a test must call this before it
  // reads the capture. PlayWavFile needs no such wait.
  void WaitIdle() {
    while (AudioBusy()) WaitMessage();
  }

  audiotest::ScratchDir dir;
};

// What the device got must be `expected`, then silence only (the device
// idles a few periods before it is closed).
void ExpectPlayed(const Bytes& captured, const Bytes& expected, uint8_t silence) {
  const Bytes capture = audiotest::WithoutLeadIn(captured, silence);
  // Guards the iterator arithmetic below, which would run past the end of a short capture. A
  // failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_GE(capture.size(), expected.size());
  Bytes head(capture.begin(), capture.begin() + static_cast<long>(expected.size()));
  EXPECT_EQ(head, expected);
  EXPECT_TRUE(audiotest::SilentFrom(capture, expected.size(), silence));
}

// 8-bit mono pieces end on silence.
Bytes WithSilentLast(Bytes samples) {
  // 128 is the midpoint of unsigned 8-bit sound. The last sample is overwritten, not followed by
  // another, so the length stays the same. `samples` must not be empty.
  samples.back() = 128;
  return samples;
}

struct FileCase {
  const char* name;
  WavSpec spec;
  Bytes samples;
  // What the device should get: for 8-bit mono the samples with the last one silenced, for 16-bit
  // stereo the samples unchanged.
  Bytes expected;
  uint8_t silence;
};

TEST_F(WavPlayerTest, FilesReachTheDeviceAsWritten) {
  const Bytes mono = Ramp8(3000);
  Bytes stereo16;
  // 2000 bytes make 500 stereo frames of four bytes. The first byte is 1, not 0, so the sound can
  // be told from the 16-bit silence before it.
  for (int i = 0; i < 2000; ++i) stereo16.push_back(static_cast<uint8_t>(i * 13 + 1));
  WavSpec lower;
  lower.riff = "riff";
  lower.fmt = "FMT ";
  lower.data = "DaTa";
  WavSpec with_list;
  // An odd length: the next chunk follows at once, with no pad byte.
  with_list.between = Chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'a', 'b', 'c'});
  WavSpec long_format;
  // Two bytes more than the plain 16, so the data chunk is found only if the reader skips by the
  // declared length.
  long_format.format_length = 18;
  WavSpec pcm16;
  pcm16.rate = 22050;
  pcm16.bits = 16;
  pcm16.channels = 2;

  const FileCase cases[] = {
      {"8-bit mono", WavSpec{}, mono, WithSilentLast(mono), 128},
      {"tags in lower and mixed case", lower, mono, WithSilentLast(mono), 128},
      {"LIST chunk before the data", with_list, mono, WithSilentLast(mono), 128},
      {"format chunk of 18 bytes", long_format, mono, WithSilentLast(mono), 128},
      {"16-bit stereo", pcm16, stereo16, stereo16, 0},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string capture = dir / (std::string(c.name) + ".raw");
    // Must come before the play call, and each case needs its own file so that an earlier case's
    // sound can't pass for this one's.
    audiotest::CaptureInto(capture);
    EXPECT_EQ(PlayWavFile(WriteWav(MakeWav(c.spec, c.samples))), 0);
    // The device is already closed when PlayWavFile returns, so the capture can be read at once.
    EXPECT_FALSE(platform::SoundIsOpen());
    ExpectPlayed(audiotest::ReadFile(capture), c.expected, c.silence);
  }
}

TEST_F(WavPlayerTest, LongDataIsPlayedAsPiecesOf65278And322) {
  WavSpec spec;
  spec.rate = 44100;  // the same pieces, in a shorter time
  const Bytes samples = Ramp8(65600);
  Bytes expected = samples;
  // The last sample of each piece is silenced: index 65277 ends the first 65278 bytes, and 65278 +
  // 322 = 65600 puts the second end at 65599.
  expected[65277] = 128;
  expected[65599] = 128;
  EXPECT_EQ(PlayWavFile(WriteWav(MakeWav(spec, samples))), 0);
  ExpectPlayed(Capture(), expected, 128);
}

TEST_F(WavPlayerTest, ShortPieceIsHandedOverAs256Bytes) {
  // The second image follows the first at once, so what lies between them
  // shows the first one's length on the device.
  const Bytes first = Ramp8(100, 1);
  const Bytes second = Ramp8(300, 2);
  const Bytes image1 = MakeWav(WavSpec{}, first);
  const Bytes image2 = MakeWav(WavSpec{}, second);
  PlayWavImage(image1.data(), image1.size());
  PlayWavImage(image2.data());
  WaitIdle();
  Bytes expected = WithSilentLast(first);
  // 100 samples are filled up with 156 bytes of silence. The second sound, 300 bytes long, must
  // therefore start at offset 256. After a lone sound this filling could not be told from the
  // device's idle silence.
  expected.resize(256, 128);
  Bytes tail = WithSilentLast(second);
  expected.insert(expected.end(), tail.begin(), tail.end());
  ExpectPlayed(Capture(), expected, 128);
}

TEST_F(WavPlayerTest, RateBoostOpensTheDeviceAtOneAndAHalfTimesTheRate) {
  const Bytes image = MakeWav(WavSpec{}, Ramp8(2000));
  SetRateBoost(true);
  PlayWavImage(image.data(), image.size());
  uint32_t rate = 0;
  int bits = 0, channels = 0;
  // Asked before WaitIdle, while the device is still open for this sound.
  EXPECT_TRUE(platform::SoundDeviceFormat(rate, bits, channels));
  // 11025 * 3 / 2 is 16537.5, and the fraction is dropped.
  EXPECT_EQ(rate, 16537u);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(channels, 1);
  WaitIdle();
  // The samples themselves are untouched.
  ExpectPlayed(Capture(), WithSilentLast(Ramp8(2000)), 128);
}

// 16-bit mono whose high bytes, XOR 128, are the 8-bit samples given.
Bytes As16Bit(const Bytes& eight) {
  Bytes out;
  for (uint8_t v : eight) {
    out.push_back(0x5A);  // the low byte is dropped
    // XOR 128 turns an unsigned sample into the signed high byte: 128 becomes 0, and 200 becomes
    // 72. The low byte goes first, as WAV data is little-endian.
    out.push_back(v ^ 128);
  }
  return out;
}

using audiotest::PulseTrain;
using audiotest::PulseTrainCut;

TEST_F(WavPlayerTest, PeriodCutPlays16BitMonoAsShortened8Bit) {
  SetPeriodCut(true);
  WavSpec spec;
  spec.bits = 16;
  const Bytes wav = MakeWav(spec, As16Bit(PulseTrain(2000)));  // 4000 bytes
  EXPECT_EQ(PlayWavFile(WriteWav(wav)), 0);
  Bytes expected = PulseTrainCut();
  // 2000 samples shrink to 1058. The check also keeps back() below from running on an empty
  // vector.
  ASSERT_EQ(expected.size(), 1058u);
  expected.back() = 128;
  ExpectPlayed(Capture(), expected, 128);
}

// The limit counts samples, not bytes: these 999 take 1998 bytes in the file. They are still
// turned into 8-bit sound, only not shortened.
TEST_F(WavPlayerTest, PeriodCutLeavesFewerThan1000SamplesWhole) {
  SetPeriodCut(true);
  WavSpec spec;
  spec.bits = 16;
  const Bytes eight = PulseTrain(999);
  EXPECT_EQ(PlayWavFile(WriteWav(MakeWav(spec, As16Bit(eight)))), 0);
  ExpectPlayed(Capture(), WithSilentLast(eight), 128);
}

TEST_F(WavPlayerTest, ImagePlayedTwiceWithPeriodCutIsCutTheSameWay) {
  SetPeriodCut(true);
  WavSpec spec;
  spec.bits = 16;
  const Bytes image = MakeWav(spec, As16Bit(PulseTrain(2000)));
  Bytes expected = PulseTrainCut();
  expected.back() = 128;
  PlayWavImage(image.data(), image.size());
  WaitIdle();
  ExpectPlayed(Capture(), expected, 128);
  std::string second = dir / "second.raw";
  audiotest::CaptureInto(second);
  // The same buffer goes in again, so a cut made in place in the caller's image would show up here
  // as a different second capture.
  PlayWavImage(image.data(), image.size());
  WaitIdle();
  ExpectPlayed(audiotest::ReadFile(second), expected, 128);
}

TEST_F(WavPlayerTest, WaitingKeyPlaysNothingAndStaysQueued) {
  const std::string path = WriteWav(MakeWav(WavSpec{}, Ramp8(5000)));
  ConsoleCharacter('x', 0);
  // A sound skipped for a waiting key counts as success, not as an error.
  EXPECT_EQ(PlayWavFile(path), 0);
  EXPECT_FALSE(std::filesystem::exists(CapturePath()));
  // Stops the test here if the key was lost, since WaitKey would otherwise wait on an empty queue.
  ASSERT_EQ(KeyQueueCount(), 1);
  EXPECT_EQ(WaitKey(), 'x');
}

TEST_F(WavPlayerTest, AudioBusyWithNothingQueuedLeavesTheDeviceClosed) {
  EXPECT_FALSE(AudioBusy());
  EXPECT_FALSE(platform::SoundIsOpen());
  EXPECT_FALSE(std::filesystem::exists(CapturePath()));
}

TEST_F(WavPlayerTest, KeyCutsALongSoundAndStaysQueued) {
  const Bytes samples = Ramp8(11025 * 4);  // four seconds
  const Bytes image = MakeWav(WavSpec{}, samples);
  PlayWavImage(image.data(), image.size());
  EXPECT_TRUE(AudioBusy());
  PauseMs(200);
  ConsoleCharacter('q', 0);
  // AudioBusy is more than a query: finding the key waiting, it ends the sound and closes the
  // device, yet leaves the key for the reader.
  EXPECT_FALSE(AudioBusy());
  EXPECT_FALSE(platform::SoundIsOpen());
  EXPECT_EQ(KeyQueueCount(), 1);
  const Bytes capture = audiotest::WithoutLeadIn(Capture(), 128);
  // What was heard is the start of the sound, then silence.
  size_t heard = 0;
  while (heard < capture.size() && heard < samples.size() && capture[heard] == samples[heard])
    ++heard;
  // The pause is 200 ms, and the wide bounds, 0.1 to 2 seconds of sound, allow for buffering and a
  // slow machine.
  EXPECT_GT(heard, 11025u / 10);
  EXPECT_LT(heard, 11025u * 2);
  EXPECT_TRUE(audiotest::SilentFrom(capture, heard, 128));
}

TEST_F(WavPlayerTest, SoundOfAnotherFormatWaitsForTheFirstToEnd) {
  const Bytes first = Ramp8(3000, 3);
  Bytes second;
  for (int i = 0; i < 1200; ++i) second.push_back(static_cast<uint8_t>(i * 5 + 3));
  WavSpec spec16;
  spec16.bits = 16;
  spec16.rate = 22050;
  const Bytes image1 = MakeWav(WavSpec{}, first);
  const Bytes image2 = MakeWav(spec16, second);
  PlayWavImage(image1.data(), image1.size());
  // The device reads its capture file's name when it opens.
  std::string second_capture = dir / "second.raw";
  audiotest::CaptureInto(second_capture);
  // The device has to be reopened for 16 bits at 22050 Hz, so this sound lands in the second file
  // while the first file must still hold all 3000 samples.
  PlayWavImage(image2.data(), image2.size());
  WaitIdle();
  ExpectPlayed(Capture(), WithSilentLast(first), 128);
  ExpectPlayed(audiotest::ReadFile(second_capture), second, 0);
}

// A device held by another program for the first `busy_opens` tries.
int g_busy_opens = 0;
int g_opens = 0;
// Stands in for the device's open call. A return of 0 with `error` set means failure; later tries
// go to the real device.
uint32_t BusyAtFirst(const void* spec, const char** error) {
  // Counts the successful try too: with three busy opens, tries 1 to 3 fail and the fourth
  // succeeds, giving 4.
  if (++g_opens <= g_busy_opens) {
    *error = "Device or resource busy";
    return 0;
  }
  return platform::SystemSoundDeviceOperations().open_device(spec, error);
}

TEST_F(WavPlayerTest, ABusyDeviceIsTriedAgainAHundredTimesInAll) {
  const Bytes samples = Ramp8(600);
  const std::string path = WriteWav(MakeWav(WavSpec{}, samples));
  platform::SetSoundDeviceOperations({BusyAtFirst});
  struct Case {
    int busy_opens, result, opens;
  };
  const Case cases[] = {
      {3, 0, 4},
      {1000, platform::kSoundAllocated, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.busy_opens);
    const std::string capture = dir / ("busy" + std::to_string(c.busy_opens) + ".raw");
    audiotest::CaptureInto(capture);
    g_busy_opens = c.busy_opens;
    g_opens = 0;
    EXPECT_EQ(PlayWavFile(path), c.result);
    EXPECT_EQ(g_opens, c.opens);
    EXPECT_FALSE(platform::SoundIsOpen());
    if (c.result == 0)
      ExpectPlayed(audiotest::ReadFile(capture), WithSilentLast(samples), 128);
    else
      EXPECT_FALSE(std::filesystem::exists(capture));
  }
  // The replaced operations would otherwise stay in force for later tests.
  platform::SetSoundDeviceOperations(platform::SystemSoundDeviceOperations());
}

struct BadFileCase {
  const char* name;
  Bytes bytes;
  int result;
  size_t played;  // 8-bit samples that reach the device before the failure
};

TEST_F(WavPlayerTest, BadFilesFailWithoutPlayingOrHanging) {
  const Bytes good = MakeWav(WavSpec{}, Ramp8(600));
  // The cuts fall at different depths: 10 is inside the 12-byte RIFF head, 30 inside the format
  // body, and 40 inside the data chunk's head, which spans bytes 36 to 43.
  auto truncated = [&](size_t n) {
    return Bytes(good.begin(), good.begin() + static_cast<long>(n));
  };
  WavSpec junk_first;
  junk_first.fmt = "JUNK";
  WavSpec huge_format;
  huge_format.format_length = 65535;
  WavSpec short_format;
  short_format.format_length = 14;
  Bytes past_end = Chunk("LIST", Bytes(10, 'x'));
  // Bytes 4 to 7 are the chunk's length, here 0xFFFFFFFF for a body of ten bytes.
  past_end[4] = past_end[5] = past_end[6] = past_end[7] = 0xFF;
  WavSpec chunk_past_end;
  chunk_past_end.between = past_end;
  WavSpec four_gb;
  // Only the header claims this length. The first piece of 65278 bytes comes up short at 600 with
  // more still due, so the call fails after playing them.
  four_gb.data_length = 0xFFFFFFF0;
  WavSpec no_channels;
  no_channels.channels = 0;
  WavSpec no_rate;
  no_rate.rate = 0;
  WavSpec no_bits;
  no_bits.bits = 0;
  WavSpec cut_data;
  // 1200 fits in a single piece, which is therefore also the last, so running short at 600 is no
  // failure.
  cut_data.data_length = 1200;

  const BadFileCase cases[] = {
      {"empty file", {}, -1, 0},
      {"ten bytes", truncated(10), -1, 0},
      {"RIFF only", truncated(12), -1, 0},
      {"format cut short", truncated(30), -1, 0},
      {"no data chunk head", truncated(40), -1, 0},
      {"format chunk not first", MakeWav(junk_first, Ramp8(600)), -1, 0},
      {"format longer than 65534", MakeWav(huge_format, Ramp8(600)), -1, 0},
      {"format shorter than 16", MakeWav(short_format, Ramp8(600)), -1, 0},
      {"chunk running past the end", MakeWav(chunk_past_end, Ramp8(600)), -1, 0},
      {"4 GB of data in a small file", MakeWav(four_gb, Ramp8(600)), -1, 600},
      // Only the last piece came up short, so it counts as played.
      {"data cut short", MakeWav(cut_data, Ramp8(600)), 0, 600},
      {"zero channels", MakeWav(no_channels, Ramp8(600)), platform::kSoundBadFormat, 0},
      {"zero rate", MakeWav(no_rate, Ramp8(600)), platform::kSoundBadFormat, 0},
      {"zero bits", MakeWav(no_bits, Ramp8(600)), platform::kSoundBadFormat, 0},
  };
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string capture = dir / (std::string(c.name) + ".raw");
    audiotest::CaptureInto(capture);
    EXPECT_EQ(PlayWavFile(WriteWav(c.bytes)), c.result);
    EXPECT_FALSE(platform::SoundIsOpen());
    if (c.played == 0) {
      EXPECT_FALSE(std::filesystem::exists(capture));
    } else {
      // The silenced sample is the last one actually read, not the last one the header promised.
      Bytes expected = WithSilentLast(Ramp8(c.played));
      ExpectPlayed(audiotest::ReadFile(capture), expected, 128);
    }
  }
  EXPECT_EQ(PlayWavFile(dir / "no such file.wav"), -1);
  // On Linux a directory can be opened for reading and fails only at the read, a different path
  // from the missing file above.
  EXPECT_EQ(PlayWavFile(dir / ""), -1);  // the directory itself
}

TEST_F(WavPlayerTest, ImageThatIsNotWaveDataPlaysNothing) {
  Bytes image = MakeWav(WavSpec{}, Ramp8(600));
  // Spoils the RIFF tag. The test takes no result from PlayWavImage, so the refusal is seen only
  // in the device staying closed.
  image[0] = 'X';
  PlayWavImage(image.data(), image.size());
  EXPECT_FALSE(platform::SoundIsOpen());
  EXPECT_FALSE(AudioBusy());
  EXPECT_FALSE(std::filesystem::exists(CapturePath()));
}

}  // namespace
