// SPDX-License-Identifier: GPL-3.0-or-later
// The line editor driven by scripted keys: the text, the cursor, the screen
// and what is heard, one table per group of keys.
#include "input/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "console/screen.h"
#include "console/window.h"
#include "speech/settings.h"
#include "tests/input/key_script.h"

using namespace keys;

namespace {

// Ctrl+K says the cursor position, which is how these tests see it.
const Key kSayPosition = CtrlChar('k');

// What one run of the editor leaves behind: the code ReadLineEdited returned, the text as it
// changed it, and just the trace lines written during that run, so a count is not upset by earlier
// runs in the same trace file.
struct EditResult {
  uint8_t code;
  std::string text;
  std::vector<std::string> trace;
};

class LineEditorTest : public ::testing::Test {
 protected:
  // TracePath comes first because its first call sets the environment variables for the trace and
  // the console, which must stand before the program traces anything. Key echo is a setting that
  // outlives a test, so it is switched on again here instead of relying on what the last test
  // left.
  void SetUp() override {
    TracePath();
    ClearScreen();
    DrainQueue();
    SetKeyEcho(true);
  }
  // The count must come before DrainQueue, which empties the pending script and would make the
  // check pass in any case. DrainQueue also takes the key hook away, so no key of this script can
  // reach the next test.
  void TearDown() override {
    EXPECT_EQ(KeysLeft(), 0u) << "the input ended before the script did";
    DrainQueue();
  }

