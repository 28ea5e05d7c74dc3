// SPDX-License-Identifier: GPL-3.0-or-later
// The Braille formatting run. The format commands that lay out print lines
// and pages (paragraph ends, page breaks, footnotes) are carried out here in
// cells and Braille lines; every other command goes to the text reader's
// ExecuteCommand, which sets styles, margins, centring and the title on the
// run context as for print.
#include "app/braille_pages.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

#include "app/braille_settings.h"
#include "app/messages.h"
#include "app/page_device.h"
#include "app/print_settings.h"
#include "app/text_reader.h"
#include "console/keys.h"
#include "console/window.h"
#include "platform/braille.h"
#include "platform/text.h"
#include "speech/speak.h"

namespace {

using platform::BrailleEmphasis;

// Said when the page range ends before the text does; UTF-8 here.
constexpr std::string_view kSayRangeEnded = "Chegou-se à última página a imprimir: ";
constexpr std::string_view kSayRestNotPrinted = "O resto do texto não foi impresso";

// The run context of the Braille run, over the job's settings.
RunContext g_state{PrintSettings, PageMetrics};

// A paragraph longer than this is laid out in parts, each ending with the
// line that was being filled: its words begin the next part.
constexpr size_t kPartChars = 8192;
// The footnote separator: a row of cells of dots 2 and 5.
constexpr int kSeparatorCells = 12;
constexpr char kSeparatorCell = 0x12;

// The paragraph being gathered: its characters and their emphasis.
std::string g_text;
std::vector<BrailleEmphasis> g_emphasis;
// Whether the gathered text begins the paragraph (its leading blanks
// indent the first line).
bool g_paragraph_start = true;

std::string g_hyphen;  // the cells of "-"
int g_page_count = 0;
int g_lines_on_page = 0;  // 0: the next line begins a new page
bool g_range_ended = false;
std::deque<std::string> g_notes;  // footnote lines waiting, as cells
// Blank lines wait for a line that shows something: none ends the text or
// begins a page.
int g_held_blanks = 0;

int Cells() {
  return BrailleSettings.Cells;
}
int Lines() {
  return BrailleSettings.Lines;
}

BrailleEmphasis EmphasisOf(StyleValue style) {
  BrailleEmphasis e = 0;
  if (style & kStyleBold) e |= platform::kBrailleBold;
  if (style & kStyleItalic) e |= platform::kBrailleItalic;
  if (style & kStyleUnderline) e |= platform::kBrailleUnderline;
  if (style & kStyleSuperscript) e |= platform::kBrailleSuperscript;
  if (style & kStyleSubscript) e |= platform::kBrailleSubscript;
  return e;
}

void EmitCells(std::string_view cells) {
  const std::string ascii = platform::CellsToBrailleAscii(cells);
  const size_t end = ascii.find_last_not_of(' ');
  if (end != std::string::npos) Emit(std::string_view(ascii).substr(0, end + 1));
  Emit("\r\n");
}

// ---- pages ---------------------------------------------------------------

void EndRange() {
  g_range_ended = true;
  SetPrintingOn(false);
  g_state.Continue = false;
  g_notes.clear();
}

void PageFull() {
  g_lines_on_page = 0;
  if (g_page_count >= PrintSettings.LastPage) EndRange();
}

// The first line: the title centred in the cells left of the page number,
// which ends in the last cell.
void PageTop() {
  if (g_page_count > 0) Emit("\f");
  ++g_page_count;
  if (!PrintingOn() && g_page_count >= PrintSettings.FirstPage) {
    Announce("IMIMPR", 1);
    SetPrintingOn(true);
  }
  const std::string number = BrailleCellsOf(
      std::to_string(static_cast<long long>(g_page_count) + PrintSettings.FirstPageNumber - 1));
  std::string line(static_cast<size_t>(Cells()), '\0');
  const int number_at = std::max(0, Cells() - static_cast<int>(number.size()));
  line.replace(static_cast<size_t>(number_at), number.size(), number);
  line.resize(static_cast<size_t>(Cells()));
  if (g_state.TitleOn) {
    std::string title = BrailleCellsOf(g_state.Title);
    // At least one blank cell before the number.
    const int room = std::max(0, number_at - 1);
    if (static_cast<int>(title.size()) > room) title.resize(static_cast<size_t>(room));
    const int lead = (room - static_cast<int>(title.size())) / 2;
    line.replace(static_cast<size_t>(lead), title.size(), title);
  }
  EmitCells(line);
  g_lines_on_page = 1;
}

// The waiting footnote lines that fit, at the bottom of the page below the
// separator; the page is then full.
void PutNotes() {
  const int room = Lines() - g_lines_on_page;
  const int block = std::min(room, static_cast<int>(g_notes.size()) + 1);
  for (int i = block; i < room; ++i) EmitCells({});
  EmitCells(std::string(kSeparatorCells, kSeparatorCell));
  for (int i = 1; i < block; ++i) {
    EmitCells(g_notes.front());
    g_notes.pop_front();
  }
  g_lines_on_page = Lines();
  PageFull();
}

// As in print: the footnotes go down once they would no longer all fit
// after one more line of text, when at least the separator and one of them
// fit. True when they were put on the page (which is then full).
bool NotesDue() {
  if (g_notes.empty() || g_lines_on_page == 0) return false;
  const int room = Lines() - g_lines_on_page;
  const int need = static_cast<int>(g_notes.size()) + 1;
  if (need < room || room < 2) return false;
  PutNotes();
  return true;
}

void FlushNotes() {
  while (!g_notes.empty() && !g_range_ended) {
    if (g_lines_on_page == 0) PageTop();
    if (Lines() - g_lines_on_page < 2) {
      PageFull();
      continue;
    }
    PutNotes();
  }
}

bool ShowsNothing(std::string_view cells) {
  return cells.find_first_not_of('\0') == std::string_view::npos;
}

void PutBodyLine(const std::string& cells) {
  while (g_lines_on_page == 0 || NotesDue()) {
    if (g_range_ended) return;
    if (g_lines_on_page == 0) PageTop();
  }
  EmitCells(cells);
  ++g_lines_on_page;
  NotesDue();
  if (g_lines_on_page >= Lines()) PageFull();
}

void BodyLine(const std::string& cells) {
  if (g_range_ended) return;
  if (ShowsNothing(cells)) {
    ++g_held_blanks;
    return;
  }
  // Those that would begin a page are left out.
  for (; g_held_blanks > 0 && g_lines_on_page != 0 && !g_range_ended; --g_held_blanks)
    PutBodyLine({});
  g_held_blanks = 0;
  PutBodyLine(cells);
}

void PutOutLine(const std::string& cells) {
  if (g_state.FootnoteMode) {
    g_notes.push_back(cells);
  } else {
    BodyLine(cells);
  }
}

// ---- lines ---------------------------------------------------------------

// The line width and indent in cells, from the margins of the run state,
// held so that a line always has room for a cell and the hyphen after it.
int LeastRoom() {
  return static_cast<int>(g_hyphen.size()) + 1;
}
int Width() {
  return std::clamp(g_state.RightMargin, LeastRoom(), Cells());
}
int Indent() {
  return std::clamp(g_state.LeftMargin - 1, 0, Width() - LeastRoom());
}

constexpr size_t kNoStart = static_cast<size_t>(-1);

struct LineBuilder {
  std::string cells;
  bool has_word = false;
  size_t first_char = 0;  // the text position of the line's first word
};

void FinishLine(LineBuilder& line) {
  std::string out = line.cells;
  if (g_state.CentreParagraph) {
    const size_t first = out.find_first_not_of('\0');
    const size_t last = out.find_last_not_of('\0');
    if (first != std::string::npos) {
      const std::string body = out.substr(first, last - first + 1);
      const int indent = Indent();
      const int lead = indent + (Width() - indent - static_cast<int>(body.size())) / 2;
      out = std::string(static_cast<size_t>(std::max(lead, indent)), '\0') + body;
    }
  }
  PutOutLine(out);
  line.cells.assign(static_cast<size_t>(Indent()), '\0');
  line.has_word = false;
}

// The cell where the word of text positions a..b-1 may be cut so that the
// part with the hyphen ends inside `room` cells: the largest such cut the
// dictionary allows, or 0.
int HyphenCut(const platform::BrailleText& braille, size_t a, size_t b, int room) {
  if (!PrintSettings.Hyphenate || BrailleSettings.Hyphenation.empty()) return 0;
  // liblouis reads a dictionary only beside a translation table.
  const std::vector<bool> allowed =
      platform::BrailleHyphenation(BrailleSettings.Table + "," + BrailleSettings.Hyphenation,
                                   std::string_view(g_text).substr(a, b - a));
  int best = 0;
  for (size_t i = 1; i < allowed.size(); ++i) {
    if (!allowed[i]) continue;
    const int cut = braille.first_cell[a + i] - braille.first_cell[a];
    if (cut > 0 && cut + static_cast<int>(g_hyphen.size()) <= room) best = cut;
  }
  return best;
}

// The end of the run of blanks, or of other characters, that begins at
// text position i.
size_t RunEnd(size_t i) {
  const bool blanks = g_text[i] == ' ';
  size_t j = i;
  while (j < g_text.size() && (g_text[j] == ' ') == blanks) ++j;
  return j;
}

std::string_view CellsOf(const platform::BrailleText& braille, size_t a, size_t b) {
  return std::string_view(braille.cells)
      .substr(static_cast<size_t>(braille.first_cell[a]),
              static_cast<size_t>(braille.first_cell[b] - braille.first_cell[a]));
}

// The blanks that begin a paragraph indent its first line, leaving room for
// at least one cell of its first word.
void IndentFirstLine(LineBuilder& line, size_t blanks, int width) {
  const size_t most = static_cast<size_t>(width - 1);
  if (line.cells.size() < most) line.cells.append(std::min(blanks, most - line.cells.size()), '\0');
}

// `cells` after `before` blank cells; the line's first word keeps its place
// in the text, from which the line can be laid out again.
void AddToLine(LineBuilder& line, size_t before, std::string_view cells, size_t word_start) {
  if (!line.has_word) line.first_char = word_start;
  line.cells.append(before, '\0');
  line.cells.append(cells);
  line.has_word = true;
}

// Where a word longer than a whole line, and not to be divided there, is
// cut: at the width, with the hyphen, between the cells of two characters
// where there is such a place (a capital sign stays with its letter). The
// word's characters are a..b-1 of the text, or its rest after a cut when a
// is kNoStart.
int CutAtWidth(const platform::BrailleText& braille, size_t a, size_t b, size_t cells, int room) {
  int cut = std::max(1, room - static_cast<int>(g_hyphen.size()));
  cut = std::min(cut, static_cast<int>(cells) - 1);
  if (a == kNoStart) return cut;
  int between = 0;
  for (size_t k = a + 1; k < b; ++k) {
    const int at = braille.first_cell[k] - braille.first_cell[a];
    if (at > cut) break;
    between = at;
  }
  return between > 0 ? between : cut;
}

// The word of text positions a..b-1 after `gap` blank cells, on the line and
// as many more as it fills: divided where the dictionary allows, or cut when
// it does not fit on a line of its own.
void PlaceWord(LineBuilder& line, const platform::BrailleText& braille, size_t a, size_t b,
               size_t gap, int width) {
  std::string_view word = CellsOf(braille, a, b);
  size_t word_start = a;
  while (!word.empty()) {
    const size_t before = line.has_word ? gap : 0;
    const int room = width - static_cast<int>(line.cells.size() + before);
    if (static_cast<int>(word.size()) <= room) {
      AddToLine(line, before, word, word_start);
      return;
    }
    int cut = word_start == a ? HyphenCut(braille, a, b, room) : 0;
    if (cut == 0 && !line.has_word) cut = CutAtWidth(braille, word_start, b, word.size(), room);
    if (cut > 0) {
      AddToLine(line, before, word.substr(0, static_cast<size_t>(cut)), word_start);
      line.cells.append(g_hyphen);
      word.remove_prefix(static_cast<size_t>(cut));
      // The rest is no longer a whole word of the text: a line it begins
      // cannot be laid out again from the text.
      word_start = kNoStart;
    }
    FinishLine(line);
    g_paragraph_start = false;
  }
}

// After the last word: a whole paragraph's last line is finished, and so is
// a line that begins with the rest of a cut word; the words of any other
// unfinished line stay gathered and begin the next part.
void EndPart(LineBuilder& line, bool whole) {
  if (whole || (line.has_word && line.first_char == kNoStart)) {
    if (line.has_word || g_paragraph_start) FinishLine(line);
  }
  if (whole) {
    g_text.clear();
    g_emphasis.clear();
    g_paragraph_start = true;
    return;
  }
  const size_t keep = line.has_word ? line.first_char : g_text.size();
  g_text.erase(0, keep);
  g_emphasis.erase(g_emphasis.begin(), g_emphasis.begin() + static_cast<long>(keep));
  g_paragraph_start = false;
}

// Lays the gathered text out in lines. With `whole` false the line being
// filled is kept back: its words stay gathered and begin the next part.
void LayOut(bool whole) {
  platform::BrailleText braille;
  if (!platform::TranslateToBraille(BrailleSettings.Table, g_text, g_emphasis, braille)) {
    g_text.clear();
    g_emphasis.clear();
    return;
  }
  const int width = Width();
  LineBuilder line;
  line.cells.assign(static_cast<size_t>(Indent()), '\0');
  size_t gap = 0;  // the cells of the blanks before the next word
  for (size_t i = 0, j = 0; i < g_text.size(); i = j) {
    j = RunEnd(i);
    if (g_text[i] != ' ') {
      PlaceWord(line, braille, i, j, gap, width);
      gap = 0;
    } else if (!line.has_word && g_paragraph_start && i == 0) {
      IndentFirstLine(line, j - i, width);
    } else {
      gap += static_cast<size_t>(braille.first_cell[j] - braille.first_cell[i]);
    }
  }
  EndPart(line, whole);
}

void Gather(std::string_view token) {
  g_text.append(token);
  g_emphasis.insert(g_emphasis.end(), token.size(), EmphasisOf(g_state.CurrentStyle));
  if (g_text.size() > kPartChars && token.front() == ' ') LayOut(false);
}

void EndParagraph() {
  LayOut(true);
  g_state.AtParagraphStart = true;
  g_state.CentreParagraph = false;
}

void PageBreak() {
  EndParagraph();
  if (!g_notes.empty()) {
    FlushNotes();
  } else if (g_lines_on_page > 0) {
    PageFull();
  }
}

void BeginFootnote() {
  RunContext& s = g_state;
  if (!s.AtParagraphStart) EndParagraph();
  s.FootnoteMode = true;
  s.SavedLeftMargin = s.LeftMargin;
  s.SavedRightMargin = s.RightMargin;
  s.SavedStyle = s.CurrentStyle;
  s.CurrentStyle = 0;
}

void EndFootnote() {
  RunContext& s = g_state;
  EndParagraph();
  s.FootnoteMode = false;
  s.LeftMargin = s.SavedLeftMargin;
  s.RightMargin = s.SavedRightMargin;
  s.CurrentStyle = s.SavedStyle;
}

void Command(std::string_view token) {
  std::string_view name = token.substr(0, std::min(token.find('='), token.size()));
  if (name.size() > 4) name = name.substr(0, 4);
  if (name == "NL") {
    EndParagraph();
  } else if (name == "P") {
    PageBreak();
  } else if (name == "IROD" && !g_state.FootnoteMode) {
    BeginFootnote();
  } else if (name == "FROD" && g_state.FootnoteMode) {
    EndFootnote();
  } else {
    if (ExecuteCommand(g_state, token) == CommandEffect::BottomMoved) FitLinesToPaper();
  }
}

void ResetRun() {
  ResetTextReader();
  g_state = RunContext(PrintSettings, PageMetrics);
  g_state.RightMargin = Cells();
  g_state.SavedRightMargin = Cells();
  g_text.clear();
  g_emphasis.clear();
  g_paragraph_start = true;
  g_page_count = 0;
  g_lines_on_page = 0;
  g_range_ended = false;
  g_notes.clear();
  g_held_blanks = 0;
  g_hyphen = BrailleCellsOf("-");
}

// Keys are looked at every so many tokens; Esc stops the run, other keys
// are dropped (a two-byte key whole).
bool EscPressed() {
  static unsigned tokens = 0;
  if (KeyQueueCount() == 0 && (++tokens % 256 != 0 || !KeyAvailable())) return false;
  const uint8_t key = WaitKey();
  if (key == 0 && KeyAvailable()) WaitKey();
  return key == kKeyEsc;
}

}  // namespace

