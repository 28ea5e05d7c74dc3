// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz targets for the MBROLA voice's front end, one per input it reads:
// FUZZ_TARGET picks the normaliser (the input is a text) or one of the five
// data-file loaders (the input is the file). Whatever was loaded is then
// used on a fixed text, through every step down to the phoneme lines.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ptfront/front_end.h"
#include "ptfront/normalise.h"
#include "ptfront/pronounce.h"
#include "ptfront/prosody.h"

namespace {

std::string g_dir;
std::string g_file;
const std::string kText =
    "Sr. Silva, o CPF de 3 pessoas custa R$ 3,50 em 18/12/2026 às 09:05? Não! 1º lugar... "
    "Ação, coração, guerra, pinguim, lingüiça; txt - arquivo.txt (mar azul).";

std::string Source(const char* name) {
  return std::string(FOLIANTE_SOURCE_DIR) + "/data/mbrola/portug." + name;
}

void LoadAll() {
  ptfront::LoadPronunciation(Source("nrl"), Source("exc"));
  ptfront::LoadAbbreviations(Source("abr"));
  ptfront::LoadProsody(Source("pro"));
  ptfront::LoadDiphoneList(Source("pro"));  // any text file parses as a list
}

void Use() {
  const std::vector<std::string> lines = ptfront::TextToPhonemeLines(kText, 0.8, 1.0);
  for (const std::string& line : lines)
    if (line.size() > 100000) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char templ[] = "/tmp/foliante-ptfront-fuzz-XXXXXX";
  g_dir = mkdtemp(templ) ? templ : "/tmp";
  g_file = g_dir + "/input";
  LoadAll();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string target = FUZZ_TARGET;
  if (target == "normalise") {
    const std::string normal = ptfront::Normalise(input);
    ptfront::TextToPhonemeLines(input, 1.0, 1.0);
    (void)normal;
    return 0;
  }
  std::FILE* f = std::fopen(g_file.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  if (target == "rules") {
    ptfront::LoadRules(g_file);
  } else if (target == "exceptions") {
    ptfront::LoadExceptions(g_file);
  } else if (target == "abbreviations") {
    ptfront::LoadAbbreviations(g_file);
  } else if (target == "prosody") {
    ptfront::LoadProsody(g_file);
  } else if (target == "diphones") {
    ptfront::LoadDiphoneList(g_file);
  }
  Use();
  return 0;
}
