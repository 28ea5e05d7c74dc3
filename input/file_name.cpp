// SPDX-License-Identifier: GPL-3.0-or-later
// File-name input with a spoken list of the matching files.
//
// The list is drawn over the screen just below the prompt, in its own
// colours, and the screen under it is saved first and put back afterwards,
// so the dialogue around it looks as it did. The current directory is that
// of the mask while the list is shown, and is restored on every way out.
//
// Names come from Linux in UTF-8 and are shown, spoken and returned in
// CP1252 like every other text of the program; a name with characters that
// CP1252 lacks, or with control characters, is listed with "?" in their
// place.
#include "input/file_name.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "console/keys.h"
#include "console/screen.h"
#include "console/window.h"
#include "input/line_editor.h"
#include "input/screen_review.h"
#include "platform/dirs.h"
#include "platform/file_kind.h"
#include "platform/text.h"
#include "speech/speak.h"

namespace fs = std::filesystem;

namespace {

constexpr char kTabAnswer[] = "@TAB@";
constexpr int kFileNameLength = 255;

// Typed characters the list takes as commands: read the current entry, and
// wait for a key.
constexpr uint8_t kKeyRead = 222, kKeyWait = 223;
constexpr uint8_t kCodeF5 = FunctionKeyCode(5), kCodeCtrlF5 = CtrlFunctionKeyCode(5);
constexpr int kPageMoves = 10;

constexpr uint8_t kListText = 15, kListBack = 6, kMarkedText = 2, kReadText = 14;

// Accented and other letters from 128 on sort with their base letter; the
// rest of the upper half sorts after every letter.
struct Fold {
  char result;
  int low, high;  // inclusive
};
constexpr Fold kFolds[] = {
    {'A', 131, 134}, {'A', 142, 143}, {'A', 160, 160},    {'A', 192, 197},    {'A', 224, 229},
    {'C', 128, 128}, {'C', 135, 135}, {'C', 199, 199},    {'C', 231, 231},    {'E', 130, 130},
    {'E', 136, 138}, {'E', 144, 144}, {'E', 200, 203},    {'E', 232, 235},    {'I', 139, 141},
    {'I', 161, 161}, {'I', 204, 207}, {'I', 236, 239},    {'N', 164, 165},    {'N', 209, 209},
    {'N', 241, 241}, {'O', 147, 149}, {'O', 153, 153},    {'O', 162, 162},    {'O', 210, 214},
    {'O', 242, 246}, {'U', 129, 129}, {'U', 150, 151},    {'U', 154, 154},    {'U', 163, 163},
    {'U', 217, 220}, {'U', 249, 252}, {'X', 215, 215},    {'X', 247, 247},    {'Y', 152, 152},
    {'Y', 221, 221}, {'Y', 253, 253}, {'\x91', 198, 198}, {'\x91', 230, 230},
};
constexpr char kFoldOthers = '\xFE';

constexpr std::array<char, 128> MakeFoldTable() {
  std::array<char, 128> table{};
  for (char& c : table) c = kFoldOthers;
  for (const Fold& f : kFolds)
    for (int code = f.low; code <= f.high; ++code)
      table[static_cast<size_t>(code - 128)] = f.result;
  return table;
}
constexpr std::array<char, 128> kFoldTable = MakeFoldTable();

bool MatchFrom(std::string_view name, std::string_view pattern) {
  // Iterative wildcard matching with one backtrack point per "*".
  size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || platform::Cp1252Upper(static_cast<unsigned char>(pattern[p])) ==
                                  platform::Cp1252Upper(static_cast<unsigned char>(name[n])))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The last name picked from a list, as shown and as its bytes on disk.
std::string g_chosen;
std::string g_chosen_on_disk;

struct FileEntry {
  std::string name;        // CP1252
  std::string short_name;  // Linux has no 8.3 names: the name itself
  std::string on_disk;     // the name's own bytes
  bool marked = false;
  std::string sort_key;
};

struct ListWindow {
  int left = 1, top = 1, right = 80, bottom = 1;
  int column_width = 80;
  int scroll_top = 0;
  int last_shown = 0;
  std::string prefix;
};

struct Chooser {
  std::vector<FileEntry> entries;
  ListWindow w;
  int current = 0;
  int highlighted = -1;  // the row drawn in the reading colour
  uint8_t search_letter = 0;

