// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the WAVE header walk and what follows it in the player:
// the pieces of the data and the pitch-period cut of each piece.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "audio/wav_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WavMemory memory{data, size, 0};
  WavFormat format;
  uint32_t data_size = 0;
  if (!ReadWavHeader(MemorySource(memory), format, data_size)) return 0;
  if (memory.offset > size) std::abort();
  static uint8_t piece[kWavPieceMax];
  const uint8_t* next = data + memory.offset;
  size_t available = size - memory.offset;
  uint32_t remaining = data_size;
  while (remaining > 0 && available > 0) {
    uint32_t wanted = NextPieceSize(remaining);
    if (wanted == 0 || wanted > kWavPieceMax) std::abort();
    remaining -= wanted;
    uint32_t got = static_cast<uint32_t>(wanted < available ? wanted : available);
    std::memcpy(piece, next, got);
    if (CutPitchPeriods(piece, got, format.bits, format.rate) > got) std::abort();
    next += got;
    available -= got;
  }
  return 0;
}
