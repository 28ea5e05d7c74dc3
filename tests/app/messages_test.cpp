// SPDX-License-Identifier: GPL-3.0-or-later
// The message catalogue and Announce: every text as the user must read and
// hear it, where the cursor is left, a recording in place of the voice, and
// the frame and tone for a key the catalogue lacks.
#include "app/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "console/screen.h"
#include "platform/dirs.h"
#include "platform/text.h"
#include "speech/settings.h"
#include "tests/input/key_script.h"

namespace fs = std::filesystem;

namespace {

// Checks message texts and their announcement against the screen rows, the cursor position and the
// lines added to a trace. Speech is started once for the whole suite, with a temporary system
// directory and an empty folder for recordings, and the tests share both. Before each test the
// screen is cleared and mark_ is moved to the current trace position, so Kinds and Traced report
// only what came after it. A test that announces several messages in a loop must renew both for
// each case.
class Messages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    keys::TracePath();
    // The process id keeps runs going on at the same time apart; whatever an earlier process with
    // the same id left there is removed before the folders are made.
    root_ = fs::temp_directory_path() / ("foliante-messages-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "sys");
    fs::create_directories(root_ / "mensagens");
    // The last argument replaces a value already in the environment. The variables are set before
    // the system directory is ensured and speech is started.
    setenv("AUDIRA_SYSDIR", (root_ / "sys").c_str(), 1);
    setenv("AUDIRA_DATADIR", FOLIANTE_DATA_DIR, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(platform::EnsureSystemDirectory());
    ASSERT_EQ(StartSpeech(3, (root_ / "mensagens").string()), 0);
  }
  // Speech stops first, because it was started on a folder inside the tree that is then removed.
  static void TearDownTestSuite() {
    SpeechStop();
    fs::remove_all(root_);
  }
  void SetUp() override {
    ClearScreen();
    mark_ = keys::TraceMark();
  }

  // The kinds of the trace lines since the test began ("message", "speak",
  // "beep", ...).
  std::vector<std::string> Kinds() const {
    std::vector<std::string> kinds;
    for (const std::string& line : keys::TraceSince(mark_))
      kinds.push_back(line.substr(0, line.find(' ')));
    return kinds;
  }
  // The whole line must match, so a longer or shorter spoken text does not count.
  bool Traced(const std::string& line) const {
    for (const std::string& l : keys::TraceSince(mark_))
      if (l == line) return true;
    return false;
  }

  // Static because the suite's setup runs before any test object exists, and each test gets a new
  // object.
  static fs::path root_;
  size_t mark_ = 0;
};
fs::path Messages::root_;

TEST_F(Messages, EveryKeyHasItsTextToTheLetter) {
  const struct {
    const char* key;
    const char* text;  // UTF-8
  } catalogue[] = {
      {"IMINIC", "Programa de impressão formatada - v"},
      {"IMNOMARQ", "Digite o nome do arquivo a imprimir: "},
      {"IMARQNAO", "Arquivo não foi achado"},
      {"IMHABITU", "Posso usar a configuração habitual ? "},
      {"IMNCOP", "Quantas cópias ? "},
      {"IMPAGINI", "Página inicial a imprimir"},
      {"IMPAGFIN", "Página final"},
      {"IMNUMINI", "Número a imprimir na página inicial"},
      {"IMTRIMPA", "Deseja trocar impressora padrão do AUDIRA ? "},
      {"IMMUDPAD", "Deseja configurar padrões físicos de impressão ? "},
      {"IMTAMFON", "Tamanho da fonte a usar"},
      {"IMFONROD", "Tamanho da fonte do rodapé"},
      {"IMESPAC", "Qual o espacejamento (1, 2 ou 3) ? "},
      {"IMPRILIN", "Primeira linha a imprimir"},
      {"IMULTLIN", "Última linha a imprimir"},
      {"IMPRICOL", "Primeira coluna a imprimir"},
      {"IMULTCOL", "Última coluna a imprimir"},
      {"IMSUGIRO", " (sugiro "},
      {"IMAUTFOR", "Posso ajustar automaticamente os parágrafos ? "},
      {"IMSEPSIL", "Separo sílabas no final da linha ? "},
      {"IMALIDIR", "Alinho o texto à direita ? "},
      {"IMGUARDA", "Guardo esses valores como novos padrões ? "},
      {"IMPOSIMP", "Posso imprimir agora ? "},
      {"IMSEMIMP", "Não existe impressora instalada"},
      {"IMIMEX", "As impressoras existentes são: "},
      {"IMQUDEPA", "Qual impressora você deseja tornar padrão ? "},
      {"IMIMPAAL", "Impressora padrão alterada."},
      {"IMMAIMAT", "Mantida impressora atual"},
      {"IMPREIMP", "Preparando a impressora"},
      {"IMINIFRM", "Formatando o texto"},
      {"IMPULAPG", "Passando pelas páginas que não serão impressas"},
      {"IMIMPR", "Imprimindo"},
      {"IMFORINV", "Comando de formato errado: "},
      {"IMERRLEI", "Erro de leitura no arquivo"},
      {"IMPROCAN", "Programa cancelado"},
      {"IMFIMTRA", "Fim de trabalho"},
      {"IMERRCRI", "Erro ao criar arquivo."},
      {"IMINTERR", "Deseja cancelar a impressão (s/n) ? "},
      {"IMCONTEU", "Conteúdo original:"},
      {"IMOPINV", "Opção errada !"},
      {"IMCANC", "Impressão da cópia foi cancelada"},
      {"IMINIIMP", "Preparando impressora..."},
      {"IMERRFON", "Erro na configuração da fonte "},
  };
  for (const auto& m : catalogue) {
    SCOPED_TRACE(m.key);
    // The catalogue answers in code page 1252, so the UTF-8 literal is converted first. The
    // comparison is exact: the blank that ends a prompt counts too.
    EXPECT_EQ(MessageText(m.key), platform::Utf8ToCp1252(m.text));
  }
  // Keys are whole and case-sensitive.
  for (const char* missing : {"imfimtra", "IMFIMTR", "IMFIMTRA ", "ImFimTra", ""})
    EXPECT_TRUE(MessageText(missing).empty()) << '"' << missing << '"';
}

TEST_F(Messages, TheTextIsWrittenThenTheLineEndsThenItIsSpoken) {
  const struct {
    const char* key;
    int line_ends;
    int column, row;  // where the cursor is left
  } cases[] = {
      {"IMNOMARQ", 0, 38, 1},  // the answer is typed right after the prompt
      {"IMARQNAO", 1, 1, 2},
      {"IMFIMTRA", 2, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Each case starts again at the top left: the 37 characters of IMNOMARQ then leave the cursor
    // in column 38, and two line ends take IMFIMTRA from row 1 to row 3.
    ClearScreen();
    mark_ = keys::TraceMark();
    Announce(c.key, c.line_ends);
    const std::string text(MessageText(c.key));
    EXPECT_EQ(keys::Row(1).substr(0, text.size()), text);
    EXPECT_EQ(CursorColumn(), c.column);
    EXPECT_EQ(CursorRow(), c.row);
    // The trace holds UTF-8, so the code page 1252 text is converted back before the search.
    EXPECT_TRUE(Traced("speak " + platform::Cp1252ToUtf8(text)));
  }
}

TEST_F(Messages, ARecordingIsPlayedInsteadOfTheVoice) {
  // The file is named after the key and lies in the folder given to StartSpeech.
  const fs::path wav = root_ / "mensagens" / "IMFIMTRA.wav";
  {
    // A canonical 8-bit mono 11025 Hz file of 100 samples.
    std::string bytes = "RIFF";
    // Lowest byte first, as RIFF wants: 11025 is 0x2B11 and becomes 11 2B 00 00.
    auto put32 = [&bytes](uint32_t v) {
      for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i));
    };
    // The size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk, 8 of the data
    // header and the 100 samples, 136 in all.
    put32(36 + 100);
    bytes += "WAVEfmt ";
    put32(16);
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    bytes += std::string("\x01\x00\x01\x00", 4);
    put32(11025);
    // Bytes per second equal samples per second, as a mono 8-bit sample takes one byte.
    put32(11025);
    bytes += std::string("\x01\x00\x08\x00", 4);
    bytes += "data";
    put32(100);
    bytes += std::string(100, '\x90');
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // Announce looks for it.
    std::ofstream(wav, std::ios::binary) << bytes;
  }
  Announce("IMFIMTRA", 1);
  // Left in place, the recording would silence the voice for IMFIMTRA in the test that expects it
  // spoken.
  fs::remove(wav);
  EXPECT_EQ(keys::RowTrimmed(1), "Fim de trabalho");
  bool played = false;
  for (const std::string& line : keys::TraceSince(mark_))
    played |= line.rfind("play ", 0) == 0 && line.find("IMFIMTRA.wav") != std::string::npos;
  EXPECT_TRUE(played);
  const std::vector<std::string> kinds = Kinds();
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "speak"), 0) << "the voice said it too";
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "synth"), 0);
}

TEST_F(Messages, AKeyNotInTheCatalogueIsFramedWithATone) {
  // Leaves the cursor in the middle of row 1, which shows that the frame begins on a row of its
  // own.
  StdOutWrite("antes");
  Announce("imfimtra", 1);
  const std::string rule(31, '-');
  EXPECT_EQ(keys::RowTrimmed(1), "antes");
  EXPECT_EQ(keys::RowTrimmed(2), rule);
  EXPECT_EQ(keys::RowTrimmed(3), "--- mensagem errada: imfimtra");
  EXPECT_EQ(keys::RowTrimmed(4), rule);
  EXPECT_EQ(keys::RowTrimmed(5), "");
  EXPECT_EQ(CursorColumn(), 1) << "the line ends asked for are not written";
  EXPECT_EQ(CursorRow(), 6);
  const std::vector<std::string> kinds = Kinds();
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "beep"), kinds.end());
  for (const char* unheard : {"message", "speak", "synth", "play"})
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), unheard), 0) << unheard;
}

}  // namespace