  int Count() const { return static_cast<int>(entries.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  bool Visible(int i) const { return i >= w.scroll_top && i <= w.last_shown && Valid(i); }
};

void DrawRow(const Chooser& c, int i, uint8_t colour) {
  SetTextColour(colour);
  SetBackColour(kListBack);
  MoveCursor(c.w.left, c.w.top + (i - c.w.scroll_top));
  std::string row = c.w.prefix + c.entries[static_cast<size_t>(i)].name;
  row.resize(static_cast<size_t>(c.w.column_width), ' ');
  ConsoleWrite(row.data(), row.size());
}

void DrawEntry(const Chooser& c, int i) {
  DrawRow(c, i, c.entries[static_cast<size_t>(i)].marked ? kMarkedText : kListText);
}

// Rows below the last entry keep what the screen showed.
void DrawList(Chooser& c) {
  for (int i = c.w.scroll_top; i <= c.w.last_shown && c.Valid(i); ++i) DrawEntry(c, i);
  c.highlighted = -1;
}

void ScrollTo(Chooser& c, int i, bool force) {
  bool moved = false;
  while (i < c.w.scroll_top && c.w.scroll_top > 0) {
    --c.w.scroll_top;
    --c.w.last_shown;
    moved = true;
  }
  while (c.w.last_shown < i && c.w.last_shown < c.Count() - 1) {
    ++c.w.scroll_top;
    ++c.w.last_shown;
    moved = true;
  }
  if (moved || force) DrawList(c);
}

// Only the entry being read out is in the reading colour.
void Highlight(Chooser& c, int i) {
  if (c.highlighted != i && c.Visible(c.highlighted)) DrawEntry(c, c.highlighted);
  DrawRow(c, i, kReadText);
  c.highlighted = i;
  MoveCursor(c.w.left, c.w.top + (i - c.w.scroll_top));
}

void ReadOut(Chooser& c, uint8_t key, bool two_byte) {
  const FileEntry& entry = c.entries[static_cast<size_t>(c.current)];
  Highlight(c, c.current);
  if (two_byte && key == kCodeRight) {
    SpellText(entry.name);
  } else if (two_byte && key == kCodeLeft) {
    SpellText(entry.short_name);
  } else {
    if (entry.marked) SoundBeep();
    SpeakText(entry.name);
  }
}

void SetMarks(Chooser& c, int from, int to, bool marked) {
  for (int i = std::max(from, 0); i <= to && c.Valid(i); ++i)
    c.entries[static_cast<size_t>(i)].marked = marked;
}

// Moving past either end leaves the current entry one step outside the
// list, where Enter chooses nothing; one step back returns to the list.
void Move(Chooser& c, int step) {
  c.current = std::clamp(c.current + step, -1, c.Count());
}

// Letters are compared as the sort keys have them: "o" finds "Ótimo.txt".
void SearchLetter(Chooser& c) {
  const std::string wanted = FileSortKey(std::string(1, static_cast<char>(c.search_letter)));
  for (int i = std::max(c.current + 1, 0); i < c.Count(); ++i) {
    const std::string& key = c.entries[static_cast<size_t>(i)].sort_key;
    if (!key.empty() && key[0] == wanted[0]) {
      c.current = i;
      return;
    }
  }
  SoundBeep();
}

struct KeyRead {
  uint8_t key;
  bool two_byte;
};

KeyRead ReadKey() {
  const uint8_t k = WaitKey();
  if (k != 0) return {k, false};
  return {WaitKey(), true};
}

// One key of the chooser; false when it ends the pass.
bool HandleKey(Chooser& c, KeyRead k) {
  const bool shift = LastKeyMods() & kModShift;
  if (k.two_byte ? IsReviewKey(0, k.key) : IsReviewKey(k.key, 0)) {
    ScreenReview();
    return true;
  }
  if (!k.two_byte) {
    switch (k.key) {
      case ' ':
        if (c.Valid(c.current)) c.entries[static_cast<size_t>(c.current)].marked ^= true;
        return true;
      case '+':
      case '-':
        if (c.Valid(c.current)) c.entries[static_cast<size_t>(c.current)].marked = k.key == '+';
        return true;
      case '*':
      case '/':
        SetMarks(c, 0, c.Count() - 1, k.key == '*');
        DrawList(c);
        return true;
      case kKeyRead:
        return true;
      case kKeyWait:
        while (!KeyAvailable()) WaitMessage();
        return true;
      default:
        return false;
    }
  }
  switch (k.key) {
    case kCodeUp:
      if (shift && c.Valid(c.current) && c.entries[static_cast<size_t>(c.current)].marked) {
        c.entries[static_cast<size_t>(c.current)].marked = false;
        SoundClick();
      }
      Move(c, -1);
      return true;
    case kCodePageUp:
      Move(c, -kPageMoves);
      return true;
    case kCodeDown:
      if (shift && c.Valid(c.current)) {
        FileEntry& entry = c.entries[static_cast<size_t>(c.current)];
        if (!entry.marked) SoundBeep();
        entry.marked = true;
      }
      Move(c, 1);
      if (shift && c.Valid(c.current)) c.entries[static_cast<size_t>(c.current)].marked = true;
      return true;
    case kCodePageDown:
      Move(c, kPageMoves);
      return true;
    case kCodeHome:
    case kCodeCtrlPageUp:
      if (shift) {
        SetMarks(c, 0, std::min(c.current, c.Count() - 1), true);
        SoundBeep();
        DrawList(c);
      }
      c.current = 0;
      return true;
    case kCodeEnd:
    case kCodeCtrlPageDown:
      if (shift) {
        SetMarks(c, c.current, c.Count() - 1, true);
        SoundBeep();
        DrawList(c);
      }
      c.current = c.Count() - 1;
      return true;
    case kCodeF5: {
      const KeyRead letter = ReadKey();
      c.search_letter = letter.key;
      SearchLetter(c);
      return true;
    }
    case kCodeCtrlF5:
      SearchLetter(c);
      return true;
    case kCodeLeft:
    case kCodeRight:
      return true;
    default:
      return false;
  }
}

// The chooser's passes: every pass begins by reading out the current entry
// and goes on while keys move, mark or re-read; a key that ends a pass is
// Enter, Esc, Tab or one that only asks for the entry to be read again.
KeyRead RunChooser(Chooser& c) {
  for (;;) {
    c.current = std::clamp(c.current, 0, c.Count() - 1);
    ScrollTo(c, c.current, true);
    KeyRead k{kKeyRead, false};
    for (;;) {
      const bool goes_on = HandleKey(c, k);
      if (!c.Valid(c.current)) {
        SoundBeep();
        ScrollTo(c, c.current, false);
        MoveCursor(c.w.right, c.w.bottom);
      } else {
        ScrollTo(c, c.current, false);
        if (goes_on) ReadOut(c, k.key, k.two_byte);
      }
      if (!goes_on) break;
      while (SpeechBusy() && !KeyAvailable()) WaitMessage();
      k = ReadKey();
    }
    if (!k.two_byte && (k.key == kKeyEnter || k.key == kKeyEsc || k.key == kKeyTab)) return k;
  }
}

// A Linux name may hold control characters, which the console would carry
// out (a line end, a carriage return, a backspace, the bell) instead of
// showing; they become "?" like the characters CP1252 lacks.
std::string ToCp1252Name(const std::string& raw) {
  std::string name = platform::IsUtf8Text(raw) ? platform::Utf8ToCp1252(raw) : raw;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; }, '?');
  return name;
}

std::vector<FileEntry> ListFiles(const std::string& pattern) {
  std::vector<FileEntry> entries;
  std::error_code ec;
  fs::directory_iterator it(".", fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string raw = it->path().filename().string();
    if (raw.empty() || raw[0] == '.') continue;
    // Directories, devices, pipes and sockets are not files to print.
    std::error_code kind_ec;
    if (!it->is_regular_file(kind_ec) || kind_ec) continue;
    std::string name = ToCp1252Name(raw);
    if (!MatchesFilePattern(name, pattern)) continue;
    // Only texts are offered: a PDF beside its text would print as noise.
    if (!platform::NotTextKind(raw).empty()) continue;
    entries.push_back({name, name, raw, false, FileSortKey(name)});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FileEntry& a, const FileEntry& b) { return a.sort_key < b.sort_key; });
  return entries;
}

