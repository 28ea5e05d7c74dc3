// SPDX-License-Identifier: GPL-3.0-or-later
// WAVE data, the one reader and writer of the program: the header and chunk
// walk over any byte source (memory or file), the canonical header of
// in-memory images, the sizes of the pieces a file is played in, and the
// shortening of speech by dropping pitch periods.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Largest piece handed to the device at once, and the size of each buffer.
constexpr uint32_t kWavPieceMax = 65534;

struct WavFormat {
  uint32_t rate = 0;
  int bits = 0;
  int channels = 0;
};

// Where the header walk gets its bytes. `read` returns how many of `count`
// bytes it stored; `skip` passes over `count` bytes and says whether all of
// them were there.
struct WavSource {
  void* context;
  size_t (*read)(void* context, uint8_t* into, size_t count);
  bool (*skip)(void* context, uint64_t count);
};

// How a chunk of odd length is passed over: the player takes it as it
// stands; the synthesiser's recorded units follow RIFF and skip a pad byte.
enum class WavChunkPad { kNone, kOddPadded };

// Reads "RIFF", the format chunk (which must come first and be 16 to 65534
// bytes long) and every chunk up to the first "data" chunk, whose head it
// consumes; tags match in any case. False when the source is not WAVE data
// of that form.
bool ReadWavHeader(const WavSource& source, WavFormat& format, uint32_t& data_size,
                   WavChunkPad pad = WavChunkPad::kNone);

// A byte source over memory; `size` may be kUnboundedImage for an image
// trusted to be well formed.
constexpr size_t kUnboundedImage = SIZE_MAX;
struct WavMemory {
  const uint8_t* data;
  size_t size;
  size_t offset;
};
WavSource MemorySource(WavMemory& memory);

// A byte source over an open file; skips seek, after checking that the
// bytes passed over are really there. WavFileAt measures the file and
// rewinds it.
struct WavFile {
  std::FILE* file;
  uint64_t size;
  uint64_t position;
};
WavFile WavFileAt(std::FILE* file);
WavSource FileSource(WavFile& file);

// The canonical 44-byte header of an in-memory PCM image.
constexpr size_t kWavHeaderSize = 44;
void MakeWavHeader(uint8_t* image, uint32_t data_length, uint32_t sample_rate, int channels,
                   int bits);

// A WAVE file written as its sound comes, so that no length of sound is
// held in memory. The header goes first with the largest sizes and is set
// right when the stream is closed (a pipe, which cannot be rewound, keeps
// the largest sizes, which readers take as "to the end"). The data stops at
// `limit` bytes, cut at a whole frame: a WAVE header cannot count more than
// kWavDataLimit.
constexpr uint64_t kWavDataLimit = 0xFFFFFFFFull - 36;
struct WavStream {
  std::FILE* file = nullptr;
  WavFormat format;
  uint64_t limit = kWavDataLimit;
  uint64_t data_bytes = 0;
  bool full = false;    // the limit was reached; later sound is dropped
  bool failed = false;  // a write failed
};
// Starts the stream on an open file; false when the header cannot be written.
bool WavStreamBegin(WavStream& stream, std::FILE* file, const WavFormat& format);
// Appends samples in the stream's format, as far as the limit allows.
void WavStreamWrite(WavStream& stream, const uint8_t* data, size_t length);
// Sets the header's sizes and closes the file; false when anything failed.
bool WavStreamEnd(WavStream& stream);

// The next piece of `remaining` data bytes: all of them up to 65534, so
// that no last piece is shorter than 257 bytes when the data is longer.
uint32_t NextPieceSize(uint32_t remaining);

// Works in place on one piece of mono sound; 16-bit samples are first
// reduced to 8-bit unsigned ones. Returns the new length in bytes.
uint32_t CutPitchPeriods(uint8_t* samples, uint32_t length, int bits, uint32_t rate);
