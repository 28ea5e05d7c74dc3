// SPDX-License-Identifier: GPL-3.0-or-later
// What terminals send for keys, decoded.
#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "platform/console_backend.h"

namespace {

using namespace platform;
using K = TerminalKeyEvent;

// Feeds terminal bytes to DecodeTerminalKey and to ReadKeyReportAnswer and compares what comes
// out. The decoder takes one key from the front of a buffer and returns how many bytes it used; 0
// means that more must arrive first. Its final argument says that nothing more will come, which
// turns a cut sequence into a plain Esc. With all_keys set, letters arrive as key presses that
// also carry their character, instead of as characters alone. Most tests are tables of these cases
// run through ExpectDecoded, and characters are expected in CP1252, with '?' for those it lacks.
struct DecodeCase {
  const char* name;
  std::string bytes;
  K::Kind kind;
  int vk;
  int ch;
  unsigned mods;
  size_t used;
};

// Decodes each case's bytes on their own and holds every field of the
// event to the case.
void ExpectDecoded(std::span<const DecodeCase> cases, bool final,
                   const std::vector<TerminalKeyString>& strings, bool all_keys) {
  for (const DecodeCase& c : cases) {
    // A new event for every case, so that a field the decoder forgot to set cannot pass with the
    // value of the case before.
    K e;
    // The length goes along with the pointer because a NUL is input like any other: Ctrl+Space is
    // that single byte.
    const auto* buf = reinterpret_cast<const unsigned char*>(c.bytes.data());
    EXPECT_EQ(DecodeTerminalKey(buf, c.bytes.size(), final, strings, e, all_keys), c.used)
        << c.name;
    EXPECT_EQ(e.kind, c.kind) << c.name;
    EXPECT_EQ(e.mods, c.mods) << c.name;
    EXPECT_EQ(e.vk, c.vk) << c.name;
    EXPECT_EQ(e.ch, c.ch) << c.name;
  }
}

TEST(TerminalKeysTest, DecodesTheCommonForms) {
  // Only F1 and Up are supplied as terminfo strings. The other sequences below have to be
  // recognised by the decoder's own rules.
  const std::vector<TerminalKeyString> terminfo = {{"\033OP", kVkF1, 0}, {"\033[A", kVkUp, 0}};
  // The modifier parameter is 1 plus a sum of bits, Shift 1, Alt 2 and Ctrl 4, so the 5 in ESC [ 1
  // ; 5 P is Ctrl and a 3 is Alt. An octal escape takes three digits at most, which makes "\0337"
  // an Esc and the digit 7. Backspace comes out as 8 whether the terminal sends 127 or 8, and the
  // bare 8 is told apart by its Ctrl.
  const DecodeCase cases[] = {
      {"terminfo F1", "\033OP", K::kKeyDown, kVkF1, 0, 0, 3},
      {"Ctrl+F1 xterm", "\033[1;5P", K::kKeyDown, kVkF1, 0, kModCtrl, 6},
      {"F5", "\033[15~", K::kKeyDown, kVkF1 + 4, 0, 0, 5},
      {"Ctrl+F12", "\033[24;5~", K::kKeyDown, kVkF12, 0, kModCtrl, 7},
      {"Ctrl+Page Up", "\033[5;5~", K::kKeyDown, kVkPrior, 0, kModCtrl, 6},
      {"Shift+Insert", "\033[2;2~", K::kKeyDown, kVkInsert, 0, kModShift, 6},
      {"Delete", "\033[3~", K::kKeyDown, kVkDelete, 0, 0, 4},
      {"Alt+Left", "\033[1;3D", K::kKeyDown, kVkLeft, 0, kModAlt, 6},
      {"Home SS3", "\033OH", K::kKeyDown, kVkHome, 0, 0, 3},
      {"Linux console F2", "\033[[B", K::kKeyDown, kVkF1 + 1, 0, 0, 4},
      {"Ctrl+Enter CSI-u", "\033[13;5u", K::kCharacter, 0, 13, kModCtrl, 7},
      {"Ctrl+Backspace CSI-u", "\033[127;5u", K::kCharacter, 0, 8, kModCtrl, 8},
      {"Ctrl+Enter modifyOtherKeys", "\033[27;5;13~", K::kCharacter, 0, 13, kModCtrl, 10},
      {"Alt+q", "\033q", K::kKeyDown, 'Q', 0, kModAlt, 2},
      {"Alt+7", "\0337", K::kKeyDown, '7', 0, kModAlt, 2},
      {"Backspace", "\177", K::kCharacter, 0, 8, 0, 1},
      {"Ctrl+Backspace", "\b", K::kCharacter, 0, 8, kModCtrl, 1},
      {"Enter", "\r", K::kCharacter, 0, 13, 0, 1},
      {"Ctrl+Enter as LF", "\n", K::kCharacter, 0, 13, kModCtrl, 1},
      {"Ctrl+C is a character", "\003", K::kCharacter, 0, 3, 0, 1},
      {"Ctrl+Space as NUL", std::string(1, '\0'), K::kCharacter, 0, ' ', kModCtrl, 1},
      {"Alt+Ctrl+Space", std::string("\033\0", 2), K::kCharacter, 0, ' ', kModCtrl, 2},
      {"UTF-8 letter", "ç", K::kCharacter, 0, 0xE7, 0, 2},
      {"euro sign", "€", K::kCharacter, 0, 0x80, 0, 3},
      {"outside CP1252", "ж", K::kCharacter, 0, '?', 0, 2},
  };
  ExpectDecoded(cases, true, terminfo, false);
}

// The forms the common table leaves out, one or more of each family: SS3
// and the Linux console's own, the rest of the tilde keys, modifiers
// carried through an Alt prefix, control bytes inside a sequence, clamped
// parameters and malformed UTF-8.
TEST(TerminalKeysTest, DecodesTheRarerForms) {
  // The second string would read as Shift+Down by the xterm rules. Expecting kVkNext for it shows
  // that terminfo is consulted before them.
  const std::vector<TerminalKeyString> terminfo = {{"", kVkF1, 0},
                                                   {"\033[1;2B", kVkNext, kModShift}};
  // A sequence nobody knows is still used whole and gives kNone, or its tail would be typed as
  // text. One broken by a foreign byte stops short of that byte: ESC [ 1 and then 001 uses 3 of 4
  // bytes, so the control character is decoded next. A leading Esc adds Alt to modifiers already
  // there, as in Ctrl+Up, but before a sign such as the comma it is used up and leaves no
  // modifier.
  const DecodeCase cases[] = {
      {"keypad Enter SS3", "\033OM", K::kCharacter, 0, 13, 0, 3},
      {"F4 SS3", "\033OS", K::kKeyDown, kVkF1 + 3, 0, 0, 3},
      {"unknown SS3", "\033Ox", K::kNone, 0, 0, 0, 3},
      {"Linux console F5", "\033[[E", K::kKeyDown, kVkF1 + 4, 0, 0, 4},
      {"unknown Linux console key", "\033[[Z", K::kNone, 0, 0, 0, 4},
      {"Shift+Tab", "\033[Z", K::kCharacter, 0, 9, kModShift, 3},
      {"Home as 7~", "\033[7~", K::kKeyDown, kVkHome, 0, 0, 4},
      {"End as 8~", "\033[8~", K::kKeyDown, kVkEnd, 0, 0, 4},
      {"End as 4~", "\033[4~", K::kKeyDown, kVkEnd, 0, 0, 4},
      {"Page Down", "\033[6~", K::kKeyDown, kVkNext, 0, 0, 4},
      {"F6", "\033[17~", K::kKeyDown, kVkF1 + 5, 0, 0, 5},
      {"Shift+F10", "\033[21;2~", K::kKeyDown, kVkF1 + 9, 0, kModShift, 7},
      {"F11", "\033[23~", K::kKeyDown, kVkF1 + 10, 0, 0, 5},
      {"unknown tilde key", "\033[16~", K::kNone, 0, 0, 0, 5},
      {"End xterm with Ctrl+Shift", "\033[1;6F", K::kKeyDown, kVkEnd, 0, kModCtrl | kModShift, 6},
      {"terminfo string with its modifiers", "\033[1;2B", K::kKeyDown, kVkNext, 0, kModShift, 6},
      {"Alt+Ctrl+Up through Esc", "\033\033[1;5A", K::kKeyDown, kVkUp, 0, kModCtrl | kModAlt, 7},
      {"Alt+F1 through Esc SS3", "\033\033OP", K::kKeyDown, kVkF1, 0, kModAlt, 4},
      {"Alt and a sign stays the sign", "\033,", K::kCharacter, 0, ',', 0, 2},
      {"Alt and a capital", "\033Q", K::kKeyDown, 'Q', 0, kModAlt, 2},
      {"Alt and an accented letter", "\033\xc3\xa7", K::kCharacter, 0, 0xE7, 0, 3},
      {"Alt+q CSI-u", "\033[113;3u", K::kKeyDown, 'Q', 0, kModAlt, 8},
      {"Ctrl+c CSI-u", "\033[99;5u", K::kCharacter, 0, 3, kModCtrl, 7},
      {"Shift+Tab CSI-u", "\033[9;2u", K::kCharacter, 0, 9, kModShift, 6},
      {"accented letter CSI-u", "\033[231u", K::kCharacter, 0, 0xE7, 0, 6},
      {"Alt+a modifyOtherKeys", "\033[27;3;97~", K::kKeyDown, 'A', 0, kModAlt, 10},
      {"Ctrl+Esc modifyOtherKeys", "\033[27;5;27~", K::kCharacter, 0, 27, kModCtrl, 10},
      {"extra parameters are ignored", "\033[1;5;1;1;1A", K::kKeyDown, kVkUp, 0, kModCtrl, 12},
      {"a huge parameter is clamped", "\033[99999999999~", K::kNone, 0, 0, 0, 14},
      {"a control byte ends a false sequence", "\033[1\001", K::kNone, 0, 0, 0, 3},
      {"a byte above ASCII ends one too", "\033[2\xc3", K::kNone, 0, 0, 0, 3},
      {"a private reply", "\033[>1;2c", K::kNone, 0, 0, 0, 7},
      {"cut UTF-8 at the end", "\xc3", K::kCharacter, 0, 0xC3, 0, 1},
      {"malformed UTF-8 is CP1252", "\xc3\x61", K::kCharacter, 0, 0xC3, 0, 1},
      {"a lone continuation byte", "\x80", K::kCharacter, 0, 0x80, 0, 1},
      {"a four-byte character", "\xf0\x9f\x98\x80", K::kCharacter, 0, '?', 0, 4},
      {"Esc [ cut at the end", "\033[", K::kCharacter, 0, 27, 0, 1},
  };
  // The cut forms at the end of the table need final: Esc [ then gives Esc with 1 byte used, and
  // the bracket is left for the next call.
  ExpectDecoded(cases, true, terminfo, false);
}

TEST(TerminalKeysTest, EscWaitsForTheRestUnlessFinal) {
  const std::vector<TerminalKeyString> none;
  K e;
  const unsigned char esc[] = {27};
  // A lone Esc may be the key or the start of a sequence. Only the caller knows whether more can
  // follow, and says so through final.
  EXPECT_EQ(DecodeTerminalKey(esc, 1, false, none, e), 0u);
  EXPECT_EQ(DecodeTerminalKey(esc, 1, true, none, e), 1u);
  EXPECT_EQ(e.ch, 27);
  const unsigned char partial[] = {27, '[', '1', ';'};
  EXPECT_EQ(DecodeTerminalKey(partial, 4, false, none, e), 0u);
  // Just the Esc is used up. The three bytes after it stay in the buffer, to be decoded as keys of
  // their own.
  EXPECT_EQ(DecodeTerminalKey(partial, 4, true, none, e), 1u);
  EXPECT_EQ(e.ch, 27);
  // Two Esc bytes together are two Esc keys, one at a time; Esc Esc and a
  // sequence is that key with Alt.
  const unsigned char twice[] = {27, 27};
  // After two Esc bytes a bracket could still follow and make this a key with Alt, so nothing is
  // decided yet.
  EXPECT_EQ(DecodeTerminalKey(twice, 2, false, none, e), 0u);
  EXPECT_EQ(DecodeTerminalKey(twice, 2, true, none, e), 1u);
  EXPECT_EQ(e.kind, K::kCharacter);
  EXPECT_EQ(e.ch, 27);
  // Starts one byte further on, by the count the call before returned, as a reading loop would.
  EXPECT_EQ(DecodeTerminalKey(twice + 1, 1, true, none, e), 1u);
  EXPECT_EQ(e.ch, 27);
  const unsigned char alt_up[] = {27, 27, '[', 'A'};
  // No final is needed here, because the letter A ends the sequence.
  EXPECT_EQ(DecodeTerminalKey(alt_up, 4, false, none, e), 4u);
  EXPECT_EQ(e.kind, K::kKeyDown);
  EXPECT_EQ(e.vk, kVkUp);
  EXPECT_EQ(e.mods, kModAlt);
  // A cut UTF-8 sequence waits too.
  const unsigned char cut[] = {0xC3};
  // C3 opens a two-byte letter. With final set, the table above expects the same byte to come out
  // as the CP1252 character C3.
  EXPECT_EQ(DecodeTerminalKey(cut, 1, false, none, e), 0u);
}

TEST(TerminalKeysTest, UnknownSequencesAreUsedUp) {
  const std::vector<TerminalKeyString> none;
  K e;
  // The X ends the sequence after 7 bytes, so the letter a behind it must remain for the next call
  // and not vanish with the unknown key.
  const std::string s = "\033[99;9Xa";
  EXPECT_EQ(
      DecodeTerminalKey(reinterpret_cast<const unsigned char*>(s.data()), s.size(), false, none, e),
      7u);
  EXPECT_EQ(e.kind, K::kNone);
}

// Keys as a terminal reports them once asked for every key with its event
// type and shifted alternate (flags 15).
TEST(TerminalKeysTest, DecodesReportedKeysWithReleases) {
  const std::vector<TerminalKeyString> none;
  // A report reads ESC [ code:shifted ; modifiers:event ; text u, where event 1 or none is a
  // press, 2 a repeat and 3 a release. Thus 97:65;2:3 is the A key let go while Shift is down.
  // Caps Lock adds 64 to the modifiers: 65 makes a capital but sets no modifier. A release carries
  // no character. Enter, Tab, Backspace and Esc stay characters when pressed, yet the releases of
  // Enter and Esc name their key. Codes from 57441 are modifier keys, whose press is swallowed and
  // whose release comes without a key.
  const DecodeCase cases[] = {
      {"f press", "\033[102u", K::kKeyDown, 'F', 'f', 0, 6},
      {"f repeat", "\033[102;1:2u", K::kKeyDown, 'F', 'f', 0, 10},
      {"f release", "\033[102;1:3u", K::kKeyUp, 'F', 0, 0, 10},
      {"Shift+a with its shifted key", "\033[97:65;2u", K::kKeyDown, 'A', 'A', kModShift, 10},
      {"Shift+a, no shifted key given", "\033[97;2u", K::kKeyDown, 'A', 'A', kModShift, 7},
      {"Shift+a release", "\033[97:65;2:3u", K::kKeyUp, 'A', 0, kModShift, 12},
      {"Shift+1 gives its shifted key", "\033[49:33;2u", K::kKeyDown, '1', '!', kModShift, 10},
      {"Caps Lock makes capitals", "\033[97;65u", K::kKeyDown, 'A', 'A', 0, 8},
      {"space press", "\033[32u", K::kKeyDown, kVkSpace, ' ', 0, 5},
      {"space release", "\033[32;1:3u", K::kKeyUp, kVkSpace, 0, 0, 9},
      {"digit", "\033[55u", K::kKeyDown, '7', '7', 0, 5},
      {"punctuation has no key", "\033[44u", K::kKeyDown, 0, ',', 0, 5},
      {"accented letter", "\033[231u", K::kKeyDown, 0, 0xE7, 0, 6},
      {"text field", "\033[97;2;65u", K::kKeyDown, 'A', 'A', kModShift, 10},
      {"Ctrl+c", "\033[99;5u", K::kKeyDown, 'C', 3, kModCtrl, 7},
      {"Alt+q types nothing", "\033[113;3u", K::kKeyDown, 'Q', 0, kModAlt, 8},
      {"Enter press", "\033[13u", K::kCharacter, 0, 13, 0, 5},
      {"Ctrl+Enter press", "\033[13;5u", K::kCharacter, 0, 13, kModCtrl, 7},
      {"Enter release", "\033[13;1:3u", K::kKeyUp, kVkReturn, 0, 0, 9},
      {"Tab", "\033[9u", K::kCharacter, 0, 9, 0, 4},
      {"Backspace", "\033[127u", K::kCharacter, 0, 8, 0, 6},
      {"Esc", "\033[27u", K::kCharacter, 0, 27, 0, 5},
      {"Esc release", "\033[27;1:3u", K::kKeyUp, kVkEscape, 0, 0, 9},
      {"left shift press gives nothing", "\033[57441;2u", K::kNone, 0, 0, 0, 10},
      {"left shift release", "\033[57441;1:3u", K::kKeyUp, 0, 0, 0, 12},
      {"left control release", "\033[57442;5:3u", K::kKeyUp, 0, 0, kModCtrl, 12},
      {"keypad 4", "\033[57403u", K::kKeyDown, '4', '4', 0, 8},
      {"keypad Enter", "\033[57414u", K::kCharacter, 0, 13, 0, 8},
      {"keypad Up", "\033[57419u", K::kKeyDown, kVkUp, 0, 0, 8},
      {"Up press", "\033[1;1:1A", K::kKeyDown, kVkUp, 0, 0, 8},
      {"Up repeat with Shift", "\033[1;2:2A", K::kKeyDown, kVkUp, 0, kModShift, 8},
      {"Up release", "\033[1;1:3A", K::kKeyUp, kVkUp, 0, 0, 8},
      {"F1 release", "\033[1;1:3P", K::kKeyUp, kVkF1, 0, 0, 8},
      {"Ctrl+F5 press", "\033[15;5~", K::kKeyDown, kVkF1 + 4, 0, kModCtrl, 7},
      {"Ctrl+Alt+F11 release", "\033[23;7:3~", K::kKeyUp, kVkF1 + 10, 0, kModCtrl | kModAlt, 9},
      {"Delete release", "\033[3;1:3~", K::kKeyUp, kVkDelete, 0, 0, 8},
      {"a query reply is no key", "\033[?15u", K::kNone, 0, 0, 0, 6},
  };
  // final is false on purpose: every sequence here is complete, so none of them may be held back
  // waiting for more.
  ExpectDecoded(cases, false, none, true);
  // Cut short, each waits for the rest.
  for (const std::string cut : {"\033[97:6", "\033[97;2:", "\033[57441;1:3", "\033[1;1:3"}) {
    K e;
    // Taking the Esc now would turn the rest into typed text: ESC [ 57441;1:3 lacks only its last
    // letter, and 10 bytes would follow as characters.
    EXPECT_EQ(DecodeTerminalKey(reinterpret_cast<const unsigned char*>(cut.data()), cut.size(),
                                false, none, e, true),
              0u)
        << cut;
  }
}

// Releases and sub-parameters decode the same whether or not every key is
// reported; without that, a plain CSI u stays a character as before.
TEST(TerminalKeysTest, ReleasesDecodeOutsideTheReportingMode) {
  const std::vector<TerminalKeyString> none;
  K e;
  const std::string release = "\033[102;1:3u";
  // The last argument is left out, so this runs with the default for all_keys. Event 3 must still
  // make it a release, or letting the key go would type a second f.
  DecodeTerminalKey(reinterpret_cast<const unsigned char*>(release.data()), release.size(), false,
                    none, e);
  EXPECT_EQ(e.kind, K::kKeyUp);
  EXPECT_EQ(e.vk, 'F');
  const std::string plain = "\033[102u";
  DecodeTerminalKey(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), false, none,
                    e);
  // The same bytes give kKeyDown with 'F' and 'f' in the table above; only the mode differs.
  EXPECT_EQ(e.kind, K::kCharacter);
  EXPECT_EQ(e.ch, 'f');
}