struct SavedArea {
  int left, top, right, bottom;
  std::vector<uint8_t> chars, attrs;
  uint8_t attribute;
  int column, row;
};

SavedArea SaveArea(int left, int top, int right, int bottom) {
  SavedArea s{left, top, right, bottom, {}, {}, TextAttribute(), CursorColumn(), CursorRow()};
  for (int r = top; r <= bottom; ++r)
    for (int col = left; col <= right; ++col) {
      s.chars.push_back(ScreenChar(col, r));
      s.attrs.push_back(ScreenAttr(col, r));
    }
  return s;
}

// Each row is written back in runs of equal attribute.
void RestoreArea(const SavedArea& s) {
  const int width = s.right - s.left + 1;
  for (int r = s.top; r <= s.bottom; ++r) {
    const size_t row_start = static_cast<size_t>(r - s.top) * static_cast<size_t>(width);
    int col = 0;
    while (col < width) {
      const uint8_t attr = s.attrs[row_start + static_cast<size_t>(col)];
      int end = col;
      while (end < width && s.attrs[row_start + static_cast<size_t>(end)] == attr) ++end;
      SetTextAttribute(attr);
      MoveCursor(s.left + col, r);
      ConsoleWrite(reinterpret_cast<const char*>(s.chars.data() + row_start + col),
                   static_cast<size_t>(end - col));
      col = end;
    }
  }
  SetTextAttribute(s.attribute);
  MoveCursor(s.column, s.row);
}

}  // namespace

