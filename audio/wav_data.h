// WAVE data as the player reads it: the header and chunk walk over any byte
// source, the sizes of the pieces a file is played in, and the shortening of
// speech by dropping pitch periods.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Reads "RIFF", the format chunk (which must come first and be 16 to 65534
// bytes long) and every chunk up to the first "data" chunk, whose head it
// consumes; tags match in any case. False when the source is not WAVE data
// of that form.
bool ReadWavHeader(const WavSource& source, WavFormat& format, uint32_t& data_size);

// A byte source over memory; `size` may be kUnboundedImage for an image
// trusted to be well formed.
constexpr size_t kUnboundedImage = SIZE_MAX;
struct WavMemory {
  const uint8_t* data;
  size_t size;
  size_t offset;
};
WavSource MemorySource(WavMemory& memory);

// The next piece of `remaining` data bytes: all of them up to 65534, so
// that no last piece is shorter than 257 bytes when the data is longer.
uint32_t NextPieceSize(uint32_t remaining);

// Works in place on one piece of mono sound; 16-bit samples are first
// reduced to 8-bit unsigned ones. Returns the new length in bytes.
uint32_t CutPitchPeriods(uint8_t* samples, uint32_t length, int bits, uint32_t rate);
