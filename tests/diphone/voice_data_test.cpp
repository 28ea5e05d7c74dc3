// SPDX-License-Identifier: GPL-3.0-or-later
// The generated voice data in the build tree's data folder: every recorded
// file the speech service asks for, and speech assembled from the diphone
// database for sentences and for the messages of the catalogue.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/messages.h"
#include "diphone/synth.h"
#include "diphone/translate.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "ptfront/number_words.h"
#include "tools/syllables.h"

namespace {

// Checks generated voice data by measuring it rather than comparing it with stored audio. One test
// reads the recorded files directly from the data folder; the fixture instead sets up a private
// configuration, starts the synthesiser and sends it translated text. Both routes end in the same
// measures: the share of frames with sound and the milliseconds per syllable. Synthesised speech
// comes back through callbacks into globals, which are reset before each utterance. Without the
// diphone index the tests skip.
const std::string kData = FOLIANTE_DATA_DIR "/som";

// The share of 10 ms frames that carry sound: an RMS of more than 1.5 steps
// around 128, well above what 8-bit quantisation leaves in silence.
double SoundShare(const std::vector<uint8_t>& s) {
  // 110 samples at 11025 Hz last 9.98 ms. A shorter remainder at the end is not counted, so fewer
  // than 110 samples give a share of 0.
  constexpr size_t kFrame = 110;
  size_t frames = 0, loud = 0;
  for (size_t i = 0; i + kFrame <= s.size(); i += kFrame, ++frames) {
    double e = 0;
    for (size_t k = 0; k < kFrame; ++k) e += (s[i + k] - 128.0) * (s[i + k] - 128.0);
    // Comparing mean squares saves the square root: a frame held at 129 has a mean of 1 and is
    // quiet, one held at 130 has 4 and is loud.
    loud += e / kFrame > 1.5 * 1.5;
  }
  return frames ? double(loud) / frames : 0;
}

bool HaveData() {
  return access((kData + "/difones/PTBR.IND").c_str(), R_OK) == 0;
}

// The samples of a canonical 11025 Hz 8-bit mono WAVE file; empty when the
// file is not one.
std::vector<uint8_t> ReadWave(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // The size test must come first, since it keeps the header reads here and below within the
  // buffer.
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVEfmt ", 8) != 0 || std::memcmp(&bytes[36], "data", 4) != 0)
    return {};
  // Reads n bytes as a little-endian number, highest byte first: 11 2B 00 00 in hex becomes
  // 0x2B11, which is 11025.
  auto le = [&bytes](int at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | bytes[at + i];
    return v;
  };
  // The data length must cover everything after the 44-byte header, so a truncated file or one
  // with a trailing chunk is refused.
  if (le(20, 2) != 1 || le(22, 2) != 1 || le(24, 4) != 11025 || le(34, 2) != 8 ||
      le(40, 4) != bytes.size() - 44)
    return {};
  return {bytes.begin() + 44, bytes.end()};
}

struct Recorded {
  std::string file;
  std::string words;  // what it says, for the length check; empty for tones
};

// Besides the number, date and time words of the table.
const Recorded kRecorded[] = {
    {"_MENOS", "menos"},
    {"_DEL", "apagado"},
    {"_FALACI", "fala das teclas ligada"},
    {"_FALDLG", "fala das teclas desligada"},
    {"_VELOC", "velocidade"},
    {"_APFCPO", "apagado até o fim do campo"},
    {"_APICPO", "apagado até o início do campo"},
    {"_CPOAPA", "campo apagado"},
    {"_32", "espaço"},
    {"_44", "vírgula"},
    {"_46", "ponto"},
    {"_48", "zero"},
    {"_65", "a"},
    {"_90", "zê"},
    {"_97", "a"},
    {"_122", "zê"},
    {"_231", "cê cedilha"},
    {"_FON65", "a de alfa"},
    {"_FON122", "z de zulu"},
    {"dtmf_0", ""},
    {"dtmf_5", ""},
    {"dtmf_X", ""},
    {"dtmf_#", ""},
};

TEST(VoiceData, EveryRecordingIsSoundOfPlausibleLength) {
  if (!HaveData()) GTEST_SKIP() << "voice data not generated in " << kData;
  std::vector<Recorded> all(std::begin(kRecorded), std::end(kRecorded));
  ptfront::ForEachNumberWord([&all](const ptfront::NumberWord& w) {
    all.push_back({ptfront::RecordingName(w.name), w.text});
  });
  for (const Recorded& r : all) {
    std::vector<uint8_t> s = ReadWave(kData + "/letras/" + r.file + ".wav");
    ASSERT_FALSE(s.empty()) << r.file << " is not an 11025 Hz 8-bit mono WAVE file";
    EXPECT_GT(SoundShare(s), 0.6) << r.file << " is mostly silence";
    double ms = s.size() * 1000.0 / 11025;
    // Tones have no syllables to divide by, so their length is checked directly: 160 ms is 1764
    // samples.
    if (r.words.empty()) {
      EXPECT_NEAR(ms, 160, 1) << r.file;
      continue;
    }
    // Recorded words stand alone, so a word of one syllable takes longer
    // than a syllable of running speech.
    double per = ms / Syllables(platform::Utf8ToCp1252(r.words));
    // With these limits a word counted as two syllables must last between 120 and 900 ms.
    EXPECT_GE(per, 60) << r.file;
    EXPECT_LE(per, 450) << r.file;
  }
}

std::vector<uint8_t> g_samples;
// Appends the samples behind a 44-byte WAVE header, so the pieces of one utterance add up in call
// order. The cast keeps the top byte's shift out of the sign bit of an int.
void Capture(const uint8_t* image) {
  uint32_t length = image[40] | image[41] << 8 | image[42] << 16 | uint32_t(image[43]) << 24;
  g_samples.insert(g_samples.end(), image + 44, image + 44 + length);
}

int g_lost = 0;
void CountLost(std::string_view, int, UnitOutcome outcome) {
  g_lost += outcome == UnitOutcome::kLeftOut || outcome == UnitOutcome::kNoise;
}

class AssembledSpeech : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveData()) GTEST_SKIP() << "voice data not generated in " << kData;
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char dir[] = "/tmp/vozXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    sysdir_ = dir;
    setenv("AUDIRA_SYSDIR", dir, 1);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // SynthStart runs.
    std::ofstream(sysdir_ + "/AUDIRA.INI")
        << "[TRADUTOR]\ndirLetras=" << kData << "/letras\nDIRDIFONES=" << kData << "/difones\n";
    // The default configuration's normal speed.
    const std::string ini = FOLIANTE_SOURCE_DIR "/data/audira.ini.padrao";
    auto value = [&ini](const char* key) {
      return platform::GetProfileInt(ini, "SINTETIZADOR", key, 0);
    };
    SetSynthSpeedSettings({platform::GetProfileString(ini, "SINTETIZADOR", "DIFONES3", ""),
                           value("CORTEFON3"), value("SOBRAFON3"), value("INTERPAL3")});
    SetUnitObserver(CountLost);
    ASSERT_EQ(SynthStart(), 0);
  }
  void TearDown() override {
    SynthStop();
    SetUnitObserver(nullptr);
    // TearDown also runs after a skipped SetUp, when no directory was made. The file goes first
    // because rmdir removes only an empty directory.
    if (!sysdir_.empty()) {
      unlink((sysdir_ + "/AUDIRA.INI").c_str());
      rmdir(sysdir_.c_str());
    }
    unsetenv("AUDIRA_SYSDIR");
  }

  // Only runs of letters and blanks reach the synthesiser.
  static std::string WordRuns(const std::string& cp1252) {
    std::string out;
    // A rejected byte becomes a blank instead of vanishing, so "a-b" gives two words. The unsigned
    // type makes the accented CP1252 letters compare as 128 or more and keeps negative values from
    // isalpha.
    for (unsigned char c : cp1252)
      out += c == ' ' || std::isalpha(c) || c >= 128 ? static_cast<char>(c) : ' ';
    return out;
  }

  // Takes CP1252 text. Syllables are counted on the same cleaned text that is spoken, so dropped
  // punctuation or digits do not distort the rate.
  void ExpectSpeech(const std::string& cp1252) {
    std::string words = WordRuns(cp1252);
    g_samples.clear();
    g_lost = 0;
    SpeakPhonetic(TranslateText(words), Capture);
    double ms = g_samples.size() * 1000.0 / 11025;
    double per = ms / Syllables(words);
    std::string shown = platform::Cp1252ToUtf8(cp1252);
    EXPECT_EQ(g_lost, 0) << shown << ": units left out or replaced by noise";
    EXPECT_GT(SoundShare(g_samples), 0.6) << shown;
    EXPECT_GE(per, 60) << shown;
    // Tighter than the 450 ms allowed for words recorded alone: ten syllables must take 600 to
    // 2000 ms.
    EXPECT_LE(per, 200) << shown;
  }

  std::string sysdir_;
};

