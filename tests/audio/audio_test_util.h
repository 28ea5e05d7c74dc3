// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the sound tests: WAVE files built byte by byte, and captures
// of what SDL's disk driver was given to play.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace audiotest {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutTag(Bytes& b, const char* tag) {
  b.insert(b.end(), tag, tag + 4);
}

struct WavSpec {
  uint32_t rate = 11025;
  int bits = 8;
  int channels = 1;
  const char* riff = "RIFF";
  const char* fmt = "fmt ";
  const char* data = "data";
  uint32_t format_length = 16;
  Bytes between;             // raw chunks between the format chunk and the data chunk
  int64_t data_length = -1;  // the length written in the data chunk; -1: the real one
};

inline Bytes MakeWav(const WavSpec& s, const Bytes& samples) {
  Bytes b;
  PutTag(b, s.riff);
  Put32(b, 0);
  PutTag(b, "WAVE");
  PutTag(b, s.fmt);
  Put32(b, s.format_length);
  Put16(b, 1);
  Put16(b, static_cast<uint16_t>(s.channels));
  Put32(b, s.rate);
  Put32(b, s.rate * static_cast<uint32_t>(s.bits / 8 * s.channels));
  Put16(b, static_cast<uint16_t>(s.bits / 8 * s.channels));
  Put16(b, static_cast<uint16_t>(s.bits));
  for (uint32_t i = 16; i < s.format_length; ++i) b.push_back(0);
  b.insert(b.end(), s.between.begin(), s.between.end());
  PutTag(b, s.data);
  Put32(b, s.data_length < 0 ? static_cast<uint32_t>(samples.size())
                             : static_cast<uint32_t>(s.data_length));
  b.insert(b.end(), samples.begin(), samples.end());
  uint32_t riff_length = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riff_length >> (8 * i));
  return b;
}

inline Bytes Chunk(const char* tag, const Bytes& body) {
  Bytes b;
  PutTag(b, tag);
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// 8-bit samples that never rest on the silence value, so where a sound
// starts in a capture is plain.
inline Bytes Ramp8(size_t n, uint8_t seed = 0) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) {
    uint8_t v = static_cast<uint8_t>((i * 7 + seed) % 251);
    b[i] = v == 128 ? 129 : v;
  }
  return b;
}

// A pulse train: peaks of 250 every `period` samples from `first_peak`, each
// period marked by its own level near silence, so that what a cut keeps can
// be told apart.
inline Bytes PulseTrain(size_t n, size_t period = 100, size_t first_peak = 50) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) {
    size_t mark = (i + period - first_peak) / period;
    b[i] = i % period == first_peak ? 250 : static_cast<uint8_t>(124 + mark % 9);
  }
  return b;
}

// What PeriodCut keeps of PulseTrain(2000) at 11025 Hz (windows 200, 80,
// 50): everything before the first peak after sample 200 (at 250), then
// every other period, each copy running from one peak to the next
// inclusive: 350..450, 550..650, ..., 1750..1850; there the loop ends, and
// the sample then at position 1058 is near silence.
inline Bytes PulseTrainCut() {
  const Bytes in = PulseTrain(2000);
  Bytes out(in.begin(), in.begin() + 250);
  for (int a = 350; a <= 1750; a += 200)
    out.insert(out.end(), in.begin() + a, in.begin() + a + 101);
  return out;
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A private directory per test, and SDL's disk driver writing into it.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "foliante-audio-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void CaptureInto(const std::string& path) {
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
}

inline void UseDiskAudio() {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("AUDIRA_CONSOLE", "nenhum", 0);
}

// SDL gives the device one period of silence when its thread starts before
// the device is unpaused; that lead-in is not part of what was played.
inline Bytes WithoutLeadIn(const Bytes& capture, uint8_t silence) {
  constexpr size_t kLongestLeadIn = 1024;
  size_t start = 0;
  while (start < capture.size() && start < kLongestLeadIn && capture[start] == silence) ++start;
  if (start == capture.size() || start == kLongestLeadIn) return capture;
  return Bytes(capture.begin() + static_cast<long>(start), capture.end());
}

// True when every byte from `from` on is `silence`.
inline bool SilentFrom(const Bytes& capture, size_t from, uint8_t silence) {
  for (size_t i = from; i < capture.size(); ++i)
    if (capture[i] != silence) return false;
  return true;
}

// What SDL's disk driver writes into a named pipe, with the time each piece
// arrived: the driver reopens its file for every sound, the pipe keeps the
// whole run and its silences (the gaps between pieces).
class FifoCapture {
 public:
  explicit FifoCapture(const std::string& fifo) : fifo_(fifo) {
    mkfifo(fifo_.c_str(), 0600);
    reader_ = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    keep_ = open(fifo_.c_str(), O_WRONLY);
    thread_ = std::thread([this] { Run(); });
  }
  ~FifoCapture() {
    stop_ = true;
    thread_.join();
    close(keep_);
    close(reader_);
    unlink(fifo_.c_str());
  }
  struct Piece {
    double at;  // seconds since the capture began
    Bytes bytes;
  };
  // The pieces after the first `from`, once the device has had time to
  // hand over what it still held.
  std::vector<Piece> Pieces(size_t from = 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<Piece>(pieces_.begin() + static_cast<long>(std::min(from, pieces_.size())),
                              pieces_.end());
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pieces_.size();
  }

 private:
  void Run() {
    uint8_t buffer[65536];
    while (!stop_) {
      const ssize_t n = read(reader_, buffer, sizeof buffer);
      if (n > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        pieces_.push_back({std::chrono::duration<double>(Clock::now() - start_).count(),
                           Bytes(buffer, buffer + n)});
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
  }
  using Clock = std::chrono::steady_clock;
  std::string fifo_;
  int reader_ = -1, keep_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Piece> pieces_;
  Clock::time_point start_ = Clock::now();
};

// The sounds of a capture: runs of pieces less than `gap` seconds apart,
// each with the time it began.
struct Sound {
  double at;
  Bytes samples;
};
inline std::vector<Sound> SoundsOf(const std::vector<FifoCapture::Piece>& pieces,
                                   double gap = 0.06) {
  std::vector<Sound> sounds;
  double last = -1;
  for (const FifoCapture::Piece& p : pieces) {
    if (sounds.empty() || p.at - last > gap) sounds.push_back({p.at, {}});
    sounds.back().samples.insert(sounds.back().samples.end(), p.bytes.begin(), p.bytes.end());
    last = p.at;
  }
  return sounds;
}

// Strength of `frequency` in 8-bit unsigned samples at 11025/s (Goertzel).
inline double Power(const Bytes& s, double frequency) {
  const double w = 2 * M_PI * frequency / 11025, k = 2 * std::cos(w);
  double a = 0, b = 0;
  for (uint8_t v : s) {
    const double c = (v - 128.0) + k * a - b;
    b = a;
    a = c;
  }
  return a * a + b * b - k * a * b;
}

}  // namespace audiotest