// Two replies can be mixed with typed keys: the flags, ending in u, and the device attributes,
// ending in c. The attributes settle the matter, since a terminal that knows no flags still sends
// them. Flags seen before them mean supported, attributes alone mean unsupported, and without them
// the state stays undecided even if the flags have come.
TEST(TerminalKeysTest, ReadsTheAnswerToTheKeyReportQuery) {
  using A = KeyReportAnswer;
  const struct {
    const char* name;
    std::string bytes;
    A::State state;
    // What is left once the replies are taken out, in the order typed: ab, flags, c, Up,
    // attributes, xy leaves ab, c, Up and xy. An unfinished reply stays in here too, and so does
    // anything after the attributes, even when it looks like a flags reply.
    std::string keys;
  } cases[] = {
      {"flags then attributes", "\033[?0u\033[?62;22c", A::kSupported, ""},
      {"attributes only", "\033[?1;2c", A::kUnsupported, ""},
      {"nothing yet", "", A::kUndecided, ""},
      {"flags, attributes still to come", "\033[?0u", A::kUndecided, ""},
      {"attributes cut short", "\033[?0u\033[?62;", A::kUndecided, "\033[?62;"},
      {"keys before, between and after", "ab\033[?15uc\033[A\033[?64cxy", A::kSupported,
       "abc\033[Axy"},
      {"keys after a refusal", "\033[?6c\033[15~", A::kUnsupported, "\033[15~"},
      {"a lone Esc typed", "\033", A::kUndecided, "\033"},
      {"a key after the attributes looks like a reply", "\033[?6c\033[?1u", A::kUnsupported,
       "\033[?1u"},
  };
  for (const auto& c : cases) {
    // The pointer and size are passed apart, so the case with no bytes yet is a valid call with
    // size 0.
    const A a =
        ReadKeyReportAnswer(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(a.state, c.state) << c.name;
    EXPECT_EQ(std::string(a.keys.begin(), a.keys.end()), c.keys) << c.name;
  }
}

}  // namespace
