// SPDX-License-Identifier: GPL-3.0-or-later
// Dialling tones measured from the sound the device was given, and opening
// targets with a recording program of our own standing in for the browser,
// the document programs and the desktop's opener.
#include "speech/tones_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "audio/wav_player.h"
#include "console/window.h"
#include "speech/settings.h"
#include "speech_env.h"
#include "tests/audio/audio_test_util.h"

namespace {

// Every sound of this test program goes through the pipe, whose reader must
// be there before the first sound opens the device.
audiotest::FifoCapture& TheCapture() {
  static audiotest::FifoCapture* capture = [] {
    const std::string fifo = speech_test::Root() + "/som";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
    return new audiotest::FifoCapture(fifo);
  }();
  return *capture;
}
const bool kCaptureStarted = (TheCapture(), true);

// The dialling key whose two frequencies are the strongest of the eight.
char KeyOf(const std::vector<uint8_t>& s) {
  const double rows[] = {697, 770, 852, 941}, cols[] = {1209, 1336, 1477, 1633};
  int r = 0, c = 0;
  for (int i = 1; i < 4; ++i) {
    if (audiotest::Power(s, rows[i]) > audiotest::Power(s, rows[r])) r = i;
    if (audiotest::Power(s, cols[i]) > audiotest::Power(s, cols[c])) c = i;
  }
  static const char kKeys[4][5] = {"123A", "456B", "789C", "*0#D"};
  return kKeys[r][c];
}

class Tones : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    speech_test::FillLettersDirectory();
    // The generated tone files, as the voice data ships them.
    for (const auto& entry : std::filesystem::directory_iterator(FOLIANTE_DATA_DIR "/som/letras"))
      if (entry.path().filename().string().rfind("dtmf_", 0) == 0)
        std::filesystem::copy_file(
            entry.path(), speech_test::LettersDir() + "/" + entry.path().filename().string(),
            std::filesystem::copy_options::overwrite_existing);
    speech_test::WriteSuiteIni();
    SpeechStart(3, speech_test::MessagesDir());
  }
  void SetUp() override {
    while (KeyAvailable()) WaitKey();
    speech_test::ClearTrace();
  }
};

TEST_F(Tones, ANumberIsDialledWithItsPause) {
  const size_t mark = TheCapture().Count();
  SetRateBoost(true);
  PlayDtmfTones("0800,123# ab");
  EXPECT_TRUE(RateBoost()) << "the rate boost is given back";
  SetRateBoost(false);
  const std::vector<audiotest::Sound> tones = audiotest::SoundsOf(TheCapture().Pieces(mark));
  ASSERT_EQ(tones.size(), 8u);
  std::string keys;
  for (const auto& t : tones) keys += KeyOf(t.samples);
  EXPECT_EQ(keys, "0800123#");
  // Times are the capture's wall clock, which a loaded machine stretches:
  // the comma's second is told from the other gaps by the difference it
  // makes, not by their lengths.
  const double comma_gap = tones[4].at - tones[3].at;
  EXPECT_GT(comma_gap, 1.0) << "the comma's second of silence";
  for (size_t i = 1; i < tones.size(); ++i) {
    if (i == 4) continue;
    EXPECT_LT(tones[i].at - tones[i - 1].at, comma_gap - 0.5)
        << "between tone " << i << " and " << i + 1;
  }
}

TEST_F(Tones, AKeyCutsTheToneAndTheRestAreRefused) {
  ConsoleCharacter('x', 0);
  PlayDtmfTones("123");
  EXPECT_TRUE(KeyAvailable()) << "the key stays for the dialogue";
  for (const std::string& line : speech_test::TraceLines())
    EXPECT_NE(line.rfind("tone ", 0), 0u) << line;
  WaitKey();
}

// A program that writes its working directory and each argument, one per
// line between brackets, into a file named after itself.
std::string Recorder(const std::string& name) {
  const std::string dir = speech_test::Root() + "/bin";
  std::filesystem::create_directories(dir);
  std::string path = dir + "/" + name;
  std::ofstream(path) << "#!/bin/sh\n"
                         "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \""
                      << path << ".out.tmp\"\nmv \"" << path << ".out.tmp\" \"" << path
                      << ".out\"\n";
  chmod(path.c_str(), 0755);
  std::filesystem::remove(path + ".out");
  return path;
}

