// SPDX-License-Identifier: GPL-3.0-or-later
// WAVE data: the header walk shared by files and memory images, the header
// of images built in memory, piece sizes, and pitch-period shortening.
#include "audio/wav_data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Assembling the value byte by byte works at any alignment and on any host byte order; the casts
// come before the shifts so that a top byte of 128 or more never reaches the sign bit of an int.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Only the data's letters are folded to lower case, so `tag` itself must be given in lower case.
bool TagIs(const uint8_t* p, const char* tag) {
  for (int i = 0; i < 4; ++i) {
    uint8_t c = p[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
    if (c != static_cast<uint8_t>(tag[i])) return false;
  }
  return true;
}

bool ReadAll(const WavSource& source, uint8_t* into, size_t count) {
  return source.read(source.context, into, count) == count;
}

size_t MemoryRead(void* context, uint8_t* into, size_t count) {
  auto* m = static_cast<WavMemory*>(context);
  // This relies on offset never passing size; otherwise the unsigned subtraction would wrap and
  // the copy would run past the image.
  size_t n = std::min(count, m->size - m->offset);
  if (n == 0) return 0;
  std::memcpy(into, m->data + m->offset, n);
  m->offset += n;
  return n;
}

size_t FileRead(void* context, uint8_t* into, size_t count) {
  auto* f = static_cast<WavFile*>(context);
  size_t n = std::fread(into, 1, count, f->file);
  f->position += n;
  return n;
}

bool FileSkip(void* context, uint64_t count) {
  auto* f = static_cast<WavFile*>(context);
  // Seeking past the end of a file succeeds, so the bytes are checked against the measured size
  // first. Testing the position beforehand keeps the subtraction from wrapping.
  if (f->position > f->size || count > f->size - f->position) return false;
  if (fseeko(f->file, static_cast<off_t>(f->position + count), SEEK_SET) != 0) return false;
  f->position += count;
  return true;
}

bool MemorySkip(void* context, uint64_t count) {
  auto* m = static_cast<WavMemory*>(context);
  if (count > m->size - m->offset) {
    // A failed skip uses up the memory source, whereas a failed FileSkip leaves its position where
    // it was.
    m->offset = m->size;
    return false;
  }
  m->offset += static_cast<size_t>(count);
  return true;
}

// Position of the largest sample in first..last, the first of equal ones;
// -1 when none is above 0.
int LargestSample(const uint8_t* samples, int first, int last) {
  int position = -1;
  uint8_t largest = 0;
  for (int i = first; i <= last; ++i) {
    if (samples[i] > largest) {
      largest = samples[i];
      position = i;
    }
  }
  return position;
}

}  // namespace

bool ReadWavHeader(const WavSource& source, WavFormat& format, uint32_t& data_size,
                   WavChunkPad pad) {
  // Widening to 64 bits before adding the pad byte keeps a length of 0xFFFFFFFF from wrapping to
  // 0.
  auto body = [pad](uint32_t length) -> uint64_t {
    return pad == WavChunkPad::kOddPadded ? uint64_t{length} + (length & 1) : length;
  };
  uint8_t head[12];
  if (!ReadAll(source, head, 12) || !TagIs(head, "riff")) return false;
  if (!ReadAll(source, head, 8) || !TagIs(head, "fmt ")) return false;
  uint32_t format_length = Le32(head + 4);
  // Fewer than 16 bytes would leave the rate or the bits unwritten.
  if (format_length > kWavPieceMax || format_length < 16) return false;
  uint8_t fields[16];
  // Sixteen bytes of the chunk are already read, so an 18-byte format chunk skips 2 more; the
  // length check above keeps this subtraction from going below zero.
  if (!ReadAll(source, fields, 16) || !source.skip(source.context, body(format_length) - 16))
    return false;
  format.channels = Le16(fields + 2);
  format.rate = Le32(fields + 4);
  format.bits = Le16(fields + 14);
  for (;;) {
    if (!ReadAll(source, head, 8)) return false;
    if (TagIs(head, "data")) {
      // This is the size the header claims, not checked against the source, so callers must limit
      // it to the bytes present.
      data_size = Le32(head + 4);
      return true;
    }
    if (!source.skip(source.context, body(Le32(head + 4)))) return false;
  }
}

WavSource MemorySource(WavMemory& memory) {
  // The source keeps a pointer to `memory`, which must outlive it; after a successful header walk,
  // memory.offset is where the samples start.
  return {&memory, MemoryRead, MemorySkip};
}

WavFile WavFileAt(std::FILE* file) {
  WavFile reader{file, 0, 0};
  if (fseeko(file, 0, SEEK_END) == 0) reader.size = static_cast<uint64_t>(ftello(file));
  fseeko(file, 0, SEEK_SET);
  return reader;
}

WavSource FileSource(WavFile& file) {
  return {&file, FileRead, FileSkip};
}