TEST_F(AssembledSpeech, SentencesSoundAtASpeakingRate) {
  for (const char* s : {"O sol nasceu e o dia está bonito", "Você quer imprimir o texto agora",
                        "Hoje é sexta feira e amanhã é sábado", "Não sei se ele vem",
                        "Os cães e os gatos brincam no jardim"})
    ExpectSpeech(platform::Utf8ToCp1252(s));
}

TEST_F(AssembledSpeech, EveryCatalogueMessageIsSpoken) {
  for (const char* key :
       {"IMNOMARQ", "IMARQNAO", "IMHABITU", "IMNCOP",   "IMPAGINI", "IMPAGFIN", "IMNUMINI",
        "IMTRIMPA", "IMMUDPAD", "IMTAMFON", "IMFONROD", "IMPRILIN", "IMULTLIN", "IMPRICOL",
        "IMULTCOL", "IMAUTFOR", "IMSEPSIL", "IMALIDIR", "IMGUARDA", "IMPOSIMP", "IMSEMIMP",
        "IMIMEX",   "IMQUDEPA", "IMIMPAAL", "IMMAIMAT", "IMPREIMP", "IMINIFRM", "IMIMPR",
        "IMFORINV", "IMERRLEI", "IMPROCAN", "IMFIMTRA", "IMERRCRI", "IMCONTEU", "IMOPINV",
        "IMCANC",   "IMINIIMP", "IMERRFON", "IMINIC",   "IMESPAC",  "IMSUGIRO", "IMPULAPG",
        "IMINTERR"}) {
    std::string text(MessageText(key));
    // A key without text ends the test here, before an empty string could reach the division by
    // syllables.
    ASSERT_FALSE(text.empty()) << key;
    ExpectSpeech(text);
  }
}

}  // namespace
