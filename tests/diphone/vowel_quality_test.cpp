// SPDX-License-Identifier: GPL-3.0-or-later
// Open and closed e and o in the stressed syllable, over a table of words a
// listener would catch: the open vowels the spelling or a common ending
// shows (verso, porta, glicose, papel), the words said with them that the
// exceptions list, and closed ones beside them (mesa, gosto, beleza). The
// rules are a rule of thumb: at least 80 % of the table must come out right.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diphone/translate.h"
#include "platform/text.h"

namespace {

struct Quality {
  const char* word;
  char vowel;  // the stressed vowel: E or O open, e or o closed
};

constexpr Quality kTable[] = {
    {"verso", 'E'},
    {"reto", 'E'},
    {"secreto", 'E'},
    {"nosso", 'O'},
    {"toque", 'O'},
    {"certo", 'E'},
    {"perto", 'E'},
    {"aberto", 'E'},
    {"terra", 'E'},
    {"guerra", 'E'},
    {"ferro", 'E'},
    {"porta", 'O'},
    {"morte", 'O'},
    {"forte", 'O'},
    {"sorte", 'O'},
    {"norte", 'O'},
    {"rosa", 'O'},
    {"glicose", 'O'},
    {"papel", 'E'},
    {"anel", 'E'},
    {"farol", 'O'},
    {"sol", 'O'},
    {"janela", 'E'},
    {"bola", 'O'},
    {"escola", 'O'},
    {"nota", 'O'},
    {"moda", 'O'},
    {"roda", 'O'},
    {"festa", 'E'},
    {"sete", 'E'},
    {"nove", 'O'},
    {"hora", 'O'},
    {"agora", 'O'},
    {"conversa", 'E'},
    {"inverno", 'E'},
    {"moderno", 'E'},
    {"caderno", 'E'},
    {"esperto", 'E'},
    {"completo", 'E'},
    {"projeto", 'E'},
    {"objeto", 'E'},
    {"direto", 'E'},
    {"correto", 'E'},
    {"choque", 'O'},
    {"foco", 'O'},
    {"posso", 'O'},
    {"pedra", 'E'},
    {"ela", 'E'},
    {"dez", 'E'},
    {"velho", 'E'},
    {"quero", 'E'},
    {"mulher", 'E'},
    {"horta", 'O'},
    {"esposa", 'O'},
    {"prosa", 'O'},
    {"mesa", 'e'},
    {"cedo", 'e'},
    {"medo", 'e'},
    {"gelo", 'e'},
    {"novo", 'o'},
    {"jogo", 'o'},
    {"fogo", 'o'},
    {"gosto", 'o'},
    {"gostoso", 'o'},
    {"todo", 'o'},
    {"ovo", 'o'},
    {"boca", 'o'},
    {"corpo", 'o'},
    {"mesmo", 'e'},
    {"preto", 'e'},
    {"seco", 'e'},
    {"ele", 'e'},
    {"este", 'e'},
    {"esse", 'e'},
    {"beleza", 'e'},
    {"cabeça", 'e'},
    {"vermelho", 'e'},
    {"espelho", 'e'},
    {"menos", 'e'},
    {"dedo", 'e'},
    {"nome", 'o'},
    {"fome", 'o'},
    {"homem", 'o'},
    {"como", 'o'},
    {"fizermos", 'E'},
    {"perderdes", 'e'},
    {"senhor", 'o'},
    {"amor", 'o'},
    {"maior", 'O'},
    {"melhor", 'O'},
    // Verb forms and endings: -ecer, -elar, -egar, -ecar, -etar said open, the
    // strong verbs' fizer, disser, pusermos, quiseram, fizesse open, the
    // regular fazer, dizer, vendesse, vendeste and chegar closed.
    {"parece", 'E'},
    {"conhecem", 'E'},
    {"espeta", 'E'},
    {"retas", 'E'},
    {"congele", 'E'},
    {"pegue", 'E'},
    {"nega", 'E'},
    {"boneca", 'E'},
    {"fizer", 'E'},
    {"disser", 'E'},
    {"pusermos", 'E'},
    {"quiseram", 'E'},
    {"fizesse", 'E'},
    {"oeste", 'E'},
    {"chega", 'e'},
    {"fazer", 'e'},
    {"dizer", 'e'},
    {"vendesse", 'e'},
    {"vendeste", 'e'},
    {"chegue", 'e'},
    // -ora, -oca, -ova, -ove, -oga, -osta and plurals in -osos, -ovos, -ogos
    // open; -dora, -sora and mover closed.
    {"moram", 'O'},
    {"topam", 'O'},
    {"galopem", 'O'},
    {"aposta", 'O'},
    {"prova", 'O'},
    {"chove", 'O'},
    {"joga", 'O'},
    {"sufoca", 'O'},
    {"gostosos", 'O'},
    {"novos", 'O'},
    {"jogos", 'O'},
    {"embora", 'O'},
    {"pote", 'O'},
    {"pode", 'O'},
    {"remoto", 'O'},
    {"mordam", 'O'},
    {"lutadora", 'o'},
    {"professora", 'o'},
    {"remova", 'o'},
    {"soquem", 'O'},
};

// The stressed vowel of a phonetic string, with its quality: E or O for an
// open one, e or o for a closed one ("^" after it); 0 when there is none.
char StressedQuality(const std::string& phonetic) {
  for (size_t i = 0; i < phonetic.size(); ++i) {
    char c = phonetic[i];
    if (c != 'E' && c != 'O') continue;
    bool closed = i + 1 < phonetic.size() && (phonetic[i + 1] == '^' || phonetic[i + 1] == '~');
    return closed ? static_cast<char>(c + 32) : c;
  }
  return 0;
}

TEST(VowelQuality, MostStressedEAndOComeOutOpenOrClosedAsSaid) {
  ASSERT_TRUE(LoadRules(FOLIANTE_SOURCE_DIR "/data/regras.rgr"));
  ASSERT_TRUE(LoadExceptions(FOLIANTE_SOURCE_DIR "/data/portug.exc"));
  int right = 0, total = 0;
  std::string wrong;
  for (const Quality& q : kTable) {
    const std::string phonetic = TranslateText(platform::Utf8ToCp1252(q.word));
    ++total;
    if (StressedQuality(phonetic) == q.vowel)
      ++right;
    else
      wrong += std::string("\n  ") + q.word + " " + phonetic + " (meant " + q.vowel + ")";
  }
  FreeRules();
  std::printf("%d of %d right; wrong:%s\n", right, total, wrong.c_str());
  EXPECT_GE(100.0 * right / total, 80.0) << wrong;
}

}  // namespace
