// SPDX-License-Identifier: GPL-3.0-or-later
// Where AUDIRA.INI is found, the "@" expansion, the speed-level keys and
// their conversions, and the start and stop of the speech service.
#include "speech/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "console/screen.h"
#include "console/window.h"
#include "diphone/synth.h"
#include "engines/dispatcher.h"
#include "platform/dirs.h"
#include "platform/text.h"
#include "speech_env.h"

namespace {

using speech_test::SetKey;

std::string SystemIni() {
  return speech_test::SysDir() + "/AUDIRA.INI";
}

class SuiteSettings : public testing::Test {
 protected:
  // Each test gets a new, empty start directory. The change of directory must come before
  // RememberStartDirectory, which records the current one, and WriteSuiteIni then drops the keys
  // that an earlier test left in the system directory's file.
  void SetUp() override {
    start_ = speech_test::MakeTempDir("start");
    ASSERT_EQ(chdir(start_.c_str()), 0);
    platform::RememberStartDirectory();
    speech_test::WriteSuiteIni();
    speech_test::ClearTrace();
  }
  std::string start_;
};

TEST_F(SuiteSettings, ExpandsTheProgramDirectoryMarker) {
  struct Case {
    const char* program_directory;
    const char* value;
    std::string expanded;
  };
  const std::string start = platform::StartDirectory();
  // The marker counts at the start of the value, after a blank and after ";", but not inside a
  // word: "a@b" stays whole. It is replaced as plain text, so "@som" gains no separator. A program
  // directory that is empty or itself begins with "@" gives way to the start directory.
  const Case cases[] = {
      {"/opt/audira", "@/som/msg", "/opt/audira/som/msg"},
      {"/opt/audira", "@som", "/opt/audirasom"},
      {"c:\\audira", "@\\som\\msg", "c:\\audira\\som\\msg"},
      {"c:\\audira", "@som", "c:\\audirasom"},
      {"/opt/audira", "x @/y", "x /opt/audira/y"},
      {"/opt/audira", "@/a;@/b", "/opt/audira/a;/opt/audira/b"},
      {"/opt/audira", "a@b", "a@b"},
      {"/opt/audira", "", ""},
      // What a replacement put in is not searched again.
      {"/p@/q", "@/x", "/p@/q/x"},
      {"", "@/som", start + "/som"},
      {"@outro", "@/som", start + "/som"},
  };
  for (const Case& c : cases) {
    SetKey("AUDIRA", "PGMAUDIRA", c.program_directory);
    SetKey("TESTE", "VALOR", c.value);
    EXPECT_EQ(ReadSuiteSetting("TESTE", "VALOR"), c.expanded)
        << c.program_directory << " " << c.value;
  }
  SetKey("AUDIRA", "CHAVE", "valor");
  // An empty section name means [AUDIRA], and the key is found whatever its case.
  EXPECT_EQ(ReadSuiteSetting("", "chave"), "valor");
}

TEST_F(SuiteSettings, TheStartDirectoryHoldsTheFileWhenTheSystemDirectoryHasNone) {
  std::remove(SystemIni().c_str());
  // PGMAUDIRA=@ stands for the start directory, so "@/sub" becomes start_ + "/sub". The temporary
  // stream closes at the end of the statement, which puts the text on disk before it is read.
  std::ofstream(start_ + "/AUDIRA.INI") << "[TESTE]\nVALOR=do inicio\n"
                                        << "[AUDIRA]\nPGMAUDIRA=@\nCAMINHO=@/sub\n";
  EXPECT_EQ(ReadSuiteSetting("TESTE", "VALOR"), "do inicio");
  EXPECT_EQ(ReadSuiteSetting("AUDIRA", "CAMINHO"), start_ + "/sub");

  // Once the system directory has a file, the one in the start directory is
  // not read any more.
  std::ofstream(SystemIni()) << "[OUTRA]\nX=1\n";
  // The choice is made by file, not by key: VALOR is still in the start directory's file, yet the
  // result is empty.
  EXPECT_EQ(ReadSuiteSetting("TESTE", "VALOR"), "");
}

TEST_F(SuiteSettings, ConvertsIntegersAsTheConfigurationWritesThem) {
  struct Case {
    const char* text;
    bool whole;
    int value;
  };
  // The result tells whether the whole text was a number; the value keeps what was read before the
  // first bad character, so "12x" fails with 12 and "abc" with 0. Eleven nines stop at nine
  // digits, because a tenth would overflow a 32-bit int.
  const Case cases[] = {
      {"12", true, 12},
      {" -7", true, -7},
      {"+5", true, 5},
      {"$1F", true, 31},
      {"0x10", true, 16},
      {"12x", false, 12},
      {"abc", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"1 2", false, 1},
      {"99999999999", false, 999999999},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a conversion that leaves the value untouched is noticed.
    int value = -1;
    EXPECT_EQ(ConvertInteger(c.text, value), c.whole) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// Bad values are treated key by key. The same "12x" gives 12 for the cut but 0 for the floor, and
// "abc" as a pause gives the default of 250. The database name is cut to eight characters.
TEST_F(SuiteSettings, ReadsTheKeysOfOneSpeedLevel) {
  SetKey("SINTETIZADOR", "DIFONES2", "abcdefghij");
  SetKey("SINTETIZADOR", "CORTEFON2", "12x");
  SetKey("SINTETIZADOR", "SOBRAFON2", "12x");
  SetKey("SINTETIZADOR", "INTERPAL2", "$10");
  SetKey("SINTETIZADOR", "CORTAFALA2", "Sim");
  SetKey("SINTETIZADOR", "RAPIDINHO2", "nao");
  SetKey("SINTETIZADOR", "PAUSAPONTO2", "abc");
  SetKey("SINTETIZADOR", "PAUSADOISPONTOS2", "90");
  SpeechSpeedSettings s = ReadSpeedSettings(2);
  EXPECT_EQ(s.synth.DatabaseName, "abcdefgh");
  EXPECT_EQ(s.synth.DiphoneCut, 12);
  EXPECT_EQ(s.synth.DiphoneFloor, 0);
  EXPECT_EQ(s.synth.WordGap, 16);
  EXPECT_TRUE(s.period_cut);
  EXPECT_FALSE(s.rate_boost);
  EXPECT_EQ(s.pause_full_stop, 250);
  EXPECT_EQ(s.pause_comma, 150);
  EXPECT_EQ(s.pause_colon, 90);

  SetKey("SINTETIZADOR", "PAUSAPONTO2", "300");
  SetKey("SINTETIZADOR", "CORTAFALA2", "");
  SetKey("SINTETIZADOR", "RAPIDINHO2", "S");
  s = ReadSpeedSettings(2);
  EXPECT_EQ(s.pause_full_stop, 300);
  EXPECT_FALSE(s.period_cut);
  EXPECT_TRUE(s.rate_boost);
  // Other levels have keys of their own.
  EXPECT_EQ(ReadSpeedSettings(4).pause_full_stop, 250);
}

TEST_F(SuiteSettings, TheSpeedComesFromTheConfigurationWhenNoneIsGiven) {
  struct Case {
    const char* configured;
    int given;
    int level;
  };
  // A given speed of 0 or less defers to VELOCIDADE; a positive one, such as 4 over a configured
  // 5, wins. A configured 7 is past the five levels and an empty value says nothing, so both end
  // at 3, while "2x" still counts as 2.
  const Case cases[] = {{"7", 0, 3}, {"5", 0, 5}, {"2x", -1, 2}, {"", 0, 3}, {"5", 4, 4}};
  for (const Case& c : cases) {
    SetKey("TRADUTOR", "VELOCIDADE", c.configured);
    // The pause differs by level, 105 for level 5, so PauseFullStop() shows whose keys were
    // loaded.
    SetKey("SINTETIZADOR", "PAUSAPONTO" + std::to_string(c.level), std::to_string(100 + c.level));
    SpeechStart(c.given, "");
    EXPECT_EQ(SpeedLevel(), c.level) << c.configured << " " << c.given;
    EXPECT_EQ(PauseFullStop(), 100 + c.level);
    SpeechStop();
  }
}

// A separator is added to a directory that has a name; an empty one stays empty and does not
// become "/".
TEST_F(SuiteSettings, KeepsTheDirectoriesWithTheirSeparator) {
  SpeechStart(3, speech_test::MessagesDir());
  EXPECT_EQ(MessagesDirectory(), speech_test::MessagesDir() + "/");
  EXPECT_EQ(LettersDirectory(), speech_test::LettersDir() + "/");
  SpeechStop();
  SpeechStart(3, "");
  EXPECT_EQ(MessagesDirectory(), "");
  SpeechStop();
}

TEST_F(SuiteSettings, LettersDirectoryIsReadOnlyFromTheSystemDirectory) {
  // The start directory's file names the voice's database and its folders;
  // the database is read from it, the folders are not (were they, the voice
  // could not start: they do not exist).
  std::remove(SystemIni().c_str());
  std::ofstream(start_ + "/AUDIRA.INI") << "[TRADUTOR]\nDIRLETRAS=/nao/ha\nDIRDIFONES=/nao/ha\n"
                                        << "[SINTETIZADOR]\nDIFONES3=teste\n";
  // A data directory of its own, with the default folders the voice needs.
  const std::string data = speech_test::MakeTempDir("dados");
  setenv("AUDIRA_DATADIR", data.c_str(), 1);
  platform::MakeDirectories(data + "/som/letras");
  platform::MakeDirectories(data + "/som/difones");
  // Empty files are enough for the built-in voice to start.
  for (const char* name : {"teste.IND", "teste.DIF", "regras.rgr", "portug.exc"}) {
    std::ofstream(data + "/som/difones/" + name);
  }
  SpeechStart(3, "");
  EXPECT_EQ(LettersDirectory(), data + "/som/letras/");
  EXPECT_EQ(SynthLettersDirectory(), data + "/som/letras/");
  SpeechStop();
  // The environment outlives the test, so the shared data directory is set again for those that
  // follow.
  setenv("AUDIRA_DATADIR", FOLIANTE_DATA_DIR, 1);
}

TEST_F(SuiteSettings, AnOutsideEngineIsAskedForOnlyWhenConfigured) {
  struct Case {
    const char* sapi;
    const char* kind;
    const char* rate;
    const char* engine_line;  // empty: no engine is started
    const char* failure;      // how the failure is said
  };
  const std::string no_voice = "n\xE3o come\xE7ou: n\xE3o h\xE1 voz 900; a lista tem ";
  const std::string no_daemon =
      "A voz speech-dispatcher n\xE3o come\xE7ou: o servi\xE7o speech-dispatcher n\xE3o respondeu";
  // The kind picks the engine's name in the trace, and an unlisted 7 is started as sapi4. A rate
  // that does not suit the kind becomes 0: 15 is kept for kind 4 but not for kind 5.
  const Case cases[] = {
      {"N", "5", "15", "", ""},
      {"no", "5", "15", "", ""},
      {"", "5", "15", "", ""},
      {"S", "5", "15", "engine start sapi5.1 voz 900 velocidade 0 tom 7 falhou", no_daemon.c_str()},
      {"sim", "4", "15", "engine start sapi4 voz 900 velocidade 15 tom 7 falhou", no_voice.c_str()},
      {"S", "54", "9", "engine start sapi5.4 voz 900 velocidade 9 tom 7 falhou", no_daemon.c_str()},
      {"S", "3", "12", "engine start mbrola voz 900 velocidade 0 tom 7 falhou", "A voz MBROLA"},
      {"S", "7", "12", "engine start sapi4 voz 900 velocidade 0 tom 7 falhou", no_voice.c_str()},
  };
  // A voice number past espeak-ng's list and no speech daemon: every
  // engine's start fails.
  SetKey("SERVFALA", "VOZ", "900");
  SetKey("SERVFALA", "TOM", "7");
  for (const Case& c : cases) {
    SetKey("TRADUTOR", "SAPI", c.sapi);
    SetKey("SERVFALA", "TIPOSAPI", c.kind);
    SetKey("SERVFALA", "VELOCIDADE", c.rate);
    // Without this, a case that starts no engine would find the line of the case before it.
    speech_test::ClearTrace();
    SpeechStart(3, "");
    std::string engine_line;
    for (const std::string& line : speech_test::TraceLines()) {
      if (line.rfind("engine start", 0) == 0) engine_line = line;
    }
    EXPECT_EQ(engine_line, c.engine_line) << c.sapi << " " << c.kind;
    // Why it failed is said in the built-in voice that takes over.
    EXPECT_NE(SpeechEngineFailure().find(c.failure), std::string::npos)
        << SpeechEngineFailure() << " / " << c.failure;
    // An empty text is found in any string, so the check above proves nothing for the cases
    // without an engine; the else branch covers them.
    if (*c.failure) {
      // The failure is kept in Windows-1252 and the trace in UTF-8.
      const std::string said = "speak " + platform::Cp1252ToUtf8(SpeechEngineFailure());
      const std::vector<std::string> lines = speech_test::TraceLines();
      EXPECT_NE(std::find(lines.begin(), lines.end(), said), lines.end()) << said;
    } else {
      EXPECT_TRUE(SpeechEngineFailure().empty());
    }
    // The built-in voice keeps speaking.
    EXPECT_FALSE(EngineActive());
    if (*c.engine_line) {
      // The configured number is kept even when another engine stands in: kind 7 stays 7.
      EXPECT_EQ(EngineKind(), std::atoi(c.kind));
    }
    SpeechStop();
  }
}

// Writes the screen's first lines to standard error, where the death test
// reads them, then presses Enter.
void ShowScreenAndPressEnter() {
  std::string screen;
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column)
      screen += static_cast<char>(ScreenChar(column, row));
    // The bar marks the end of the row, so the test's pattern can skip the padding blanks.
    screen += "|\n";
  }
  std::fputs(platform::Cp1252ToUtf8(screen).c_str(), stderr);
  // This runs as the program waits for a key; the queued Enter lets that wait end.
  ConsoleCharacter(13, 0);
}

// EXPECT_EXIT runs the block in a child process, so the exit and the key hook do not touch the
// other tests. Speed 0 takes level 3 from VELOCIDADE, whose database "nenhum" does not exist.
TEST_F(SuiteSettings, AMissingDatabaseEndsTheProgramAfterEnter) {
  SetKey("SINTETIZADOR", "DIFONES3", "nenhum");
  SetKey("TRADUTOR", "VELOCIDADE", "3");
  EXPECT_EXIT(
      {
        // The screen still holds what earlier tests of this process wrote.
        ClearScreen();
        SetKeyWaitHook(ShowScreenAndPressEnter);
        SpeechStart(0, "");
      },
      testing::ExitedWithCode(1),
      "Erro de inicialização: 1 *\\|\nBanco de dados de voz: nenhum *\\|");
}

}  // namespace
