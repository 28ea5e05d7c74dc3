// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as a sequence of table words; the readers choose which form of
// each word they write.
#include "ptfront/number_words.h"

namespace ptfront {
namespace {

constexpr uint64_t kLimit = 1000000000000000ULL;  // 10^15

// The words of one group of three digits.
void GroupSequence(int group, std::vector<const NumberWord*>& out) {
  if (group == 100) {
    out.push_back(&kHundredWord);
    return;
  }
  const int h = group / 100, t = group / 10 % 10, u = group % 10;
  if (h != 0) {
    out.push_back(&kHundredWords[h]);
    if (t == 0 && u == 0) return;
    out.push_back(&kAndWord);
  }
  if (t == 1) {
    out.push_back(&kTeenWords[u]);
    return;
  }
  if (t != 0) {
    out.push_back(&kTenWords[t]);
    if (u == 0) return;
    out.push_back(&kAndWord);
  }
  if (u != 0) out.push_back(&kUnitWords[u]);
}

bool IsScaleWord(const NumberWord* word) {
  const NumberWord* first = &kScaleWords[0][0];
  return word >= first && word < first + 8;
}

}  // namespace

std::vector<const NumberWord*> CardinalSequence(uint64_t value, bool feminine) {
  value %= kLimit;
  std::vector<const NumberWord*> out;
  if (value == 0) {
    out.push_back(&kUnitWords[0]);
    return out;
  }
  int groups[5];
  for (int i = 4; i >= 0; --i) {
    groups[i] = static_cast<int>(value % 1000);
    value /= 1000;
  }
  int last = 0;
  for (int i = 0; i < 5; ++i)
    if (groups[i] != 0) last = i;
  bool earlier = false;
  for (int i = 0; i <= last; ++i) {
    if (groups[i] == 0) continue;
    if (i == last && earlier && (groups[i] < 100 || groups[i] % 100 == 0)) out.push_back(&kAndWord);
    // One thousand is "mil" alone, at the start as after millions; one
    // million stays "um milhão".
    if (!(i == 3 && groups[i] == 1)) GroupSequence(groups[i], out);
    if (i < 4) out.push_back(&kScaleWords[i][groups[i] == 1 ? 0 : 1]);
    earlier = true;
  }
  if (feminine && (out.back() == &kUnitWords[1] || out.back() == &kUnitWords[2]))
    out.back() = &kFeminineUnitWords[out.back() == &kUnitWords[1] ? 0 : 1];
  return out;
}

std::string JoinNumberWords(const std::vector<const NumberWord*>& words,
                            const char* NumberWord::*field) {
  std::string out;
  for (const NumberWord* w : words) {
    if (!out.empty()) out += ' ';
    out += w->*field;
  }
  if (!words.empty() && IsScaleWord(words.back())) out += ' ';
  return out;
}

}  // namespace ptfront