std::string FileSortKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
      c = static_cast<char>(u - 32);
    else if (u >= 128)
      c = kFoldTable[u - 128];
  }
  return key;
}

bool MatchesFilePattern(std::string_view name, std::string_view pattern) {
  if (MatchFrom(name, pattern)) return true;
  // "name.*" also matches "name", as a name without an extension has an
  // empty one.
  const size_t dot = pattern.rfind('.');
  if (dot == std::string_view::npos) return false;
  if (pattern.find_first_not_of('*', dot + 1) != std::string_view::npos) return false;
  return MatchFrom(name, pattern.substr(0, dot)) && name.find('.') == std::string_view::npos;
}

namespace {

// ChooseFile; `had_list` is false when there was no list to choose from (a
// folder that cannot be entered, or no matching file).
std::string ChooseListed(int left, int top, int right, int bottom, const std::string& mask,
                         bool& had_list) {
  had_list = false;
  std::error_code ec;
  const fs::path remembered = fs::current_path(ec);
  if (ec) return "";
  const size_t slash = mask.rfind('/');
  const std::string dir_part = slash == std::string::npos ? "" : mask.substr(0, slash + 1);
  const std::string name_part = mask.substr(dir_part.size());
  if (!dir_part.empty()) {
    fs::current_path(platform::Cp1252ToUtf8(dir_part), ec);
    if (ec) return "";
  }
  const fs::path listed = fs::current_path(ec);
  const std::string pattern = name_part + (name_part.find('.') != std::string::npos ? "*" : "*.*");
  Chooser c;
  c.entries = ListFiles(pattern);
  if (c.entries.empty()) {
    fs::current_path(remembered, ec);
    return "";
  }
  had_list = true;

  // The area stays on the screen; writing the bottom-right cell is avoided
  // as it would scroll the screen.
  bottom = std::clamp(bottom, 1, ScreenRows);
  top = std::clamp(top, 1, bottom);
  right = std::clamp(right, 1, ScreenColumns);
  left = std::clamp(left, 1, right);
  if (right == ScreenColumns && bottom == ScreenRows) right = ScreenColumns - 1;
  left = std::min(left, right);
  c.w = {left, top, right, bottom, right - left + 1, 0, bottom - top, top == bottom ? "" : " "};
  const SavedArea saved = SaveArea(left, top, right, bottom);

  const KeyRead k = RunChooser(c);
  std::string result;
  if (k.key == kKeyTab) {
    result = kTabAnswer;
  } else if (k.key == kKeyEnter && c.Valid(c.current)) {
    result = c.entries[static_cast<size_t>(c.current)].name;
    g_chosen_on_disk = c.entries[static_cast<size_t>(c.current)].on_disk;
    if (listed != remembered) {
      std::string dir = listed.string();
      if (dir.empty() || dir.back() != '/') dir += '/';
      result = ToCp1252Name(dir) + result;
      g_chosen_on_disk = dir + g_chosen_on_disk;
    }
    g_chosen = result;
  }
  c.entries.clear();
  RestoreArea(saved);
  fs::current_path(remembered, ec);
  return result;
}

// The name chosen in the list takes the place of what was typed, on the
// screen (as much as the line holds: the rows below stay) and aloud.
void ShowChosen(const std::string& name, int column, int row) {
  MoveCursor(column, row);
  ConsoleWrite(name.data(), std::min(name.size(), static_cast<size_t>(ScreenColumns - column)));
  ClearToLineEnd();
  SpeakText(name);
}

}  // namespace