// What the recorder wrote, once it has run (it is not waited for).
std::string Recorded(const std::string& path) {
  for (int i = 0; i < 200 && !std::filesystem::exists(path + ".out"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(path + ".out");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Opening : public Tones {
 protected:
  void SetUp() override {
    Tones::SetUp();
    work_ = speech_test::MakeTempDir("pasta");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(work_);
    // Where the desktop's opener would be: a recorder of the same name
    // first in PATH.
    opener_ = Recorder("xdg-open");
    old_path_ = getenv("PATH");
    setenv("PATH", (speech_test::Root() + "/bin:" + old_path_).c_str(), 1);
    browser_ = Recorder("navegador");
    editor_ = Recorder("editor");
    speech_test::SetKey("AUDIRA", "PROG.HTM", browser_);
    speech_test::SetKey("AUDIRA", "PROG.TXT", editor_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    setenv("PATH", old_path_.c_str(), 1);
    speech_test::SetKey("AUDIRA", "PROG.HTM", "");
  }
  std::string work_, opener_, browser_, editor_, old_path_;
  std::filesystem::path old_;
};

TEST_F(Opening, EachKindOfTextGoesToItsProgram) {
  struct Case {
    const char* text;
    std::string* program;
    std::string argument;
  };
  const Case cases[] = {
      {"www.exemplo.com.br", &browser_, "www.exemplo.com.br"},
      {"https://exemplo.com.br/a?b=1&c=2", &browser_, "https://exemplo.com.br/a?b=1&c=2"},
      {"http://exemplo.com.br", &browser_, "http://exemplo.com.br"},
      // Capitals are no address: a file of extension "GOO", of no program.
      {"WWW.GOOGLE.COM", &opener_, "WWW.GOOGLE.COM"},
      {"carta.txt", &editor_, "carta.txt"},
      {"Carta.Txt", &editor_, "Carta.Txt"},
      {"foto.jpg", &opener_, "foto.jpg"},
      {"relat\xF3rio.txt", &editor_, "relatório.txt"},
      // Texts that a shell would take apart reach the program whole.
      {"nome com espa\xE7os.txt", &editor_, "nome com espaços.txt"},
      {"a.txt; rm -rf ~", &editor_, "a.txt; rm -rf ~"},
      {"$(touch invadido).txt", &editor_, "$(touch invadido).txt"},
      {"\"aspas\" 'e' `crases`.txt", &editor_, "\"aspas\" 'e' `crases`.txt"},
      {"-rf.txt", &editor_, "-rf.txt"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(*c.program + ".out");
    OpenTarget(c.text);
    EXPECT_EQ(Recorded(*c.program),
              std::filesystem::current_path().string() + "\n[" + c.argument + "]\n")
        << c.text;
  }
  EXPECT_FALSE(std::filesystem::exists(work_ + "/invadido"));
}

TEST_F(Opening, WithoutABrowserTheDesktopOpensTheAddress) {
  speech_test::SetKey("AUDIRA", "PROG.HTM", "");
  OpenTarget("www.exemplo.com.br");
  EXPECT_EQ(Recorded(opener_), work_ + "\n[http://www.exemplo.com.br]\n");
}

TEST_F(Opening, AnExecutableFileIsStartedItself) {
  const std::string program = Recorder("jogo");
  std::filesystem::copy_file(program, work_ + "/jogo.exe");
  chmod((work_ + "/jogo.exe").c_str(), 0755);
  OpenTarget("jogo.exe");
  EXPECT_EQ(Recorded(program), work_ + "\n");
  std::filesystem::remove(program + ".out");
  OpenTarget(program);
  EXPECT_EQ(Recorded(program), work_ + "\n");
}

TEST_F(Opening, ADocumentIsOpenedEvenWithTheExecuteBit) {
  // As a disk shared with Windows shows every file: executable. Were the
  // document run, it would fail to start and the editor would never see it.
  std::ofstream(work_ + "/carta.txt") << "Prezado senhor,\n";
  chmod((work_ + "/carta.txt").c_str(), 0755);
  OpenTarget("carta.txt");
  EXPECT_EQ(Recorded(editor_), work_ + "\n[carta.txt]\n");
  // A script with an extension is a document too: its program opens it.
  const std::string script = Recorder("copia.sh");
  OpenTarget(script);
  EXPECT_EQ(Recorded(opener_), work_ + "\n[" + script + "]\n");
  EXPECT_FALSE(std::filesystem::exists(script + ".out"));
}

TEST_F(Opening, AnExeOrComTextIsStartedAsAProgram) {
  // Not executable here: it cannot start, and says so, rather than being
  // handed to a program of its extension.
  std::ofstream(work_ + "/jogo.exe") << "MZ";
  speech_test::SetKey("AUDIRA", "PROG.EXE", editor_);
  for (const char* text : {"jogo.exe", "WWW.EXEMPLO.COM"}) {
    speech_test::ClearTrace();
    OpenTarget(text);
    bool said = false;
    for (const std::string& line : speech_test::TraceLines())
      said = said || line == std::string("speak Não foi possível abrir ") + text;
    EXPECT_TRUE(said) << text;
  }
  speech_test::SetKey("AUDIRA", "PROG.EXE", "");
  EXPECT_FALSE(std::filesystem::exists(editor_ + ".out"));
}

TEST_F(Opening, AProgramThatCannotStartIsSaid) {
  speech_test::SetKey("AUDIRA", "PROG.TXT", speech_test::Root() + "/nao/existe");
  OpenTarget("carta.txt");
  bool said = false;
  for (const std::string& line : speech_test::TraceLines())
    said = said || line == "speak Não foi possível abrir carta.txt";
  EXPECT_TRUE(said);
}

}  // namespace
