// SPDX-License-Identifier: GPL-3.0-or-later
// Line filling, hyphenation and justification.
//
// A line is only tested for its width at blank runs, so a word may take it
// past the width until the next blank run. The capacity of a line is kept
// without losing text: a word (or a blank run) that reaches kLineCapacity
// characters finishes the line there, exactly as the next blank run would
// have (the cut never looks beyond column width + 1, which is always
// present), and the rest of the word goes on on the next line. Blanks that
// would pass the capacity by more than one are dropped, as the cut drops
// them anyway; the blank run then finishes the line at once. While a
// line is being rebuilt from the cut-off rest (indent plus carry) it may
// briefly hold up to twice the capacity; the buffers are sized for that.
#include "app/line_filling.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/text.h"

namespace {

constexpr int kBufferSize = 2 * kLineCapacity + 2;
constexpr int kTabColumns = 8;

// Positions are 1-based: g_text[p - 1] is the character at p and
// g_styles[p] its style; g_styles[0] is always 0.
std::string g_text;
std::array<StyleValue, kBufferSize + 1> g_styles{};
bool g_line_started = false;  // NextColumn != 0
std::string g_carry;
std::array<StyleValue, kBufferSize + 1> g_carry_styles{};  // 1-based like g_styles

// The character sets of the syllable rule, in code page 1252.
constexpr std::string_view kMayEndSyllable =
    "AEINORSUaeinorsu\xC0\xC1\xC2\xC3\xC9\xCA\xCD\xD3\xD4\xD5\xDA"
    "\xE0\xE1\xE2\xE3\xE9\xEA\xED\xF3\xF4\xF5\xFA";
constexpr std::string_view kMayBeginSyllable = "BCDFGHJLMNPQRSTVXZbcdfgjlmnpqrstvxz\xC7\xE7";
constexpr std::string_view kVowel =
    "AEIOUaeiou\xC0\xC1\xC2\xC3\xC9\xCA\xCD\xD3\xD4\xD5\xDA"
    "\xE0\xE1\xE2\xE3\xE9\xEA\xED\xF3\xF4\xF5\xFA";

// The sets as one table of bits, looked up once per character.
constexpr uint8_t kEndsBit = 1, kBeginsBit = 2, kVowelBit = 4;
constexpr std::array<uint8_t, 256> kSyllableSets = [] {
  std::array<uint8_t, 256> sets{};
  for (char c : kMayEndSyllable) sets[static_cast<uint8_t>(c)] |= kEndsBit;
  for (char c : kMayBeginSyllable) sets[static_cast<uint8_t>(c)] |= kBeginsBit;
  for (char c : kVowel) sets[static_cast<uint8_t>(c)] |= kVowelBit;
  return sets;
}();

bool InSet(uint8_t set, char c) {
  return kSyllableSets[static_cast<uint8_t>(c)] & set;
}

// An address, an e-mail or anything with digits in it is not a word of the
// language: dividing it at a syllable would change what it says.
bool DividesLikeAWord(std::string_view token) {
  for (char c : token)
    if (c == '/' || c == '@' || (c >= '0' && c <= '9')) return false;
  for (size_t at = 0; (at = token.find('.', at)) != std::string_view::npos; ++at) {
    if (at < 3) continue;
    std::string_view before = token.substr(at - 3, 3);
    if ((before[0] | 0x20) == 'w' && (before[1] | 0x20) == 'w' && (before[2] | 0x20) == 'w')
      return false;
  }
  return true;
}

int Length() {
  return static_cast<int>(g_text.size());
}
char At(int p) {
  return g_text[static_cast<size_t>(p - 1)];
}

// The characters between the blanks around position p (p itself is not
// a blank).
std::string_view TokenAround(int p) {
  const std::string_view line = g_text;
  const size_t blank_before = line.rfind(' ', static_cast<size_t>(p - 1));
  const size_t start = blank_before == std::string_view::npos ? 0 : blank_before + 1;
  const size_t end = std::min(line.find(' ', static_cast<size_t>(p - 1)), line.size());
  return line.substr(start, end - start);
}

// A syllable boundary before p is taken only inside a word of the
// language, and only where at least two letters stay on either side.
bool SyllableCutAllowed(int p) {
  const std::string_view token = TokenAround(p);
  const size_t at = static_cast<size_t>(p - 1) - static_cast<size_t>(token.data() - g_text.data());
  // A divided word keeps two letters at least on each side of its hyphen.
  auto letters = [](std::string_view part) {
    return std::count_if(part.begin(), part.end(), platform::IsCp1252Letter);
  };
  return letters(token.substr(0, at)) >= 2 && letters(token.substr(at)) >= 2 &&
         DividesLikeAWord(token);
}

void Push(char c, StyleValue style) {
  if (Length() >= kBufferSize) return;
  g_text += c;
  g_styles[g_text.size()] = style;
}

void Insert(int p, int count, char c, StyleValue style) {
  count = std::min(count, kBufferSize - Length());
  if (count <= 0) return;
  const int length = Length();
  std::copy_backward(g_styles.begin() + p, g_styles.begin() + length + 1,
                     g_styles.begin() + length + 1 + count);
  std::fill(g_styles.begin() + p, g_styles.begin() + p + count, style);
  g_text.insert(static_cast<size_t>(p - 1), static_cast<size_t>(count), c);
}

void Erase(int p, int count) {
  const int length = Length();
  std::copy(g_styles.begin() + p + count, g_styles.begin() + length + 1, g_styles.begin() + p);
  g_text.erase(static_cast<size_t>(p - 1), static_cast<size_t>(count));
}

void DropTrailingBlanks() {
  while (!g_text.empty() && g_text.back() == ' ') g_text.pop_back();
}

// The line with the indent and text, without the capacity check.
// Styles past the end of the line are never read, so only the line's own
// positions are set.
void PlaceLine(const RunContext& ctx, std::string_view text) {
  const int indent = LineIndent(ctx) - 1;
  std::fill_n(g_styles.begin(), indent + 1, 0);
  g_text.assign(static_cast<size_t>(indent), ' ');
  const size_t n = std::min(text.size(), static_cast<size_t>(kBufferSize - indent));
  g_text.append(text.data(), n);
  std::copy_n(g_carry_styles.begin() + 1, n, g_styles.begin() + indent + 1);
  g_line_started = true;
}

void BreakLine(const RunContext& ctx);
void JustifyLine(const RunContext& ctx);
void CentreLine(const RunContext& ctx);

// The line as it stands goes out; the buffer is then refilled.
void PutOutLine(FinishedLines& out) {
  FinishedLine& line = out.emplace_back();
  line.text = g_text;
  line.styles.assign(g_styles.begin() + 1, g_styles.begin() + 1 + g_text.size());
}

// Steps that end a full line in the middle of a paragraph.
void FinishLine(const RunContext& ctx, FinishedLines& out) {
  BreakLine(ctx);
  if (ctx.CentreParagraph) {
    CentreLine(ctx);
  } else if (ctx.settings->Justify) {
    JustifyLine(ctx);
  }
  PutOutLine(out);
  PlaceLine(ctx, g_carry);
}

void KeepCapacity(const RunContext& ctx, FinishedLines& out) {
  while (Length() > kLineCapacity) FinishLine(ctx, out);
}

void AppendRun(const RunContext& ctx, std::string_view token, bool blanks, FinishedLines& out) {
  if (!g_line_started) StartLine(ctx, "", out);
  const StyleValue style = ctx.CurrentStyle;
  // One blank past the capacity is kept: it separates the word at the end
  // of the line from the next one when that word is carried over.
  const int limit = blanks ? kLineCapacity + 1 : kLineCapacity;
  while (!token.empty()) {
    if (Length() >= limit) {
      if (blanks) return;
      FinishLine(ctx, out);
      continue;
    }
    const size_t n = std::min(token.size(), static_cast<size_t>(limit - Length()));
    std::fill_n(g_styles.begin() + Length() + 1, n, style);
    g_text.append(token.data(), n);
    token.remove_prefix(n);
  }
}

}  // namespace