  // Runs the editor once over a scripted session. The text is taken by value, so the caller's
  // proposal stays as it was and the changed copy goes into the result. A text that is not empty
  // acts as a proposed answer, which the first key may replace. The script must hold a key that
  // ends the input, or TypeNext records a failure and sends Esc.
  EditResult Edit(const Script& script, std::string text = "", int x = 1, int y = 1,
                  int max_len = 255) {
    // The mark is the present length of the trace file, so it has to be taken before the first key
    // can be handled.
    const size_t mark = TraceMark();
    // This only stores the script and sets the hook; the keys are pressed one by one from inside
    // ReadLineEdited, whenever it waits.
    TypeLazily(script);
    const uint8_t code = ReadLineEdited(text, x, y, max_len);
    return {code, text, TraceSince(mark)};
  }
};

// Counts the lines that are exactly the given kind, or that begin with it and a blank. So "beep"
// finds the bare line, "open" finds "open carta.txt", and "char a" does not find "char ab". Text
// after a further blank still counts: "speak bom" would match "speak bom dia".
int Count(const std::vector<std::string>& trace, std::string_view kind) {
  return static_cast<int>(std::count_if(trace.begin(), trace.end(), [&](const std::string& l) {
    return l == kind || l.rfind(std::string(kind) + " ", 0) == 0;
  }));
}

// The key may stand anywhere in a "play" line, so a short key also matches longer names that
// contain it.
bool Played(const std::vector<std::string>& trace, std::string_view key) {
  return std::any_of(trace.begin(), trace.end(), [&](const std::string& l) {
    return l.rfind("play ", 0) == 0 && l.find(key) != std::string::npos;
  });
}

// The position said by the last Ctrl+K of the run.
std::string SaidPosition(const std::vector<std::string>& trace) {
  // The search runs backwards because other keys speak as well: after F1 the word comes first and
  // the position last. For the same reason Ctrl+K must be the last key in a script that speaks.
  for (auto it = trace.rbegin(); it != trace.rend(); ++it)
    if (it->rfind("speak ", 0) == 0) return it->substr(6);
  // With nothing spoken the empty string comes back, which equals no expected position, so the
  // comparison fails instead of passing by chance.
  return "";
}

// The same key n times over, as a script; zero gives an empty script.
Script Times(const Key& k, int n) {
  Script s;
  for (int i = 0; i < n; ++i) s.Add(k);
  return s;
}

// One editing session and its outcome. Positions count from 1 and are compared as the spoken text,
// so after typing "abc" the cursor is at "4", one past the last character.
struct EditCase {
  const char* name;
  const char* initial;
  Script keys;  // Ctrl+K and Enter are added at the end
  const char* text;
  const char* position;
};

// The position is that of the cursor before Enter, while the text has lost its trailing blanks, so
// the two need not fit together. Ctrl+Backspace at the end of "um dois tres" removes "tres" and
// leaves the cursor at 9, after the blank, though the text returned is "um dois" with 7
// characters. For Ctrl+S, six letters put the cursor at 7 and two Lefts at 5, so four characters
// go and "ef" stays.
TEST_F(LineEditorTest, EditingKeysChangeTextAndCursor) {
  // The same character as the plain Backspace; only the modifier tells them apart, so it has to
  // travel with the key as far as the editor.
  const Key ctrl_backspace = Ch(8, kModCtrl);
  const EditCase cases[] = {
      {"typing", "", Script("abc"), "abc", "4"},
      {"first key replaces a proposal", "velho", Script("x"), "x", "2"},
      {"first key that moves keeps the proposal", "velho", Script(kRight).Add("x"), "vxelho", "3"},
      {"backspace", "", Script("abc") + Script(kLeft) + Script(kBackspace), "ac", "2"},
      {"backspace at the start", "", Script(kBackspace).Add("a"), "a", "2"},
      {"home and delete", "", Script("abc") + Script(kHome) + Script(kDelete), "bc", "1"},
      {"end after home", "", Script("abc") + Script(kHome) + Script(kEnd).Add("d"), "abcd", "5"},
      {"ctrl+d blanks to the end", "",
       Script("abcdef") + Script(kHome) + Times(kRight, 2) + Script(CtrlChar('d')), "ab", "3"},
      {"ctrl+s deletes before the cursor", "",
       Script("abcdef") + Times(kLeft, 2) + Script(CtrlChar('s')), "ef", "1"},
      {"ctrl+y blanks the field", "", Script("abc") + Script(CtrlChar('y')), "", "1"},
      {"ctrl+u restores the initial text", "antes", Script("novo") + Script(CtrlChar('u')), "antes",
       "1"},
      {"ctrl+backspace after the last word", "", Script("um dois tres") + Script(ctrl_backspace),
       "um dois", "9"},
      {"ctrl+backspace at a word start", "",
       Script("um dois tres") + Times(Vk(platform::kVkLeft, kModCtrl), 2) + Script(ctrl_backspace),
       "um tres", "4"},
      {"ctrl+backspace among blanks", "",
       Script("abc  def") + Script(kHome) + Times(kRight, 4) + Script(ctrl_backspace), "abc def",
       "5"},
      {"ctrl+right over a word and blanks", "",
       Script("um dois") + Script(kHome) + Script(Vk(platform::kVkRight, kModCtrl)), "um dois",
       "4"},
      {"ctrl+right past the last word", "",
       Script("um dois") + Script(kHome) + Times(Vk(platform::kVkRight, kModCtrl), 3), "um dois",
       "8"},
      {"ctrl+left to the start of digits", "",
       Script("ab 1234") + Script(Vk(platform::kVkLeft, kModCtrl)), "ab 1234", "4"},
      {"ctrl+left with nothing before", "",
       Script("  ab") + Script(kHome) + Times(kRight, 2) + Script(Vk(platform::kVkLeft, kModCtrl)),
       "  ab", "1"},
      {"alt+digit does nothing", "", Script("a") + Script(Vk('1', kModAlt)).Add("b"), "ab", "3"},
      {"alt+q leads a character", "", Script(Vk('Q', kModAlt)).Add("x"), "x", "2"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Ctrl+K goes in just before Enter, since the position can only be asked for while the field
    // is still open.
    const EditResult r = Edit(c.keys + Script(kSayPosition) + Script(kEnter), c.initial);
    EXPECT_EQ(r.code, 13);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(SaidPosition(r.trace), c.position);
  }
}

// The field holds three characters here, so after "abc" the cursor stands at 4, past its last
// place, and typing, Right and Delete all have nowhere to act. The count is exact: the moves
// leading up to the impossible one must not beep.
TEST_F(LineEditorTest, ImpossibleMovesBeepAndChangeNothing) {
  struct {
    const char* name;
    Script keys;
    const char* text;
    int beeps;
  } cases[] = {
      {"backspace at the start", Script(kBackspace), "", 1},
      {"left at the start", Script("a") + Script(kHome) + Script(kLeft), "a", 1},
      {"typing past the field", Script("abcd"), "abc", 1},
      {"inserting into a full field", Script("abc") + Script(kHome).Add("x"), "abc", 1},
      {"right past the field", Script("abc") + Script(kRight), "abc", 1},
      {"delete past the field", Script("abc") + Script(kDelete), "abc", 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EditResult r = Edit(c.keys + Script(kEnter), "", 1, 1, 3);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(Count(r.trace, "beep"), c.beeps);
  }
}

// The code alone tells the caller how the input ended. Esc and the function keys hand back the
// typed text just as Enter does, so a caller that treats Esc as giving up has to look at the code,
// not at the text.
TEST_F(LineEditorTest, EndingKeysGiveTheirCodes) {
  struct {
    const char* name;
    Key key;
    uint8_t code;
  } cases[] = {
      {"enter", kEnter, 13},
      {"esc", kEsc, 27},
      {"tab", kTab, 9},
      {"ctrl+enter", Ch(13, kModCtrl), 10},
      {"up arrow", kUp, 72},
      {"page down", Vk(platform::kVkNext), 81},
      {"f2", F(2), 60},
      {"alt+f1", F(1, kModAlt), 104},
      {"ctrl+f9", F(9, kModCtrl), 102},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EditResult r = Edit(Script("resposta  ").Add(c.key));
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.text, "resposta") << "trailing blanks are removed";
  }
  // Alt+Q followed by a two-byte key ends with Alt+Q's code.
  const EditResult r = Edit(Script("x").Add(Vk('Q', kModAlt)).Add(F(1)));
  EXPECT_EQ(r.code, 16);
  EXPECT_EQ(r.text, "x");
  DrainQueue();  // F1's second byte stays for the caller
}

// F4 switches the echo, so of the typed letters a is heard, c falls between the two presses and is
// silent, and d is heard again. All of them still reach the text.
TEST_F(LineEditorTest, EveryKeyIsHeard) {
  const EditResult typed = Edit(Script("ab").Add(F(4)).Add("c").Add(F(4)).Add("d").Add(kEnter));
  EXPECT_EQ(typed.text, "abcd");
  const std::vector<std::string> heard(typed.trace.begin(), typed.trace.end());
  EXPECT_EQ(Count(heard, "char a"), 1);
  EXPECT_EQ(Count(heard, "char c"), 0) << "echo was off for c";
  EXPECT_EQ(Count(heard, "char d"), 1);
  EXPECT_TRUE(Played(heard, "_FALDLG"));
  EXPECT_TRUE(Played(heard, "_FALACI"));
  // Two presses bring the setting back to where SetUp put it.
  EXPECT_TRUE(KeyEcho());

  // From position 1, Right leaves x, Right leaves y, and Left comes back from 3 to 2 and reaches
  // y. Home comes first so that the proposal is kept, and it says no character of its own.
  const EditResult moved =
      Edit(Script(kHome).Add(kRight).Add(kRight).Add(kLeft).Add(kEnter), "xyz");
  std::vector<std::string> chars;
  for (const std::string& l : moved.trace)
    if (l.rfind("char ", 0) == 0) chars.push_back(l.substr(5));
  EXPECT_EQ(chars, (std::vector<std::string>{"x", "y", "y"}))
      << "right says the character it leaves, left the one it reaches";

  // With Alt, Right plays a clip for the character instead of its usual sound; the 97 in the
  // clip's name is the character code of "a".
  const EditResult alt = Edit(Script(kHome).Add(Vk(platform::kVkRight, kModAlt)).Add(kEnter), "a");
  EXPECT_TRUE(Played(alt.trace, "_FON97"));
  EXPECT_EQ(Count(alt.trace, "char a"), 0);

  const EditResult whole = Edit(Script(F(1, kModCtrl)).Add(kEnter), "bom dia");
  EXPECT_EQ(Count(whole.trace, "speak bom dia"), 1);
  EXPECT_EQ(Count(whole.trace, "click"), 0) << "a key that does not type keeps the proposal";
}

// Two clicks do not by themselves mean that the proposal was replaced: Ctrl+A gives them too and
// keeps the text, so text and clicks are checked separately. In the last case End uses up the
// first-key rule and puts the cursor at 6, where "s" is added to the end.
TEST_F(LineEditorTest, TheFirstKeyMeetsAProposedAnswer) {
  struct {
    const char* name;
    Script keys;
    const char* text;
    int clicks;
    const char* spoken;  // a "speak" line expected, or empty
  } cases[] = {
      {"a character replaces it", Script("x"), "x", 2, ""},
      {"another control key keeps it", Script(CtrlChar('a')), "velho", 2, ""},
      {"a moving key keeps it silently", Script(kEnd), "velho", 0, ""},
      {"code 222 says the text and inserts nothing", Script(Ch(222)), "velho", 0, "velho"},
      {"code 223 does nothing", Script(Ch(223)), "velho", 0, ""},
      {"only the first key counts", Script(kEnd).Add("s"), "velhos", 0, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EditResult r = Edit(c.keys + Script(kEnter), "velho");
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(Count(r.trace, "click"), c.clicks);
    // An empty entry means that speech is not checked for that case, not that silence is expected.
    if (*c.spoken) {
      EXPECT_EQ(Count(r.trace, std::string("speak ") + c.spoken), 1);
    }
  }
}

// The cursor starts at 1 and ends just past what was read: "casa" ends at 5, and in "  bcd" two
// blanks are skipped before three letters, giving 6. A number takes its sign and stops at the
// first character that is not a digit, so "-12x" ends at 4. The field holds one byte per character
// while the trace is UTF-8, which is why the accented word is written differently on the two
// sides.
TEST_F(LineEditorTest, F1SpeaksOrSpellsTheWordAtTheCursor) {
  struct {
    const char* text;
    std::vector<std::string> heard;
    const char* position;
  } cases[] = {
      {"casa azul", {"speak casa"}, "5"},
      {"  bcd", {"char b", "char c", "char d"}, "6"},
      {"\xE7\xE3o", {"speak \xC3\xA7\xC3\xA3o"}, "4"},  // an accented word is spoken
      {"-12x", {"speak -12"}, "4"},
      {"4500 reais", {"speak 4500"}, "5"},
      {"!?", {"char !"}, "2"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    const EditResult r = Edit(Script(F(1)).Add(kSayPosition).Add(kEnter), c.text);
    std::vector<std::string> heard;
    for (const std::string& l : r.trace)
      if (l.rfind("speak ", 0) == 0 || l.rfind("char ", 0) == 0) heard.push_back(l);
    // Must stop the test here, because pop_back on an empty vector is undefined.
    ASSERT_FALSE(heard.empty());
    heard.pop_back();  // the position
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(SaidPosition(r.trace), c.position);
  }
  // With no word to read the cursor does not move, and a beep is the answer.
  const EditResult blank = Edit(Script(F(1)).Add(kSayPosition).Add(kEnter), "");
  EXPECT_EQ(Count(blank.trace, "beep"), 1);
  EXPECT_EQ(SaidPosition(blank.trace), "1");
}

// A selection made with Shift is what a plain Delete removes; any other
// plain two-byte key drops it.
TEST_F(LineEditorTest, PlainKeysDropTheSelection) {
  const Key shift_left = Vk(platform::kVkLeft, kModShift);
  // End puts the cursor at 5 and two Shift+Lefts select "cd", which Delete removes as a whole. In
  // the second case Home drops the selection and moves to 1, so Delete takes only the "a".
  struct Case {
    Script keys;
    const char* text;
  } cases[] = {
      {Script(kEnd).Add(shift_left).Add(shift_left).Add(kDelete).Add(kEnter), "ab"},
      {Script(kEnd).Add(shift_left).Add(shift_left).Add(kHome).Add(kDelete).Add(kEnter), "bcd"},
  };
  for (const Case& c : cases) {
    const EditResult r = Edit(c.keys, "abcd");
    EXPECT_EQ(r.text, c.text);
  }
}

// Home and four Rights give position 5; two Shift+Lefts then select positions 3 and 4, "cd". As
// the field starts in column 1, positions and screen columns are the same number, so columns 3 and
// 4 must be coloured and 2 and 5 must not. After the deletion the cursor stays at 3, where the
// selection began.
TEST_F(LineEditorTest, SelectionWithShiftThenDelete) {
  const Key shift_left = Vk(platform::kVkLeft, kModShift);
  // Filled in by the probe while the editor is still waiting, since the selection's colours are
  // gone once the field closes.
  uint8_t selected_attr = 0, plain_attr = 0;
  const Script keys = Script(kHome) + Times(kRight, 4) + Script(shift_left) + Script(shift_left) +
                      Script(Probe([&] {
                        plain_attr = ScreenAttr(2, 1);
                        selected_attr = ScreenAttr(3, 1);
                        EXPECT_EQ(ScreenAttr(4, 1), selected_attr);
                        EXPECT_EQ(ScreenAttr(5, 1), plain_attr);
                      })) +
                      Script(Vk(platform::kVkDelete, kModShift)) + Script(kSayPosition) +
                      Script(kEnter);
  const size_t mark = TraceMark();
  TypeLazily(keys);
  std::string text = "abcdefg";
  ReadLineEdited(text, 1, 1, 255);
  const std::vector<std::string> trace = TraceSince(mark);
  EXPECT_EQ(text, "abefg");
  EXPECT_EQ(SaidPosition(trace), "3");
  // An attribute byte holds the background in its upper four bits and the text colour in its lower
  // four, so selecting must change the first and leave the second alone.
  EXPECT_EQ(selected_attr >> 4, 8) << "the selection is on background colour 8";
  EXPECT_EQ(selected_attr & 15, plain_attr & 15);
  EXPECT_NE(plain_attr >> 4, 8);
  EXPECT_TRUE(Played(trace, "_DEL"));
  const auto removed_c = std::find(trace.begin(), trace.end(), "char c");
  ASSERT_NE(removed_c, trace.end());
  EXPECT_EQ(*(removed_c + 1), "char d");
  EXPECT_EQ(ScreenAttr(3, 1), plain_attr) << "the field is redrawn plain at the end";
}

// Reads the clipboard through the program's own paste call. The first byte is cleared beforehand
// so that the result is an empty string if nothing is written to the buffer.
std::string Clipboard() {
  char buffer[300];
  buffer[0] = 0;
  PasteFromClipboard(buffer, sizeof buffer);
  return buffer;
}

TEST_F(LineEditorTest, CopyAndPasteThroughTheClipboard) {
  // With no selection Ctrl+C takes the whole field, without its trailing blanks but with a line
  // end added.
  Edit(Script(CtrlChar('c')).Add(kEnter), "um dois   ");
  EXPECT_EQ(Clipboard(), "um dois\r\n");

  Edit(Script(kEnd)
           .Add(Vk(platform::kVkLeft, kModShift | kModCtrl))
           .Add(Vk(platform::kVkInsert, kModCtrl))
           .Add(kEnter),
       "um dois");
  EXPECT_EQ(Clipboard(), "dois") << "a selection is copied without a line end";

  // Each case fills the clipboard, then runs its keys. Three Shift+Lefts from the end of "abcdef"
  // select "def", which the paste replaces to give "abcXY". In the last case Shift+Delete right
  // after the paste removes exactly what was pasted, which shows that it was left selected.
  struct {
    const char* name;
    const char* clipboard;
    const char* initial;
    Script keys;
    const char* text;
  } cases[] = {
      {"only the first line", "primeira\r\nsegunda", "", Script("x").Add(CtrlChar('v')),
       "xprimeira"},
      {"the first key replaces a proposal", "novo", "velho", Script(CtrlChar('v')), "novo"},
      {"shift+insert pastes too", "ab", "", Script("x").Add(Vk(platform::kVkInsert, kModShift)),
       "xab"},
      {"a selection is replaced", "XY", "",
       Script("abcdef") + Times(Vk(platform::kVkLeft, kModShift), 3) + Script(CtrlChar('v')),
       "abcXY"},
      {"the pasted text stays selected", "XY", "",
       Script("abc").Add(CtrlChar('v')).Add(Vk(platform::kVkDelete, kModShift)), "abc"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    CopyToClipboard(c.clipboard);
    const EditResult r = Edit(c.keys + Script(kEnter), c.initial);
    EXPECT_EQ(r.text, c.text);
  }
  CopyToClipboard("novo");
  const EditResult r = Edit(Script(CtrlChar('v')).Add(kEnter), "velho");
  // The same two clicks as when a typed character replaces a proposal.
  EXPECT_EQ(Count(r.trace, "click"), 2);
  EXPECT_EQ(Count(r.trace, "speak novo"), 1) << "what was pasted is read aloud";
  CopyToClipboard("");
  const EditResult empty = Edit(Script("a").Add(CtrlChar('v')).Add(kEnter), "");
  EXPECT_EQ(Count(empty.trace, "beep"), 1) << "nothing to paste";
  EXPECT_EQ(empty.text, "a");

  // The clipboard text is longer than the field's limit of 10; what does not fit is cut off.
  CopyToClipboard(std::string(300, 'z'));
  const EditResult long_paste = Edit(Script(CtrlChar('v')).Add(kEnter), "", 1, 1, 10);
  EXPECT_EQ(long_paste.text, std::string(10, 'z')) << "a paste never grows the field";
}

TEST_F(LineEditorTest, TheViewScrollsWithTheCursor) {
  // Column 40 leaves 39 columns for the field.
  std::string typed;
  // The letters repeat only after 26 places, so a view that is off by a column or two shows a
  // different string and the comparison notices it.
  for (int i = 0; i < 50; ++i) typed += static_cast<char>('A' + i % 26);
  std::string shown;
  int cursor_column = 0;
  // Index 39 of a row is column 40. After 50 characters the cursor is at position 51; with
  // position 12 shown in column 40 it falls in column 40 + 51 - 12 = 79, and the 39 columns before
  // it hold positions 12 to 50.
  const Script keys = Script(typed) + Script(Probe([&] {
                        shown = Row(3).substr(39, 39);
                        cursor_column = CursorColumn();
                      })) +
                      Script(kHome) + Script(Probe([&] {
                        EXPECT_EQ(Row(3).substr(39, 39), typed.substr(0, 39));
                        EXPECT_EQ(CursorColumn(), 40);
                      })) +
                      Script(kEnter);
  const EditResult r = Edit(keys, "", 40, 3);
  EXPECT_EQ(r.text, typed);
  EXPECT_EQ(shown, typed.substr(11, 39)) << "positions 12 to 50 are shown";
  EXPECT_EQ(cursor_column, 79) << "one column right of the last shown character";
  EXPECT_EQ(RowTrimmed(3), std::string(39, ' ') + typed.substr(0, 39))
      << "the field is shown from its start when the input ends";
  EXPECT_EQ(CursorColumn(), 40);
  EXPECT_EQ(CursorRow(), 3);
}

// Goes through the keys that call something outside the editor and checks, mostly from the trace,
// that the right service was reached and that the editor carries on with its text afterwards.
TEST_F(LineEditorTest, FunctionKeysReachTheirServices) {
  // Home keeps the proposal and sets the cursor at the start, so Ctrl+Right leads to the second
  // word, the one F12 opens. The opening bracket and the final full stop are dropped; the closing
  // bracket stays.
  const EditResult open =
      Edit(Script(kHome).Add(Vk(platform::kVkRight, kModCtrl)).Add(F(12)).Add(kEnter),
           "veja (www.exemplo.com.br). agora");
  EXPECT_EQ(Count(open.trace, "open www.exemplo.com.br)"), 1)
      << "only the listed characters are stripped";

  const EditResult quoted = Edit(Script(F(12)).Add(kEnter), "\"carta.txt\"");
  EXPECT_EQ(Count(quoted.trace, "open carta.txt"), 1);

  // Once the dots are stripped no name is left, so nothing may be opened and the user hears a
  // beep.
  const EditResult nothing = Edit(Script(kHome).Add(F(12)).Add(kEnter), "...");
  EXPECT_EQ(Count(nothing.trace, "open"), 0);
  EXPECT_EQ(Count(nothing.trace, "beep"), 1);

  // Digits and "#" sound as themselves and "*" is traced as "X"; the comma, the blank and the
  // letters give no tone at all.
  const EditResult tones = Edit(Script(Ch(28, kModCtrl)).Add(kEnter), "0800,12# ab*");
  std::vector<std::string> played;
  for (const std::string& l : tones.trace)
    if (l.rfind("tone ", 0) == 0) played.push_back(l.substr(5));
  EXPECT_EQ(played, (std::vector<std::string>{"0", "8", "0", "0", "1", "2", "#", "X"}));

  // Ctrl+R and Ctrl+Alt+F9 enter the review, which says so; Escape and
  // Ctrl+R leave it, and what is typed then is the field's again.
  for (const Script& keys :
       {Script(F(9, kModCtrl | kModAlt)).Add(kEsc), Script(CtrlChar('r')).Add(kEsc),
        Script(CtrlChar('r')).Add(CtrlChar('r'))}) {
    // Add changes the script it is called on, so a copy is extended. That "x" reaches the field
    // shows that the review took the Esc for itself; had the editor seen it, the input would have
    // ended with an empty text.
    const EditResult review = Edit(Script(keys).Add("x").Add(kEnter), "");
    EXPECT_EQ(Count(review.trace, "speak Revisão da tela"), 1);
    EXPECT_EQ(Count(review.trace, "speak Fim da revisão"), 1);
    EXPECT_EQ(Count(review.trace, "beep"), 0);
    EXPECT_EQ(review.text, "x") << "the review returns to the editor";
  }

  const EditResult time = Edit(Script(F(8)).Add(kEnter), "hora");
  EXPECT_TRUE(Played(time.trace, "_hora"));
  EXPECT_EQ(time.text, "hora");
  const EditResult date = Edit(Script(F(8, kModCtrl)).Add(kEnter), "");
  EXPECT_TRUE(Played(date.trace, "_de"));

  // The Esc is used up by the speed question, so the editor goes on and ends with Enter's 13, not
  // with 27.
  const int speed = SpeedLevel();
  const EditResult kept = Edit(Script(F(4, kModCtrl)).Add(kEsc).Add(kEnter), "");
  EXPECT_TRUE(Played(kept.trace, "_VELOC"));
  EXPECT_EQ(SpeedLevel(), speed) << "Esc keeps the speed";
  EXPECT_EQ(kept.code, 13);
}

// The keys are all queued before the editor starts, so each must be stored with the modifiers it
// had when pressed. DrainQueue in SetUp removed the hook, so nothing types more keys later and the
// script needs its own Enter.
TEST_F(LineEditorTest, KeysTypedAheadKeepTheirModifiers) {
  TypeAhead(Script("abcd") + Script(Vk(platform::kVkLeft, kModShift)) +
            Script(Vk(platform::kVkLeft, kModShift)) + Script(Vk(platform::kVkDelete, kModShift)) +
            Script(kEnter));
  std::string text;
  EXPECT_EQ(ReadLineEdited(text, 1, 1, 255), 13);
  // Shift held with both Left presses selected "cd" for Shift+Delete; the
  // deletion's sound is skipped, as every sound is while keys are waiting.
  EXPECT_EQ(text, "ab");
}

// Adds nothing to the fixture; it gives the number tests a group name of their own with the same
// set-up and the same check for unused keys.
class ReadNumberTest : public LineEditorTest {};

// A blank answer leaves the value alone, while one that does not start with a number sets it to 0.
// Reading stops at the first character that does not fit: "3.5" gives 3, and "- 5" gives 0 because
// no digit follows the sign directly. The starting value differs from the expected one except in
// the blank cases, where 5 has to survive. Esc, Tab and F2 store the number just as Enter does.
TEST_F(ReadNumberTest, AnswersBecomeNumbers) {
  // Thirty digits are far beyond an int, so the result must stop at the limit on either side and
  // not wrap round.
  const std::string thirty(30, '9');
  struct {
    std::string typed;
    Key end;
    int before;
    int after;
  } cases[] = {
      {"12", kEnter, 5, 12},
      {"  42  ", kEnter, 5, 42},
      {"12abc", kEnter, 5, 12},
      {"abc", kEnter, 5, 0},
      {"   ", kEnter, 5, 5},
      {"", kEnter, 5, 5},
      {"-5", kEnter, 0, -5},
      {"+7", kEnter, 0, 7},
      {"- 5", kEnter, 3, 0},
      {"4 5", kEnter, 0, 4},
      {"3.5", kEnter, 0, 3},
      {thirty, kEnter, 0, INT_MAX},
      {"-" + thirty, kEnter, 0, INT_MIN},
      {"42", kEsc, 0, 42},
      {"42", kTab, 0, 42},
      {"42", F(2), 0, 42},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The checks below count on the prompt being in row 1, so the previous case's line has to go
    // first.
    ClearScreen();
    StdOutWrite("Quantas c\xF3pias ? ");
    int value = c.before;
    TypeLazily(Script(c.typed).Add(c.end));
    ReadNumber(value);
    EXPECT_EQ(value, c.after);
    EXPECT_EQ(CursorRow(), 2) << "a line end follows the answer";
    EXPECT_EQ(CursorColumn(), 1);
    // The prompt fills 17 cells, and the answer's field begins after it; editing must not have
    // touched those cells.
    EXPECT_EQ(Row(1).substr(0, 17), "Quantas c\xF3pias ? ");
  }
}

}  // namespace
