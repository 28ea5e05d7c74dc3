// SPDX-License-Identifier: GPL-3.0-or-later
// The message catalogue: every text the program says, under its key. The
// table is written in UTF-8 for the reader and converted once to CP1252.
#include "app/messages.h"

#include <array>
#include <string>

#include "console/screen.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "speech/speak.h"

namespace {

// Finds a message by its key, writes it to the console, traces it and makes it heard. One index
// serves both the constant table, where keys are compared, and the converted texts, so the two
// must stay in the same order. Announce does the whole sequence, while RepeatMessage leaves out
// the writing and MessageText only hands back the text. An unknown key shows up as a negative
// index, which each of them handles before touching the texts.
struct Message {
  std::string_view key;
  std::string_view text;  // UTF-8
};

constexpr Message kCatalogue[] = {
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
    // Beyond the first catalogue: what the user must hear on this system.
    {"IMPAPLIN", "A página foi ajustada ao papel: última linha "},
    {"IMPAPCOL", ", última coluna "},
    {"IMERRRAS", "Não foi possível gravar o rascunho em "},
    {"IMRASCUN", "Rascunho gravado em "},
    {"IMENVIMP", "Trabalho enviado à impressora "},
    {"IMGRAPDF", "Documento gravado em "},
    {"IMTOTPAG", "Páginas impressas: "},
    {"IMTOTPBR", "Páginas braille impressas: "},
    {"IMCELBRL", "Células braille por linha"},
    {"IMLINBRL", "Linhas braille por página"},
    {"IMTABBRL", "A tabela braille não pode ser usada: "},
    {"IMNADIMP", "Não havia nada a imprimir"},
    {"IMNENCOP", "Nenhuma cópia a imprimir"},
    {"IMNAOTXT", "Não é um arquivo de texto: "},
    {"IMSEMESC", "Ninguém está escrevendo em "},
    {"IMENTTER", "A entrada padrão é o terminal, não um texto"},
    {"IMSEMSOM", "Não há saída de som: o programa segue em silêncio"},
    {"IMSEMCUP", "O serviço de impressão não está funcionando: só há o destino Arquivo PDF"},
    {"IMENTFEC", "A entrada padrão está fechada: não há texto a ler"},
    {"IMEPASTA", "É uma pasta, não um arquivo: "},
    {"IMLACO", "Os atalhos deste nome levam a eles mesmos, sem chegar a um arquivo: "},
    {"IMFORMAI", "Outros comandos de formato errados no texto, não ditos um a um: "},
    {"IMLENENT", "Lendo o texto da entrada: "},
    {"IMENTGRA", "O texto da entrada passou do limite de LIMITEENTRADA, nada foi impresso: "},
    {"IMNAOUTF", "Bytes do texto fora do UTF-8, lidos como CP1252: "},
    {"IMSEMCAR", "Caracteres que não podem ser impressos, impressos como ?: "},
};
// Counted from the table itself, so a new row needs no other change here.
constexpr size_t kCount = sizeof kCatalogue / sizeof kCatalogue[0];

const std::array<std::string, kCount>& Texts() {
  // Built at the first call and kept in static storage, which lets callers hold references and
  // views into it without copying.
  static const std::array<std::string, kCount> texts = [] {
    std::array<std::string, kCount> t;
    for (size_t i = 0; i < kCount; ++i) t[i] = platform::Utf8ToCp1252(kCatalogue[i].text);
    return t;
  }();
  return texts;
}

int Find(std::string_view key) {
  for (size_t i = 0; i < kCount; ++i) {
    // The first match wins: a second row with the same key would never be reached.
    if (kCatalogue[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

void Say(std::string_view key, const std::string& text) {
  // The recording is chosen by key alone, so when one exists `text` is not used and a changed
  // catalogue text is not heard.
  if (RecordedMessageExists(key)) {
    PlayRecordedMessage(key);
  } else {
    SpeakText(text);
  }
}

}  // namespace

std::string_view MessageText(std::string_view key) {
  const int i = Find(key);
  // The sign is tested before the cast, since -1 as a size_t would index far outside the array.
  // The view is CP1252, not the UTF-8 of the table.
  return i < 0 ? std::string_view() : std::string_view(Texts()[static_cast<size_t>(i)]);
}

void Announce(std::string_view key, int line_ends) {
  const int i = Find(key);
  if (i < 0) {
    // Parentheses matter: with braces this would be a string of two characters, code 31 and a
    // hyphen, instead of 31 hyphens.
    const std::string rule(31, '-');
    StdOutLineEnd();
    StdOutWrite(rule);
    StdOutLineEnd();
    StdOutWrite("--- mensagem errada: ");
    StdOutWrite(key);
    StdOutLineEnd();
    StdOutWrite(rule);
    StdOutLineEnd();
    StdOutLineEnd();
    platform::Trace("bad-message", key);
    SoundAlarm();
    // Nothing is spoken for an unknown key, and `line_ends` is ignored because the frame writes
    // its own.
    return;
  }
  const std::string& text = Texts()[static_cast<size_t>(i)];
  StdOutWrite(text);
  // With 0 the cursor stays on the line, ready for a number or path that completes the message.
  for (int n = 0; n < line_ends; ++n) StdOutLineEnd();
  platform::Trace("message", std::string(key) + " " + text);
  // Sound comes last, so the text is already written and traced when the message starts to be
  // heard.
  Say(key, text);
}

void RepeatMessage(std::string_view key) {
  const int i = Find(key);
  // An unknown key is passed over in silence here, without the frame and alarm of Announce.
  if (i < 0) return;
  const std::string& text = Texts()[static_cast<size_t>(i)];
  platform::Trace("repeat", std::string(key) + " " + text);
  Say(key, text);
}
