// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the command line. Options come before the file's name; "--" ends
// them, so that a file called "-x" can be printed, and a lone "-" is a file
// name (standard input), not an option.
#include "app/command_line.h"

#include <cstring>

#include "app/program_flow.h"
#include "engines/dispatcher.h"
#include "engines/mbrola_voice.h"
#include "platform/text.h"

#ifndef FOLIANTE_BUILD
// Has to stay a string literal, since VersionText joins it to the literals on either side of it at
// compile time; a build that defines its own value must pass it with the quotes.
#define FOLIANTE_BUILD "desconhecida"
#endif

// The result starts as Print without a file, and only what is found changes it. With "-- -x" the
// "--" moves `at` to 2 and File becomes "-x"; with "a.txt b.txt" File is "a.txt" and the second
// name is not looked at.
CommandLine ReadCommandLine(int argc, char** argv) {
  CommandLine line;
  // argv[0] is the program's own name. With no arguments both tests of `at` against argc fail and
  // the defaults are returned.
  int at = 1;
  // Only the first argument can be an option: each one ends the reading,
  // and "--" or a name ends the options.
  if (at < argc) {
    const char* arg = argv[at];
    // Tested before the options, because "--" also begins with "-" and has a second character, so
    // the next branch would refuse it as unknown.
    if (std::strcmp(arg, "--") == 0) {
      ++at;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      // Options are compared whole: joined short ones such as "-hV" end as BadOption.
      if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
        line.Action = CommandAction::Help;
      } else if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-V") == 0) {
        line.Action = CommandAction::Version;
      } else if (std::strcmp(arg, "--vozes") == 0) {
        line.Action = CommandAction::Voices;
      } else {
        line.Action = CommandAction::BadOption;
        line.Error = std::string("opção desconhecida: ") + arg;
      }
      // Leaves File empty even when a name follows, so "--version a.txt" gives only the version
      // action.
      return line;
    }
  }
  if (at < argc) {
    line.File = argv[at];
    // Tells an empty name apart from no name: the argument "" leaves File empty too, but sets
    // this.
    line.HasFile = true;
  }
  return line;
}

// Written by hand beside ReadCommandLine: an option added or renamed there has to be changed here
// as well.
std::string UsageText() {
  return "Uso: foliante [OPÇÃO]... [ARQUIVO]\n"
         "Imprime ARQUIVO formatado pelos comandos escritos entre \"<\" e \">\" no texto,\n"
         "depois de um diálogo falado sobre a impressão, e grava um rascunho em texto.\n"
         "Sem ARQUIVO, pergunta o nome do arquivo; \"-\" lê o texto da entrada padrão.\n"
         "\n"
         "  -h, --help      mostra esta ajuda e termina\n"
         "  -V, --version   mostra a versão e termina\n"
         "  --vozes         lista todas as vozes que o programa pode usar, cada uma com\n"
         "                  as linhas do AUDIRA.INI que a escolhem, e termina\n"
         "  --              termina as opções (para um arquivo cujo nome começa com \"-\")\n"
         "\n"
         "Teclas, em qualquer pergunta:\n"
         "  Ctrl+R          revisão da tela: lê a tela em voz alta (A diz as teclas);\n"
         "                  Esc ou Ctrl+R volta à pergunta\n"
         "  Ctrl+E          entrada Braille pelas teclas F D S J K L: modo 1, modo 2,\n"
         "                  desligada\n"
         "  Ctrl+Break      interrompe o programa\n"
         "  Ctrl+Alt+F9 (revisão), Ctrl+Alt+F11 (próximo modo Braille) e Ctrl+Alt+F12\n"
         "  (Braille desligado) também valem onde chegam ao programa; a tela gráfica e o\n"
         "  console do Linux as guardam para trocar de console (com Shift elas passam na\n"
         "  tela gráfica).\n"
         "\n"
         "Ambiente:\n"
         "  AUDIRA_CONSOLE  \"janela\" ou \"terminal\": onde o console aparece (padrão: a janela\n"
         "                  quando há uma tela gráfica, senão o terminal)\n"
         "  AUDIRA_SYSDIR   pasta do arquivo de configuração AUDIRA.INI\n"
         "                  (padrão: $XDG_CONFIG_HOME/audira, ou ~/.config/audira)\n"
         "  AUDIRA_TRACE    arquivo que recebe uma linha por mensagem falada ou impressa\n"
         "\n"
         "O AUDIRA.INI é criado na primeira execução, com os valores padrão.\n"
         "Códigos de saída: 0 trabalho terminado, 1 programa cancelado ou falha,\n"
         "2 opção inválida, 255 interrompido (Ctrl+Break).\n"
         "Veja foliante(1).\n";
}