// However wide "MD" or the settings make it, a line ends inside the paper,
// also a line cut inside a long word, which gets its hyphen one column
// further.
int LineWidth(const RunContext& ctx) {
  const int columns = ctx.FootnoteMode ? ctx.FootnoteColumns : ctx.BodyColumns;
  const int room = std::max(1, columns - 1);
  return std::clamp(ctx.RightMargin, 1, std::min(kLineCapacity - 1, room));
}
int LineIndent(const RunContext& ctx) {
  return std::clamp(ctx.LeftMargin, 1, LineWidth(ctx));
}

void ResetLineFilling() {
  g_text.clear();
  g_text.reserve(kBufferSize);
  g_carry.clear();
  g_carry.reserve(kBufferSize);
  g_styles.fill(0);
  g_carry_styles.fill(0);
  g_line_started = false;
}

void StartLine(const RunContext& ctx, std::string_view text, FinishedLines& out) {
  PlaceLine(ctx, text);
  KeepCapacity(ctx, out);
}

// A tab stands for the blanks up to the next tab stop of the line being
// filled, one every kTabColumns columns; like any blank run it may end the
// line.
void AppendWord(const RunContext& ctx, std::string_view token, FinishedLines& out) {
  for (size_t tab; (tab = token.find('\t')) != std::string_view::npos;) {
    AppendRun(ctx, token.substr(0, tab), false, out);
    AppendBlanks(ctx, std::string(static_cast<size_t>(kTabColumns - Length() % kTabColumns), ' '),
                 out);
    token.remove_prefix(tab + 1);
  }
  AppendRun(ctx, token, false, out);
}

