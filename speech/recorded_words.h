// SPDX-License-Identifier: GPL-3.0-or-later
// The words of the suite's recorded letters and messages, in one table for
// every reader of them: the voice generator makes the recordings from these
// texts, and an outside voice says the same texts where the built-in voice
// plays the recordings.
#pragma once

#include <string>
#include <string_view>

namespace speech_words {

// A recorded message: its text, and the phonemes it is meant to sound as (in
// the library's names, stress and link marks left out), checked against the
// phoneme events of the rendering, as for the number words.
struct Recording {
  const char* name;  // file name without ".wav"
  const char* text;  // UTF-8
  const char* phonemes;
};

// Letter and character sounds, by CP1252 code.
struct CharacterSound {
  int code;
  const char* text;
};

inline constexpr CharacterSound kCharacters[] = {
    {1, "símbolo"},
    {8, "retrocesso"},
    {9, "tabulação"},
    {10, "control enter"},
    {13, "enter"},
    {27, "esc"},
    {32, "espaço"},
    {33, "exclamação"},
    {34, "aspas"},
    {35, "sustenido"},
    {36, "cifrão"},
    {37, "por cento"},
    {38, "é comercial"},
    {39, "apóstrofo"},
    {40, "abre parênteses"},
    {41, "fecha parênteses"},
    {42, "asterisco"},
    {43, "mais"},
    {44, "vírgula"},
    {45, "traço"},
    {46, "ponto"},
    {47, "barra"},
    {48, "zero"},
    {49, "um"},
    {50, "dois"},
    {51, "três"},
    {52, "quatro"},
    {53, "cinco"},
    {54, "seis"},
    {55, "sete"},
    {56, "oito"},
    {57, "nove"},
    {58, "dois pontos"},
    {59, "ponto e vírgula"},
    {60, "menor que"},
    {61, "igual"},
    {62, "maior que"},
    {63, "interrogação"},
    {64, "arroba"},
    {91, "abre colchete"},
    {92, "barra invertida"},
    {93, "fecha colchete"},
    {94, "circunflexo"},
    {95, "sublinhado"},
    {96, "crase"},
    {123, "abre chave"},
    {124, "barra vertical"},
    {125, "fecha chave"},
    {126, "til"},
    {127, "control retrocesso"},
    {128, "euro"},
    {130, "vírgula baixa"},
    {131, "florim"},
    {132, "aspas baixas"},
    {133, "reticências"},
    {134, "adaga"},
    {135, "adaga dupla"},
    {136, "circunflexo"},
    {137, "por mil"},
    {138, "ésse com caron"},
    {139, "aspas angulares"},
    {140, "ó é"},
    {142, "zê com caron"},
    {145, "aspas simples"},
    {146, "aspas simples"},
    {147, "aspas"},
    {148, "aspas"},
    {149, "marcador"},
    {150, "traço"},
    {151, "travessão"},
    {152, "til"},
    {153, "marca comercial"},
    {154, "ésse com caron"},
    {155, "aspas angulares"},
    {156, "ó é"},
    {158, "zê com caron"},
    {159, "ípsilon com trema"},
    {160, "espaço"},
    {161, "exclamação invertida"},
    {162, "centavos"},
    {163, "libras"},
    {164, "símbolo de moeda"},
    {165, "iene"},
    {166, "barra interrompida"},
    {167, "parágrafo"},
    {168, "trema"},
    {169, "copyright"},
    {170, "ordinal feminino"},
    {171, "aspas esquerdas"},
    {172, "negação"},
    {173, "hífen"},
    {174, "marca registrada"},
    {175, "mácron"},
    {176, "grau"},
    {177, "mais ou menos"},
    {178, "elevado ao quadrado"},
    {179, "elevado ao cubo"},
    {180, "acento agudo"},
    {181, "mi"},
    {182, "pi"},
    {183, "ponto no meio"},
    {184, "cedilha"},
    {185, "expoente um"},
    {186, "ordinal masculino"},
    {187, "aspas direitas"},
    {188, "um quarto"},
    {189, "um meio"},
    {190, "três quartos"},
    {191, "interrogação invertida"},
};

// Letters: the same name for both cases, except where the names differ.
inline constexpr const char* kLetterNames[26] = {
    "a",   "bê", "cê", "dê",  "é",    "éfe",  "gê", "agá", "i",  "jota",   "cá",  "éle",     "ême",
    "êne", "ó",  "pê", "quê", "érre", "ésse", "tê", "u",   "vê", "dáblio", "xis", "ípsilon", "zê",
};

// Accented capitals 192..223; the small letters 224..255 sound alike.
inline constexpr const char* kAccented[32] = {
    "a craseado", "a agudo",     "a circunflexo", "a til",         "a com trema",   "a bola",
    "a é",        "cê cedilha",  "é craseado",    "é agudo",       "é circunflexo", "é com trema",
    "i craseado", "i agudo",     "i circunflexo", "i com trema",   "dê cortado",    "êne til",
    "ó craseado", "ó agudo",     "ó circunflexo", "ó til",         "ó com trema",   "vezes",
    "ó cortado",  "u craseado",  "u agudo",       "u circunflexo", "u com trema",   "ípsilon agudo",
    "thorn",      "ésse alemão",
};

// The phonetic alphabet said with Alt and a letter.
inline constexpr const char* kPhoneticAlphabet[26] = {
    "alfa",   "bravo", "chárli",    "delta",  "eco",      "fóxtrote", "golfe",  "hotel",    "índia",
    "júliet", "quilo", "lima",      "maique", "novêmber", "óscar",    "papa",   "quebéque", "rômeo",
    "siérra", "tango", "iuniforme", "víctor", "uísque",   "écsrei",   "iânqui", "zulu",
};

// The messages of the line editor and the speech service (the number, date
// and time words come from the number-word table).
inline constexpr Recording kMessages[] = {
    {"_MENOS", "menos", "menUs"},
    {"_DEL", "apagado", "apagadU"},
    {"_FALACI", "fala das teclas ligada", "fal&dastEkl&zligad&"},
    {"_FALDLG", "fala das teclas desligada", "fal&dastEkl&zdezligad&"},
    {"_VELOC", "velocidade", "velosidadZy"},
    {"_APFCPO", "apagado até o fim do campo", "apagadwatEUfiNdUk&~mpU"},
    {"_APICPO", "apagado até o início do campo", "apagadwatEuinisjUdUk&~mpU"},
    {"_CPOAPA", "campo apagado", "k&~mpwapagadU"},
};

// The text of the sound of character `code` (CP1252), as its recording
// "_" + code says it; null for a character that has none.
inline const char* CharacterText(int code) {
  if (code >= 'A' && code <= 'Z') return kLetterNames[code - 'A'];
  if (code >= 'a' && code <= 'z') {
    // The small j and n are said as their names are usually spelled.
    if (code == 'j') return "jota";
    if (code == 'n') return "ene";
    return kLetterNames[code - 'a'];
  }
  if (code >= 192 && code <= 223) return kAccented[code - 192];
  if (code >= 224) return code == 247 ? "dividido por" : kAccented[code - 224];
  for (const CharacterSound& c : kCharacters)
    if (c.code == code) return c.text;
  return nullptr;
}

// The phonetic alphabet's recording of letter `code`: "a, de alfa".
inline std::string PhoneticText(int code) {
  const int i = code >= 'a' ? code - 'a' : code - 'A';
  if (i < 0 || i >= 26 || (code > 'Z' && code < 'a')) return {};
  return std::string(1, static_cast<char>('a' + i)) + ", de " + kPhoneticAlphabet[i];
}

// The text of the recorded message `key` of the table above ("_DEL"); null
// when the key is not one of them.
inline const char* MessageText(std::string_view key) {
  for (const Recording& m : kMessages)
    if (key == m.name) return m.text;
  return nullptr;
}

}  // namespace speech_words