std::string VersionText() {
  return std::string("FOLIANTE ") + kVersionText + " (compilação " FOLIANTE_BUILD ")\n";
}

namespace {

// The outside engines whose voices are listed, with the TIPOSAPI that
// chooses each.
struct EngineEntry {
  EngineAdapterKind kind;
  int tiposapi;
  const char* also;  // the other values that choose the same engine
};
// The engines are listed in this order.
constexpr EngineEntry kListedEngines[] = {
    {EngineAdapterKind::kSapi4, 4, "ou qualquer valor que não seja 3, 5 ou 54"},
    {EngineAdapterKind::kSapi51, 5, "ou 54"},
};

std::string IniLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

// The VOZ that chooses voice `index` of `voices`: its name when the name
// finds that voice alone, so that the line means the same on every
// machine; otherwise its number.
std::string VozFor(const std::vector<EngineVoice>& voices, size_t index) {
  const std::string& name = voices[index].name;
  // The name is read the way a VOZ value is. One that is not taken as text, or whose search finds
  // another voice first, as can happen when two voices share a name, gets its number instead.
  const VoiceRequest request = ReadVoiceRequest(name);
  if (request.kind == VoiceRequest::kText &&
      FindVoiceByText(voices, request.text) == static_cast<int>(index) &&
      name.find_first_of("=;[]") == std::string::npos)
    return name;
  // VOZ counts from 1, because 0 stands for the engine's default choice: index 2 is written as
  // "3".
  return std::to_string(index + 1);
}

}  // namespace

std::string VoicesText() {
  std::string text =
      "Vozes que o FOLIANTE pode usar, cada uma com as linhas do AUDIRA.INI que a\n"
      "escolhem (cada linha na sua seção, entre colchetes).\n"
      "\nA voz do próprio programa, de difones, em português:\n" +
      IniLines({"[TRADUTOR]", "SAPI=N"});

  // Filled by the search and shown only when that succeeds; the lines that choose the voice are
  // printed either way.
  std::string database;
  const bool found = FindMbrolaDatabase("br4", database);
  text += "\nA voz MBROLA, em português do Brasil, com o banco br4 " +
          (found ? "(" + database + ")" : std::string("(não encontrado neste computador)")) +
          ":\n" +
          IniLines(
              {"[TRADUTOR]", "SAPI=S", "[SERVFALA]", "TIPOSAPI=3", "[VOZMBROLA]", "MBROLA_DB=br4"});

  for (const EngineEntry& engine : kListedEngines) {
    const char* name = EngineName(engine.kind);
    // An engine without a name is left out whole, heading included.
    if (!name) continue;
    const std::vector<EngineVoice> voices = EngineVoiceList(engine.kind);
    const std::string tiposapi = "TIPOSAPI=" + std::to_string(engine.tiposapi);
    text += std::string("\n") + name + " (" + tiposapi + ", " + engine.also + "):\n" +
            IniLines({"[TRADUTOR]", "SAPI=S", "[SERVFALA]", tiposapi});
    // The heading and the lines that choose the engine are already in the text, so an engine that
    // gives no voices is still shown with its settings.
    if (voices.empty()) {
      text += "  não respondeu: nenhuma voz disponível agora\n";
      continue;
    }
    text += "  e a linha VOZ de uma das " + std::to_string(voices.size()) + " vozes:\n";
    const int portuguese = EnginePortugueseVoice(engine.kind);
    // The number counts from 1, so 3 means voices[2]; zero or less means that no Portuguese voice
    // was found, and the other sentence is used.
    if (portuguese > 0) {
      text += "  VOZ=0 — a voz portuguesa, " +
              platform::Cp1252ToUtf8(VoiceLabel(voices[static_cast<size_t>(portuguese - 1)])) +
              "\n";
    } else {
      text +=
          std::string("  VOZ=0 — a voz habitual do ") + name + ", falando português do Brasil\n";
    }
    for (size_t i = 0; i < voices.size(); ++i) {
      // Name and label are converted piece by piece, because the text around them is already UTF-8
      // and would be spoiled by a second conversion. The number is given even when VOZ shows the
      // name.
      text += "  VOZ=" + platform::Cp1252ToUtf8(VozFor(voices, i)) + " — " +
              platform::Cp1252ToUtf8(VoiceLabel(voices[i])) + ", número " + std::to_string(i + 1) +
              "\n";
    }
  }
  return text;
}