void AppendBlanks(const RunContext& ctx, std::string_view token, FinishedLines& out) {
  AppendRun(ctx, token, true, out);
  if (Length() + 1 <= LineWidth(ctx)) return;
  FinishLine(ctx, out);
}

void FillToken(RunContext& ctx, const Token& token, FinishedLines& out) {
  switch (token.kind) {
    case TokenKind::Blanks:
      AppendBlanks(ctx, token.text, out);
      break;
    case TokenKind::Word:
      AppendWord(ctx, token.text, out);
      break;
    case TokenKind::End:
      EndParagraph(ctx, out);
      break;
    case TokenKind::Command:
      break;
  }
}

namespace {

void BreakLine(const RunContext& ctx) {
  g_carry.clear();
  const int w = LineWidth(ctx);
  const int length = Length();
  if (length <= w) return;
  const bool syllables = ctx.settings->Hyphenate && ctx.settings->Justify;
  int p = w + 1;
  for (int q = w + 1; q >= 2; --q) {
    if (At(q) == ' ' ||
        (syllables && q < w && InSet(kEndsBit, At(q - 1)) && InSet(kBeginsBit, At(q)) &&
         InSet(kVowelBit, At(q + 1)) && SyllableCutAllowed(q))) {
      p = q;
      break;
    }
  }
  int e = p - 1;
  while (e > 0 && At(e) == ' ') --e;
  if (e == 0) e = w;
  int q = e + 1;
  while (q <= length && At(q) == ' ') ++q;
  if (q <= length) {
    g_carry.assign(g_text, static_cast<size_t>(q - 1));
    std::copy(g_styles.begin() + q, g_styles.begin() + length + 1, g_carry_styles.begin() + 1);
  }
  const char c = At(e + 1);
  const StyleValue c_style = g_styles[e + 1];
  // A token cut at the width only because it is longer than the line gets
  // no hyphen when it is not a word: an address must stay as it is written.
  const bool hyphen = At(e) != ' ' && InSet(kBeginsBit, c) && DividesLikeAWord(TokenAround(e + 1));
  g_text.resize(static_cast<size_t>(e));
  if (At(e) == ' ') {
    g_text.pop_back();
  } else if (hyphen) {
    Push('-', c_style);
  }
}

void JustifyLine(const RunContext& ctx) {
  DropTrailingBlanks();
  if (g_text.empty()) return;
  const int w = LineWidth(ctx);
  const int s = static_cast<int>(g_text.find_first_not_of(' ')) + 1;
  if (g_text.find(' ', static_cast<size_t>(s)) == std::string::npos) return;
  while (Length() < w) {
    for (int q = Length() - 1; q > s && Length() < w; --q) {
      if (At(q) == ' ') Insert(q, 1, ' ', g_styles[q]);
    }
  }
}

void CentreLine(const RunContext& ctx) {
  DropTrailingBlanks();
  if (g_text.empty()) return;
  Erase(1, static_cast<int>(g_text.find_first_not_of(' ')));
  const int length = Length();
  int n = (LineWidth(ctx) - LineIndent(ctx) + 1 - length) / 2 + LineIndent(ctx) - 1;
  n = std::min(n, kLineCapacity - length);
  if (n > 0) Insert(1, n, ' ', 0);
}

}  // namespace

void EndParagraph(RunContext& ctx, FinishedLines& out) {
  // The carry only starts the loop here; BreakLine refills it from the line.
  g_carry = g_line_started ? g_text : std::string(" ");
  while (!g_carry.empty()) {
    BreakLine(ctx);
    if (ctx.CentreParagraph) {
      CentreLine(ctx);
    } else if (!g_carry.empty() && ctx.settings->Justify) {
      JustifyLine(ctx);
    }
    PutOutLine(out);
    PlaceLine(ctx, g_carry);
  }
  g_line_started = false;
  g_text.clear();
  ctx.AtParagraphStart = true;
  ctx.CentreParagraph = false;
}
