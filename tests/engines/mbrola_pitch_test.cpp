// SPDX-License-Identifier: GPL-3.0-or-later
// The MBROLA voice through our own libmbrola.so and br4 database: the
// pitch measured on the sound it makes rises at the end of a question and
// falls at the end of a statement.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engines/mbrola_voice.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 16000;

std::vector<int16_t> Speak(const std::string& text, const fs::path& out) {
  const std::string data = std::string(FOLIANTE_DATA_DIR) + "/mbrola/portug.";
  SetVoiceOutputFile(out.string());
  EXPECT_TRUE(VoiceOpen(MBROLA_DATABASE, data + "nrl", data + "exc", data + "abr", data + "pro",
                        data + "dfn"))
      << LastVoiceError();
  EXPECT_TRUE(VoiceSpeak(text));
  VoiceClose();
  std::ifstream in(out, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> samples;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                           static_cast<uint8_t>(bytes[i + 1]) << 8));
  return samples;
}

// Pitch of 30 ms frames every 10 ms by autocorrelation, 0 where the frame
// is quiet or not periodic.
std::vector<double> PitchTrack(const std::vector<int16_t>& s) {
  const int frame = kRate * 30 / 1000, hop = kRate / 100;
  std::vector<double> track;
  for (size_t start = 0; start + frame < s.size(); start += hop) {
    double energy = 0;
    for (int i = 0; i < frame; ++i) energy += double(s[start + i]) * s[start + i];
    if (energy / frame < 2e5) {
      track.push_back(0);
      continue;
    }
    double best = 0;
    int best_lag = 0;
    for (int lag = kRate / 400; lag <= kRate / 70; ++lag) {
      double c = 0;
      for (int i = 0; i + lag < frame; ++i) c += double(s[start + i]) * s[start + i + lag];
      if (c > best) best = c, best_lag = lag;
    }
    track.push_back(best > 0.3 * energy && best_lag ? double(kRate) / best_lag : 0);
  }
  return track;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The median pitch of the last `count` voiced frames and of all of them.
std::pair<double, double> EndAndWhole(const std::vector<double>& track, size_t count) {
  std::vector<double> voiced;
  for (double f : track)
    if (f > 0) voiced.push_back(f);
  if (voiced.size() < count * 2) return {0, 0};
  return {Median(std::vector<double>(voiced.end() - static_cast<long>(count), voiced.end())),
          Median(voiced)};
}

TEST(MbrolaPitch, QuestionRisesStatementFalls) {
  if (!fs::exists(MBROLA_DATABASE)) GTEST_SKIP() << "no br4 database in this build";
  ASSERT_NE(dlopen(MBROLA_LIBRARY, RTLD_NOW), nullptr) << dlerror();
  const fs::path dir = fs::temp_directory_path() / ("tom_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const char* sentences[] = {"Voc\xEA vem hoje", "A casa nova fica perto do mar",
                             "O senhor quer um caf\xE9"};
  for (const char* sentence : sentences) {
    const auto question = PitchTrack(Speak(std::string(sentence) + "?", dir / "q.wav"));
    const auto statement = PitchTrack(Speak(std::string(sentence) + ".", dir / "s.wav"));
    const auto [q_end, q_whole] = EndAndWhole(question, 8);
    const auto [s_end, s_whole] = EndAndWhole(statement, 8);
    ASSERT_GT(q_whole, 0) << sentence;
    ASSERT_GT(s_whole, 0) << sentence;
    EXPECT_GT(q_end, q_whole * 1.15)
        << sentence << ": question " << q_end << " Hz at its end, " << q_whole << " Hz over all";
    EXPECT_LT(s_end, s_whole * 0.85)
        << sentence << ": statement " << s_end << " Hz at its end, " << s_whole << " Hz over all";
    EXPECT_GT(q_end, s_end * 1.4) << sentence;
  }
  fs::remove_all(dir);
}

// A question that opens with a question word falls at its end as a
// statement does; the same words as a question to be answered yes or no rise.
TEST(MbrolaPitch, QuestionWordQuestionsFall) {
  if (!fs::exists(MBROLA_DATABASE)) GTEST_SKIP() << "no br4 database in this build";
  ASSERT_NE(dlopen(MBROLA_LIBRARY, RTLD_NOW), nullptr) << dlerror();
  const fs::path dir = fs::temp_directory_path() / ("tom_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::pair<const char*, const char*> sentences[] = {
      {"Onde fica a casa nova?", "Fica perto a casa nova?"},
      {"Quando o senhor quer um caf\xE9?", "Hoje o senhor quer um caf\xE9?"},
  };
  for (const auto& [wh, yes_no] : sentences) {
    const auto [w_end, w_whole] = EndAndWhole(PitchTrack(Speak(wh, dir / "w.wav")), 8);
    const auto [y_end, y_whole] = EndAndWhole(PitchTrack(Speak(yes_no, dir / "y.wav")), 8);
    ASSERT_GT(w_whole, 0) << wh;
    ASSERT_GT(y_whole, 0) << yes_no;
    EXPECT_LT(w_end, w_whole * 0.85) << wh << ": " << w_end << " Hz at its end, " << w_whole;
    EXPECT_GT(y_end, y_whole * 1.15) << yes_no << ": " << y_end << " Hz at its end, " << y_whole;
  }
  fs::remove_all(dir);
}

// A last word without a stressed phoneme (é, não) carries the rise and the
// fall all the same. These sentences are too short for the median of the
// whole to stand for their start, so the end is compared with the start.
TEST(MbrolaPitch, AnUnstressedLastWordRisesOrFalls) {
  if (!fs::exists(MBROLA_DATABASE)) GTEST_SKIP() << "no br4 database in this build";
  ASSERT_NE(dlopen(MBROLA_LIBRARY, RTLD_NOW), nullptr) << dlerror();
  const fs::path dir = fs::temp_directory_path() / ("tom_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  constexpr size_t kFrames = 5;
  const auto start_and_end = [](const std::vector<double>& track) {
    std::vector<double> voiced;
    for (double f : track)
      if (f > 0) voiced.push_back(f);
    if (voiced.size() < kFrames * 2) return std::pair<double, double>{0, 0};
    return std::pair{Median({voiced.begin(), voiced.begin() + kFrames}),
                     Median({voiced.end() - kFrames, voiced.end()})};
  };
  for (const char* sentence : {"Ele \xE9", "Voc\xEA vem ou n\xE3o"}) {
    const auto [q_start, q_end] =
        start_and_end(PitchTrack(Speak(std::string(sentence) + "?", dir / "q.wav")));
    const auto [s_start, s_end] =
        start_and_end(PitchTrack(Speak(std::string(sentence) + ".", dir / "s.wav")));
    ASSERT_GT(q_start, 0) << sentence;
    ASSERT_GT(s_start, 0) << sentence;
    EXPECT_GT(q_end, q_start * 1.1) << sentence << ": question " << q_start << " to " << q_end;
    EXPECT_LT(s_end, s_start * 0.9) << sentence << ": statement " << s_start << " to " << s_end;
    EXPECT_GT(q_end, s_end * 1.25) << sentence;
  }
  fs::remove_all(dir);
}

}  // namespace