void MakeWavHeader(uint8_t* image, uint32_t data_length, uint32_t sample_rate, int channels,
                   int bits) {
  // Bytes per frame: 16-bit stereo gives 2 * 2 = 4, and at 44100 frames a second 176400 bytes a
  // second.
  const uint32_t block = static_cast<uint32_t>(channels) * static_cast<uint32_t>(bits / 8);
  std::copy_n("RIFF", 4, image);
  // The RIFF size leaves out its own 8-byte head, hence 44 - 8 = 36; a data length of
  // kWavDataLimit brings the sum to exactly 0xFFFFFFFF.
  PutLe32(image + 4, data_length + 36);
  std::copy_n("WAVEfmt ", 8, image + 8);
  PutLe32(image + 16, 16);
  PutLe16(image + 20, 1);  // PCM
  PutLe16(image + 22, static_cast<uint32_t>(channels));
  PutLe32(image + 24, sample_rate);
  PutLe32(image + 28, sample_rate * block);
  PutLe16(image + 32, block);
  PutLe16(image + 34, static_cast<uint32_t>(bits));
  std::copy_n("data", 4, image + 36);
  PutLe32(image + 40, data_length);
}

bool WavStreamBegin(WavStream& stream, std::FILE* file, const WavFormat& format) {
  stream.file = file;
  stream.format = format;
  stream.data_bytes = 0;
  // `limit` is left alone here, so a caller's own limit set beforehand stays in force.
  stream.full = stream.failed = false;
  uint8_t header[kWavHeaderSize];
  MakeWavHeader(header, static_cast<uint32_t>(kWavDataLimit), format.rate, format.channels,
                format.bits);
  stream.failed = std::fwrite(header, 1, sizeof header, file) != sizeof header;
  return !stream.failed;
}

void WavStreamWrite(WavStream& stream, const uint8_t* data, size_t length) {
  if (stream.full || stream.failed || !stream.file) return;
  const uint64_t frame = static_cast<uint64_t>(stream.format.channels) * (stream.format.bits / 8);
  uint64_t room = stream.limit - stream.data_bytes;
  // With 6 bytes of room and 4-byte frames, only 4 may be written. The test also avoids dividing
  // by zero when the format has fewer than 8 bits.
  if (frame > 1) room -= room % frame;
  if (length > room) {
    length = static_cast<size_t>(room);
    stream.full = true;
  }
  if (length == 0) return;
  if (std::fwrite(data, 1, length, stream.file) != length) stream.failed = true;
  stream.data_bytes += length;
}

bool WavStreamEnd(WavStream& stream) {
  if (!stream.file) return false;
  // Flushing first brings out errors in data still buffered, apart from the seek, whose failure
  // alone does not make the result false.
  bool ok = !stream.failed && std::fflush(stream.file) == 0;
  if (ok && std::fseek(stream.file, 0, SEEK_SET) == 0) {
    uint8_t header[kWavHeaderSize];
    MakeWavHeader(header, static_cast<uint32_t>(stream.data_bytes), stream.format.rate,
                  stream.format.channels, stream.format.bits);
    ok = std::fwrite(header, 1, sizeof header, stream.file) == sizeof header;
  }
  // fclose stands left of && so that the file is closed even after an earlier failure.
  ok = std::fclose(stream.file) == 0 && ok;
  stream.file = nullptr;
  return ok;
}

uint32_t NextPieceSize(uint32_t remaining) {
  if (remaining <= kWavPieceMax) return remaining;
  // For 65535 bytes a full piece would leave a single byte; taking 65278 leaves 257 instead.
  if (remaining <= kWavPieceMax + 256 - 1) return kWavPieceMax - 256;
  return kWavPieceMax;
}

uint32_t CutPitchPeriods(uint8_t* samples, uint32_t length, int bits, uint32_t rate) {
  if (bits == 16) {
    // The high byte of each little-endian sample is kept, and flipping its top bit turns signed
    // into unsigned: silence 0 becomes 128. Reading runs ahead of writing, so working in place is
    // sound.
    for (uint32_t i = 0; i < length / 2; ++i) samples[i] = samples[2 * i + 1] ^ 128;
    length /= 2;
  }
  if (length < 1000) return length;
  const int n = static_cast<int>(length);
  const int s = rate == 11025 ? 200 : 800;
  const int g = rate == 11025 ? 80 : 320;
  const int w_size = rate == 11025 ? 50 : 200;
  // Between two peaks lies one pitch period; of every two periods the first
  // is dropped. A window with no sample above 0 holds no peak: the cutting
  // ends there rather than go back over what it has already kept.
  int p = LargestSample(samples, s, std::min(s + g + w_size, n - 1));
  if (p < 0) p = 0;
  // `w` is the write position and `p` the peak last read up to; everything before the first peak
  // stays as it is.
  int w = p;
  // `b` can lie at most 2 * (g + w_size) past `p`, 260 samples at 11025, so this bound keeps both
  // searches inside the piece.
  while (p < n - 2 * (g + w_size)) {
    int a = LargestSample(samples, p + g, p + g + w_size);
    if (a < 0) break;
    int b = LargestSample(samples, a + g, a + g + w_size);
    if (b < 0) break;
    const int kept = b - a + 1;
    // With w = p = 200, a = 300 and b = 400, the 101 samples 300..400 move down to 200, then w =
    // 301 and p = 400. The ranges may overlap, hence memmove.
    std::memmove(samples + w, samples + a, static_cast<size_t>(kept));
    w += kept;
    p = b;
  }
  // Carry on to the next quiet sample so the cut does not end in a click.
  while (p < n && std::abs(samples[w] - 128) > 20) samples[w++] = samples[p++];
  return static_cast<uint32_t>(w);
}
