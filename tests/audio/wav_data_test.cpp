// SPDX-License-Identifier: GPL-3.0-or-later
// The WAVE header walk and the header of images built in memory, the piece
// sizes and the pitch-period cut, without a device.
#include "audio/wav_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tests/audio/audio_test_util.h"

namespace {

using audiotest::Bytes;
using audiotest::MakeWav;
using audiotest::WavSpec;

struct Parsed {
  bool ok;
  WavFormat format;
  uint32_t data_size;
  size_t data_offset;
};

Parsed Parse(const Bytes& bytes, WavChunkPad pad = WavChunkPad::kNone) {
  WavMemory memory{bytes.data(), bytes.size(), 0};
  Parsed p{};
  p.ok = ReadWavHeader(MemorySource(memory), p.format, p.data_size, pad);
  p.data_offset = memory.offset;
  return p;
}

TEST(ReadWavHeader, FindsFormatAndDataPastOtherChunks) {
  WavSpec spec;
  spec.rate = 22050;
  spec.bits = 16;
  spec.channels = 2;
  spec.format_length = 20;
  spec.between = audiotest::Chunk("LIST", Bytes(5, 'x'));
  const Bytes more = audiotest::Chunk("fact", Bytes(4, 0));
  spec.between.insert(spec.between.end(), more.begin(), more.end());
  const Bytes wav = MakeWav(spec, Bytes(40, 1));
  const Parsed p = Parse(wav);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.format.rate, 22050u);
  EXPECT_EQ(p.format.bits, 16);
  EXPECT_EQ(p.format.channels, 2);
  EXPECT_EQ(p.data_size, 40u);
  EXPECT_EQ(p.data_offset, 12u + 8 + 20 + 13 + 12 + 8);
}

TEST(ReadWavHeader, EveryTruncatedHeaderIsRefused) {
  const Bytes wav = MakeWav(WavSpec{}, Bytes(10, 1));
  for (size_t n = 0; n < 44; ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(Parse(Bytes(wav.begin(), wav.begin() + static_cast<long>(n))).ok);
  }
  EXPECT_TRUE(Parse(Bytes(wav.begin(), wav.begin() + 44)).ok);
}

TEST(ReadWavHeader, RefusesWhatIsNotThisFormOfWave) {
  WavSpec riff_other;
  riff_other.riff = "RIFX";
  WavSpec data_first;
  data_first.fmt = "data";
  WavSpec long_format;
  long_format.format_length = 65536;
  WavSpec short_format;
  short_format.format_length = 15;
  WavSpec odd_fmt_tag;
  odd_fmt_tag.fmt = "fmt_";
  for (const WavSpec& spec : {riff_other, data_first, long_format, short_format, odd_fmt_tag})
    EXPECT_FALSE(Parse(MakeWav(spec, Bytes(10, 1))).ok) << spec.riff << " " << spec.fmt;
  WavSpec longest;
  longest.format_length = 65534;
  EXPECT_TRUE(Parse(MakeWav(longest, Bytes(10, 1))).ok);
}

TEST(ReadWavHeader, OddChunksArePaddedOnlyWhenAskedFor) {
  // A 3-byte LIST body and its pad byte, then the data chunk.
  WavSpec spec;
  spec.between = audiotest::Chunk("LIST", Bytes{'a', 'b', 'c', 0});
  spec.between[4] = 3;
  const Bytes wav = MakeWav(spec, Bytes(6, 0x30));
  const Parsed padded = Parse(wav, WavChunkPad::kOddPadded);
  ASSERT_TRUE(padded.ok);
  EXPECT_EQ(padded.data_size, 6u);
  EXPECT_EQ(padded.data_offset, wav.size() - 6);
  // Taken as it stands, the pad byte begins a chunk head that is not "data".
  EXPECT_FALSE(Parse(wav).ok);

  // An odd format chunk is padded the same way.
  WavSpec odd_format;
  odd_format.format_length = 17;
  Bytes with_pad = MakeWav(odd_format, Bytes(4, 1));
  with_pad.insert(with_pad.begin() + 12 + 8 + 17, 0);
  const Parsed format_padded = Parse(with_pad, WavChunkPad::kOddPadded);
  ASSERT_TRUE(format_padded.ok);
  EXPECT_EQ(format_padded.data_size, 4u);
}

TEST(MakeWavHeader, WritesTheCanonicalHeader) {
  uint8_t image[44];
  std::memset(image, 0xEE, sizeof image);
  MakeWavHeader(image, 256, 11025, 1, 8);
  const uint8_t expected[44] = {'R', 'I', 'F',  'F',  36,  1,   0,    0,    'W', 'A', 'V',
                                'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                1,   0,   0x11, 0x2B, 0,   0,   0x11, 0x2B, 0,   0,   1,
                                0,   8,   0,    'd',  'a', 't', 'a',  0,    1,   0,   0};
  EXPECT_EQ(0, std::memcmp(image, expected, sizeof image));

  // Wider formats get their own byte rate and block size.
  WavSpec spec;
  spec.rate = 22050;
  spec.bits = 16;
  spec.channels = 2;
  const Bytes reference = MakeWav(spec, Bytes(100, 0));
  Bytes written(44 + 100, 0);
  MakeWavHeader(written.data(), 100, 22050, 2, 16);
  EXPECT_EQ(Bytes(written.begin(), written.begin() + 44),
            Bytes(reference.begin(), reference.begin() + 44));
}

