// Phonetic translation: Portuguese text to the built-in synthesiser's
// phonetic string, by a rules file, an exceptions file and stress placing.
#pragma once

#include <string>
#include <string_view>

bool LoadRules(const std::string& path);
bool LoadExceptions(const std::string& path);
void FreeRules();
std::string TranslateText(std::string_view text);