std::string BrailleCellsOf(std::string_view text) {
  platform::BrailleText braille;
  platform::TranslateToBraille(BrailleSettings.Table, text, {}, braille);
  return braille.cells;
}

bool BrailleFormatRun() {
  // PrinterStart has said so already.
  if (!platform::BrailleTableUsable(BrailleSettings.Table)) return false;
  ResetRun();
  // A copy begins on a page of its own, also after a copy that stopped at
  // the end of the page range.
  SetPrintingOn(true);
  Emit("\f");
  if (PrintSettings.FirstPage > 1) {
    SetPrintingOn(false);
    Announce("IMPULAPG", 1);
  }
  g_state.Continue = true;
  while (g_state.Continue) {
    if (EscPressed()) return false;
    const Token& token = NextToken(g_state);
    switch (token.kind) {
      case TokenKind::Blanks:
      case TokenKind::Word:
        Gather(token.text);
        break;
      case TokenKind::Command:
        Command(token.text);
        break;
      case TokenKind::End:
        EndParagraph();
        break;
    }
  }
  if (g_range_ended && TextRemains()) {
    WriteLineAndSpeak(platform::Utf8ToCp1252(kSayRangeEnded) + std::to_string(g_page_count));
    WriteLineAndSpeak(platform::Utf8ToCp1252(kSayRestNotPrinted));
  }
  FlushNotes();
  return true;
}