std::string ChooseFile(int left, int top, int right, int bottom, const std::string& mask) {
  bool listed;
  return ChooseListed(left, top, right, bottom, mask, listed);
}

std::string ReadFileName(int list_height) {
  std::string typed;  // kept when a list had nothing to show
  g_chosen.clear();
  for (;;) {
    const int column = CursorColumn(), row = CursorRow();
    std::string answer = typed;
    typed.clear();
    const uint8_t k = ReadLineEdited(answer, column, row, kFileNameLength);
    if (k == kKeyEsc) return "";
    if (k == kKeyEnter && answer.empty()) return "";
    answer = std::string(platform::TrimBlanks(answer));
    if (!answer.empty() && answer.back() != '/' &&
        platform::IsDirectory(platform::Cp1252ToUtf8(answer)))
      answer += '/';
    const size_t slash = answer.rfind('/');
    const std::string dir_part = slash == std::string::npos ? "" : answer.substr(0, slash + 1);
    if (answer.empty()) answer = "*.*";
    const std::string edited = answer;
    const bool listing = k != kKeyEnter || answer.find('*') != std::string::npos;
    if (listing) {
      bool listed;
      answer = ChooseListed(CursorColumn(), CursorRow(), ScreenColumns,
                            CursorRow() + list_height - 1, answer, listed);
      // Nothing matches: the warning tone, and the question again with the
      // name as it was typed, to be mended.
      if (!listed) {
        SoundBeep();
        MoveCursor(column, row);
        typed = edited == "*.*" ? "" : edited;
        continue;
      }
    }
    if (answer == kTabAnswer) {
      SoundClick();
      SoundClick();
      MoveCursor(column, row);
      continue;
    }
    // Esc in the list gives up, whatever directory was typed.
    if (answer.empty()) return "";
    if (answer.find('/') == std::string::npos && answer == g_chosen) {
      g_chosen_on_disk.insert(0, platform::Cp1252ToUtf8(dir_part));
      answer.insert(0, dir_part);
      g_chosen = answer;
    } else if (answer.find('/') == std::string::npos) {
      answer.insert(0, dir_part);
    }
    if (listing) ShowChosen(answer, column, row);
    return answer;
  }
}

std::string FileNameOnDisk(const std::string& answer) {
  if (!g_chosen.empty() && answer == g_chosen) return g_chosen_on_disk;
  return platform::Cp1252ToUtf8(answer);
}
