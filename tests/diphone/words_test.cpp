// SPDX-License-Identifier: GPL-3.0-or-later
// The table of Portuguese words with the phonetic string the shipped rules
// and exceptions are meant to give: digraphs, soft c and g, s between vowels,
// x, final l, nasal vowels and diphthongs, open and closed e and o, written
// accents, hiatus, the i heard between consonants, and stress.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "diphone/translate.h"
#include "platform/text.h"

namespace {

struct Word {
  const char* utf8;
  const char* phonetic;
};

constexpr Word kWords[] = {
    {"casa", "[ k/A/ z/a^]"},
    {"carro", "[ k/A/ rr/u]"},
    {"caro", "[ k/A/ r/u]"},
    {"rato", "[ rr/A/ t/u]"},
    {"honra", "[/O~/ rr/a^]"},
    {"Israel", "[i/z/ rr/a/ E/w]"},
    {"chave", "[ x/A/ v/i]"},
    {"chuva", "[ x/U/ v/a^]"},
    {"filho", "[ f/I/ lh/u]"},
    {"mulher", "[ m/u/ lh/E/r]"},
    {"velho", "[ v/E/ lh/u]"},
    {"ninho", "[ n/I~/ nh/u]"},
    {"banho", "[ b/A~/ nh/u]"},
    {"senha", "[ s/E~/ nh/a^]"},
    {"sonho", "[ s/O~/ nh/u]"},
    {"vinho", "[ v/I~/ nh/u]"},
    {"unha", "[U~/ nh/a^]"},
    {"rainha", "[ rr/a/ I~/ nh/a^]"},
    {"caminho", "[ k/a^/ m/I~/ nh/u]"},
    {"pássaro", "[ p/A/ s/a/ r/u]"},
    {"assim", "[a/ s/I~]"},
    {"querido", "[ k/e^/ r/I/ d/u]"},
    {"queijo", "[ k/E^/y/ j/u]"},
    {"aqui", "[a/ k/I]"},
    {"quando", "[ kw/A~/ d/u]"},
    {"quatro", "[ kw/A/ t/r/u]"},
    {"qual", "[ kw/A/w]"},
    {"guerra", "[ g/E/ rr/a^]"},
    {"guitarra", "[ g/i/ t/A/ rr/a^]"},
    {"água", "[A/ gw/a^]"},
    {"linguagem", "[ l/i~/ gw/A/ j/e~y]"},
    {"nascer", "[ n/a/ s/E^/r]"},
    {"piscina", "[ p/i/ s/I/ n/a^]"},
    {"exceção", "[i/ s/e^/ s/A~w]"},
    {"excelente", "[i/ s/e^/ l/E~/ tch/i]"},
    {"cedo", "[ s/E^/ d/u]"},
    {"cinema", "[ s/i/ n/E^/ m/a^]"},
    {"criança", "[ k/r/i/ A~/ s/a^]"},
    {"açúcar", "[a/ s/U/ k/a/r]"},
    {"gelo", "[ j/E^/ l/u]"},
    {"girafa", "[ j/i/ r/A/ f/a^]"},
    {"jogo", "[ j/O^/ g/u]"},
    {"gato", "[ g/A/ t/u]"},
    {"mesa", "[ m/E^/ z/a^]"},
    {"rosa", "[ rr/O/ z/a^]"},
    {"casamento", "[ k/a/ z/a^/ m/E~/ t/u]"},
    {"sapato", "[ s/a/ p/A/ t/u]"},
    {"pensar", "[ p/e~/ s/A/r]"},
    {"xícara", "[ x/I/ k/a/ r/a^]"},
    {"fixo", "[ f/I/ ki/ s/u]"},
    {"reflexo", "[ rr/e^/ f/l/E/ ki/ s/u]"},
    {"léxico", "[ l/E/ ki/ s/i/ k/u]"},
    {"tóxico", "[ t/O/ ki/ s/i/ k/u]"},
    {"oxigênio", "[o^/ ki/ s/i/ j/E^/ n/i/ u]"},
    {"hipóxia", "[/i/ p/O/ ki/ s/i/ a^]"},
    {"anexo", "[a^/ n/E/ ki/ s/u]"},
    {"conexões", "[ k/o^/ n/e^/ ki/ s/O~y/s]"},
    {"complexo", "[ k/o~/ p/l/E/ ki/ s/u]"},
    {"boxe", "[ b/O/ ki/ s/i]"},
    {"axila", "[a/ ki/ s/I/ l/a^]"},
    {"táxi", "[ t/A/ ki/ s/i]"},
    {"sexo", "[ s/E/ ki/ s/u]"},
    {"próximo", "[ p/r/O/ s/i/ m/u]"},
    {"máximo", "[ m/A/ s/i/ m/u]"},
    {"auxílio", "[a/w/ s/I/ l/i/ u]"},
    {"reexaminar", "[ rr/e^/ e^/ z/a^/ m/i/ n/A/r]"},
    {"coexistir", "[ k/o^/ e^/ z/i/s/ tch/I/r]"},
    {"lixo", "[ l/I/ x/u]"},
    {"roxo", "[ rr/O^/ x/u]"},
    {"caixa", "[ k/A/y/ x/a^]"},
    {"oxalá", "[o^/ x/a/ l/A]"},
    {"desintoxicar", "[ d/e^/ z/i~/ t/o^/ ki/ s/i/ k/A/r]"},
    {"fixações", "[ f/i/ ki/ s/a/ s/O~y/s]"},
    {"peixe", "[ p/E^/y/ x/i]"},
    {"exame", "[e^/ z/A~/ m/i]"},
    {"texto", "[ t/E^/s/ t/u]"},
    {"próximo", "[ p/r/O/ s/i/ m/u]"},
    {"sol", "[ s/O/w]"},
    {"Brasil", "[ b/r/a/ z/I/w]"},
    {"papel", "[ p/a/ p/E/w]"},
    {"azul", "[a/ z/U/w]"},
    {"mil", "[ m/I/w]"},
    {"alto", "[A/w/ t/u]"},
    {"pão", "[ p/A~w]"},
    {"mão", "[ m/A~w]"},
    {"irmã", "[i/r/ m/A~]"},
    {"mãe", "[ m/A~y]"},
    {"põe", "[ p/O~y]"},
    {"lições", "[ l/i/ s/O~y/s]"},
    {"nações", "[ n/a/ s/O~y/s]"},
    {"cães", "[ k/A~y/s]"},
    {"bem", "[ b/e~y]"},
    {"também", "[ t/a~/ b/E~y]"},
    {"tem", "[ t/e~y]"},
    {"homem", "[/O^/ m/e~y]"},
    {"ontem", "[O~/ t/e~y]"},
    {"sim", "[ s/i~]"},
    {"fim", "[ f/i~]"},
    {"bom", "[ b/o~]"},
    {"som", "[ s/o~]"},
    {"um", "[u~]"},
    {"algum", "[a/w/ g/U~]"},
    {"campo", "[ k/A~/ p/u]"},
    {"canto", "[ k/A~/ t/u]"},
    {"tempo", "[ t/E~/ p/u]"},
    {"vento", "[ v/E~/ t/u]"},
    {"limpo", "[ l/I~/ p/u]"},
    {"onda", "[O~/ d/a^]"},
    {"mundo", "[ m/U~/ d/u]"},
    {"falam", "[ f/A/ l/a~w]"},
    {"café", "[ k/a/ f/E]"},
    {"avó", "[a/ v/O]"},
    {"avô", "[a/ v/O^]"},
    {"você", "[ v/o^/ s/E^]"},
    {"três", "[ t/r/E^/s]"},
    {"pé", "[ p/E]"},
    {"nó", "[ n/O]"},
    {"até", "[a/ t/E]"},
    {"está", "[i/s/ t/A]"},
    {"médico", "[ m/E/ dj/i/ k/u]"},
    {"lâmpada", "[ l/A~/ p/a/ d/a^]"},
    {"ônibus", "[O^/ n/i/ b/u/s]"},
    {"música", "[ m/U/ z/i/ k/a^]"},
    {"fácil", "[ f/A/ s/i/w]"},
    {"último", "[U/w/ tch/i/ m/u]"},
    {"país", "[ p/a/ I/s]"},
    {"saída", "[ s/a/ I/ d/a^]"},
    {"baú", "[ b/a/ U]"},
    {"saúde", "[ s/a/ U/ dj/i]"},
    {"cair", "[ k/a/ I/r]"},
    {"juiz", "[ j/u/ I/s]"},
    {"papai", "[ p/a/ p/A/y]"},
    {"saci", "[ s/a/ s/I]"},
    {"caqui", "[ k/a/ k/I]"},
    {"ave", "[A/ v/i]"},
    {"mar", "[ m/a/r]"},
    {"feliz", "[ f/e^/ l/I/s]"},
    {"rapaz", "[ rr/a/ p/A/s]"},
    {"cidade", "[ s/i/ d/A/ dj/i]"},
    {"noite", "[ n/O^/y/ tch/i]"},
    {"tarde", "[ t/A/r/ dj/i]"},
    {"dia", "[ dj/I/ a^]"},
    {"tio", "[ tch/I/ u]"},
    {"partir", "[ p/a/r/ tch/I/r]"},
    {"leite", "[ l/E^/y/ tch/i]"},
    {"gente", "[ j/E~/ tch/i]"},
    {"ele", "[E^/ l/i]"},
    {"ela", "[E/ l/a^]"},
    {"bola", "[ b/O/ l/a^]"},
    {"porta", "[ p/O/r/ t/a^]"},
    {"hora", "[O/ r/a^]"},
    {"agora", "[a/ g/O/ r/a^]"},
    {"novo", "[ n/O^/ v/u]"},
    {"nove", "[ n/O/ v/i]"},
    {"sete", "[ s/E/ tch/i]"},
    {"muito", "[ m/U~/y/ t/u]"},
    {"pouco", "[ p/O^/w/ k/u]"},
    {"outro", "[O^/w/ t/r/u]"},
    {"dinheiro", "[ dj/i/ nh/E^/y/ r/u]"},
    {"obrigado", "[o^/ b/r/i/ g/A/ d/u]"},
    {"escola", "[i/s/ k/O/ l/a^]"},
    {"estar", "[i/s/ t/A/r]"},
    {"esta", "[E^/s/ t/a^]"},
    {"dez", "[ d/E/s]"},
    {"voz", "[ v/O/s]"},
    {"homens", "[/O^/ m/e~ys]"},
    {"viagem", "[ v/i/ A/ j/e~y]"},
    {"animais", "[a^/ n/i/ m/A/y/s]"},
    {"papéis", "[ p/a/ p/E/y/s]"},
    {"chapéu", "[ x/a/ p/E/w]"},
    {"céu", "[ s/E/w]"},
    {"leão", "[ l/e^/ A~w]"},
    {"coração", "[ k/o^/ r/a/ s/A~w]"},
    {"ainda", "[a/ I~/ d/a^]"},
    {"muitos", "[ m/U~/y/ t/u/s]"},
    {"quero", "[ k/E/ r/u]"},
    {"falar", "[ f/a/ l/A/r]"},
    {"vida", "[ v/I/ d/a^]"},
    {"hoje", "[/O^/ j/i]"},
    {"cabeça", "[ k/a/ b/E^/ s/a^]"},
    {"trabalho", "[ t/r/a/ b/A/ lh/u]"},
    {"janela", "[ j/a^/ n/E/ l/a^]"},
    {"sexta", "[ s/E^/s/ t/a^]"},
    {"feira", "[ f/E^/y/ r/a^]"},
    {"palavra", "[ p/a/ l/A/ v/r/a^]"},
    {"impressora", "[i~/ p/r/e^/ s/O^/ r/a^]"},
    {"advogado", "[a/ dji/ v/o^/ g/A/ d/u]"},
    {"ritmo", "[ rr/I/ tchi/ m/u]"},
    {"pneu", "[ pi/ n/E^/w]"},
    {"quem", "[ k/e~y]"},
    {"aos", "[A/w/s]"},
    {"ninguém", "[ n/i~/ g/E~y]"},
    {"esse", "[E^/ s/i]"},
    // The stressed a before m, n and nh is nasal, an unstressed one reduced;
    // an accented i before n and a consonant is nasal; the final -vel is
    // closed; qu and gu with the u said; a first stressed i or u; the
    // stressed i of -iu is its own syllable; open e and o in the stressed
    // syllable where the ending shows them.
    {"cama", "[ k/A~/ m/a^]"},
    {"ano", "[A~/ n/u]"},
    {"banana", "[ b/a^/ n/A~/ n/a^]"},
    {"falamos", "[ f/a/ l/A~/ m/u/s]"},
    {"índice", "[I~/ dj/i/ s/i]"},
    {"síntese", "[ s/I~/ t/e^/ z/i]"},
    {"possível", "[ p/o^/ s/I/ v/e^/w]"},
    {"amável", "[a^/ m/A/ v/e^/w]"},
    {"sequência", "[ s/e^/ kw/E~/ s/i/ a^]"},
    {"eloquente", "[e^/ l/o^/ kw/E~/ tch/i]"},
    {"linguiça", "[ l/i~/ gw/I/ s/a^]"},
    {"pinguim", "[ p/i~/ gw/I~]"},
    {"saiu", "[ s/a/ I/w]"},
    {"caiu", "[ k/a/ I/w]"},
    {"seguiu", "[ s/e^/ g/I/w]"},
    {"conseguiu", "[ k/o~/ s/e^/ g/I/w]"},
    {"destruiu", "[ d/e^/s/ t/r/u/ I/w]"},
    {"uma", "[U/ m/a^]"},
    {"isso", "[I/ s/u]"},
    {"ilha", "[I/ lh/a^]"},
    {"uso", "[U/ z/u]"},
    {"porque", "[ p/O^/r/ k/i]"},
    {"parque", "[ p/A/r/ k/i]"},
    {"clique", "[ k/l/I/ k/i]"},
    {"toque", "[ t/O/ k/i]"},
    {"segue", "[ s/E/ g/i]"},
    {"verso", "[ v/E/r/ s/u]"},
    {"reto", "[ rr/E/ t/u]"},
    {"secreto", "[ s/e^/ k/r/E/ t/u]"},
    {"nosso", "[ n/O/ s/u]"},
    {"papel", "[ p/a/ p/E/w]"},
    {"argüir", "[a/r/ gw/I/r]"},
    {"bilíngüe", "[ b/i/ l/I~/ gw/i]"},
    {"qüinqüênio", "[ kw/i~/ kw/E^/ n/i/ u]"},
    {"seqüela", "[ s/e^/ kw/E/ l/a^]"},
    {"sequela", "[ s/e^/ kw/E/ l/a^]"},
    {"qüota", "[ kw/O/ t/a^]"},
    // tch is one sound, with no i heard after its t; the stress of àquele
    // and the like is that of aquele, not on the à.
    {"tchau", "[ tch/A/w]"},
    {"tcheco", "[ tch/E/ k/u]"},
    {"àquela", "[a/ k/E/ l/a^]"},
    {"àquele", "[a/ k/E^/ l/i]"},
    {"àqueles", "[a/ k/E^/ l/i/s]"},
    {"àquilo", "[a/ k/I/ l/u]"},
    // Open and closed e and o that no rule can see: the open plural of a
    // closed singular, the strong verbs' open e, and common words.
    {"novos", "[ n/O/ v/u/s]"},
    {"olhos", "[O/ lh/u/s]"},
    {"fizesse", "[ f/i/ z/E/ s/i]"},
    {"tiveram", "[ tch/i/ v/E/ r/a~w]"},
    {"era", "[E/ r/a^]"},
    {"eram", "[E/ r/a~w]"},
    {"foram", "[ f/O^/ r/a~w]"},
    {"força", "[ f/O^/r/ s/a^]"},
    {"fosse", "[ f/O^/ s/i]"},
    {"trouxe", "[ t/r/O^/w/ s/i]"},
    {"verde", "[ v/E^/r/ dj/i]"},
    {"loja", "[ l/O/ j/a^]"},
    {"senhora", "[ s/e^/ nh/O/ r/a^]"},
    {"erro", "[E^/ rr/u]"},
    {"erros", "[E^/ rr/u/s]"},
    {"pode", "[ p/O/ dj/i]"},
    {"modo", "[ m/O/ d/u]"},
    {"move", "[ m/O/ v/i]"},
    {"regras", "[ rr/E/ g/r/a^/s]"},
    {"dezessete", "[ d/e^/ z/e^/ s/E/ tch/i]"},
    {"quatorze", "[ kw/a/ t/O^/r/ z/i]"},
    {"qualquer", "[ kw/a/w/ k/E/r]"},
    {"começa", "[ k/o^/ m/E/ s/a^]"},
    // ck of borrowed words is one k.
    {"click", "[ k/l/i/ k]"},
    // s before c cedilla, written sss once prepared, is one s.
    {"nasça", "[ n/A/ s/a^]"},
    {"desça", "[ d/E^/ s/a^]"},
    // The s of trans- before a vowel is a z.
    {"trânsito", "[ t/r/A~/ z/i/ t/u]"},
    {"transação", "[ t/r/a~/ z/a/ s/A~w]"},
};

TEST(ShippedRules, GiveTheIntendedPhoneticStrings) {
  ASSERT_TRUE(LoadRules(FOLIANTE_SOURCE_DIR "/data/regras.rgr"));
  ASSERT_TRUE(LoadExceptions(FOLIANTE_SOURCE_DIR "/data/portug.exc"));
  for (const Word& w : kWords)
    EXPECT_EQ(TranslateText(platform::Utf8ToCp1252(w.utf8)), w.phonetic) << w.utf8;
  FreeRules();
}

TEST(ShippedRules, ASentenceIsTheWordsInTurn) {
  ASSERT_TRUE(LoadRules(FOLIANTE_SOURCE_DIR "/data/regras.rgr"));
  ASSERT_TRUE(LoadExceptions(FOLIANTE_SOURCE_DIR "/data/portug.exc"));
  EXPECT_EQ(TranslateText(platform::Utf8ToCp1252("Não sei se ele vem")),
            "[ n/A~w][ s/E^/y][ s/i][E^/ l/i][ v/e~y]");
  FreeRules();
}

// Any CP1252 text gives whole words: brackets in pairs, nothing between
// them, and every unit from the rules or the letter-sound default.
TEST(ShippedRules, AnyTextGivesWellFormedWords) {
  ASSERT_TRUE(LoadRules(FOLIANTE_SOURCE_DIR "/data/regras.rgr"));
  ASSERT_TRUE(LoadExceptions(FOLIANTE_SOURCE_DIR "/data/portug.exc"));
  std::minstd_rand random(11);
  for (int round = 0; round < 500; ++round) {
    std::string text;
    int length = random() % 120;
    for (int i = 0; i < length; ++i) {
      int kind = random() % 4;
      text += kind == 0   ? static_cast<char>(random() % 256)
              : kind == 1 ? ' '
                          : "aeiouqglmnrsxc"[random() % 14];
    }
    std::string out = TranslateText(text);
    int depth = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] == '[' && (i == 0 || out[i - 1] == ']')) ++depth;
      if (out[i] == ']' && (i + 1 == out.size() || out[i + 1] == '[')) --depth;
      ASSERT_GE(depth, 0) << out;
      ASSERT_LE(depth, 1) << out;
    }
    EXPECT_EQ(depth, 0) << out;
    EXPECT_TRUE(out.empty() || (out.front() == '[' && out.back() == ']')) << out;
  }
  FreeRules();
}

}  // namespace