TEST(NextPieceSize, LastPieceIsNeverShort) {
  struct Case {
    uint32_t remaining, piece;
  };
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{65534, 65534}, Case{65535, 65278}, Case{65600, 65278},
                 Case{65789, 65278}, Case{65790, 65534}, Case{0xFFFFFFFF, 65534}})
    EXPECT_EQ(NextPieceSize(c.remaining), c.piece) << c.remaining;
  for (uint32_t total = 65535; total < 65534 * 3 + 600; total += 97) {
    uint32_t remaining = total, last = 0;
    while (remaining > 0) remaining -= last = NextPieceSize(remaining);
    EXPECT_GE(last, 257u) << total;
  }
}

Bytes Cut(Bytes samples, int bits, uint32_t rate) {
  uint32_t n = CutPitchPeriods(samples.data(), static_cast<uint32_t>(samples.size()), bits, rate);
  EXPECT_LE(n, samples.size());
  samples.resize(n);
  return samples;
}

TEST(CutPitchPeriods, KeepsEveryOtherPeriod) {
  EXPECT_EQ(Cut(audiotest::PulseTrain(2000), 8, 11025), audiotest::PulseTrainCut());
  // Other rates look for peaks with windows of 800, 320 and 200 samples:
  // periods of 400 from sample 200 give a first peak at 1000, then the
  // copies 1400..1800, 2200..2600, ..., 4600..5000.
  const Bytes in = audiotest::PulseTrain(6000, 400, 200);
  Bytes expected(in.begin(), in.begin() + 1000);
  for (int a = 1400; a <= 4600; a += 800)
    expected.insert(expected.end(), in.begin() + a, in.begin() + a + 401);
  EXPECT_EQ(Cut(in, 8, 16000), expected);
}

TEST(CutPitchPeriods, Reduces16BitToItsHighBytes) {
  Bytes sixteen;
  Bytes expected;
  for (int i = 0; i < 999; ++i) {
    sixteen.push_back(static_cast<uint8_t>(i));
    sixteen.push_back(static_cast<uint8_t>(i * 3));
    expected.push_back(static_cast<uint8_t>((i * 3) ^ 128));
  }
  // 999 samples after the reduction: too few to cut.
  EXPECT_EQ(Cut(sixteen, 16, 11025), expected);
  // An odd byte at the end has no high byte and is dropped.
  sixteen.push_back(7);
  EXPECT_EQ(Cut(sixteen, 16, 11025), expected);
}

TEST(CutPitchPeriods, DegenerateSoundsEndWithinTheSamples) {
  // Silence at 0 has no peak to find; a block shorter than the search
  // windows of other rates must not be read past its end.
  EXPECT_EQ(Cut(Bytes(5000, 0), 8, 11025).size(), 5000u);
  const Bytes short_block = audiotest::PulseTrain(1100, 400, 200);
  // Its peak at 1000 is found, the loop has no room, and the carry-on ends
  // after the peak.
  EXPECT_EQ(Cut(short_block, 8, 22050), Bytes(short_block.begin(), short_block.begin() + 1001));
}

// A stream's header tells the sound's true length, also when the limit cut
// it (at a whole frame, later sound dropped); a stream that cannot be
// rewound keeps the largest sizes.
TEST(WavStream, HeaderCountsWhatWasWrittenUpToTheLimit) {
  struct Case {
    const char* what;
    WavFormat format;
    uint64_t limit;
    size_t pieces;  // of 100 bytes
    uint32_t data;
    bool full;
  } cases[] = {
      {"under the limit", {11025, 8, 1}, kWavDataLimit, 3, 300, false},
      {"cut at the limit", {11025, 8, 1}, 250, 3, 250, true},
      {"cut at a whole frame", {16000, 16, 1}, 251, 3, 250, true},
      {"stereo frames", {22050, 16, 2}, 298, 5, 296, true},
  };
  for (const Case& c : cases) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    WavStream stream;
    stream.limit = c.limit;
    ASSERT_TRUE(WavStreamBegin(stream, f, c.format)) << c.what;
    const Bytes piece(100, 7);
    for (size_t i = 0; i < c.pieces; ++i) WavStreamWrite(stream, piece.data(), piece.size());
    EXPECT_EQ(stream.full, c.full) << c.what;
    // Read back through a second handle on the same file before it closes.
    const int fd = dup(fileno(f));
    ASSERT_TRUE(WavStreamEnd(stream)) << c.what;
    std::FILE* back = fdopen(fd, "rb");
    ASSERT_NE(back, nullptr);
    std::rewind(back);
    Bytes bytes(kWavHeaderSize + c.data + 10);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), back));
    std::fclose(back);
    EXPECT_EQ(bytes.size(), kWavHeaderSize + c.data) << c.what;
    const Parsed p = Parse(bytes);
    ASSERT_TRUE(p.ok) << c.what;
    EXPECT_EQ(p.data_size, c.data) << c.what;
    EXPECT_EQ(p.format.rate, c.format.rate) << c.what;
    EXPECT_EQ(p.format.channels, c.format.channels) << c.what;
  }

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::FILE* out = fdopen(fds[1], "wb");
  WavStream stream;
  ASSERT_TRUE(WavStreamBegin(stream, out, {11025, 8, 1}));
  const Bytes piece(10, 128);
  WavStreamWrite(stream, piece.data(), piece.size());
  EXPECT_TRUE(WavStreamEnd(stream));
  Bytes bytes(100);
  bytes.resize(static_cast<size_t>(read(fds[0], bytes.data(), bytes.size())));
  close(fds[0]);
  const Parsed p = Parse(bytes);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.data_size, static_cast<uint32_t>(kWavDataLimit));
}

}  // namespace
