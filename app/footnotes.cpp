// SPDX-License-Identifier: GPL-3.0-or-later
// The footnote store: a ring of slots, the oldest waiting line first, and
// the block of rule and lines placed so that it ends half a footnote line
// above the bottom of the page.
#include "app/footnotes.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/page_device.h"

namespace {

struct Slot {
  std::string text;
  std::array<StyleValue, kLineCapacity> styles{};
};

std::array<Slot, kFootnoteSlots> g_slots;
int g_first = 0;
int g_count = 0;
// A block ends its page; a second one on the same page would be drawn over
// the first (possible only with a footnote font far smaller than the text).
bool g_block_on_page = false;

Slot& OpenSlot() {
  return g_slots[static_cast<size_t>((g_first + g_count) % kFootnoteSlots)];
}

int FootnoteHeight(const PageMetricsRecord& m) {
  return std::max(m.FootnoteLineHeight, 1);
}
// In 64 bits: a bottom held at the end of its range plus a line height
// must not wrap round.
long long Room(const PageMetricsRecord& m) {
  return static_cast<long long>(m.BottomY) + m.TextLineHeight - m.Y;
}

// The block of the rule and n - 1 waiting lines.
void PrintBlock(PageMetricsRecord& m, int n, std::string_view margin) {
  const int flh = FootnoteHeight(m);
  m.Y = m.BottomY + m.TextLineHeight - n * flh - flh / 2;
  SelectStyle(0);
  EmitText(margin);
  SelectStyle(kStyleFootnote);
  Emit("_____");
  m.Y += flh / 2;
  for (int i = 1; i < n; ++i) {
    m.X = m.LeftX;
    m.Y += flh;
    Slot& slot = g_slots[static_cast<size_t>(g_first)];
    if (!slot.text.empty()) {
      SelectStyle(0);
      EmitText(margin);
      SelectStyle(kStyleFootnote);
      EmitRuns(slot.text, slot.styles.data(), kStyleFootnote);
    }
    slot.text.clear();
    --g_count;
    g_first = (g_first + 1) % kFootnoteSlots;
  }
  m.Y = m.BottomY + 1;
  g_block_on_page = true;
}

int LinesThatFit(const PageMetricsRecord& m) {
  const int flh = FootnoteHeight(m);
  return static_cast<int>(std::min<long long>((Room(m) - flh / 2) / flh, g_count + 1));
}

}  // namespace

void ResetFootnotes() {
  for (Slot& slot : g_slots) slot.text.clear();
  g_first = 0;
  g_count = 0;
  g_block_on_page = false;
}

bool FootnoteStoreFull() {
  return g_count >= kFootnoteSlots - 1;
}

bool FootnoteBlockFits(const PageMetricsRecord& m) {
  const int flh = FootnoteHeight(m);
  return !g_block_on_page && 2 * flh + flh / 2 <= Room(m);
}

void StoreFootnoteLine(std::string_view text, const StyleValue* styles) {
  if (FootnoteStoreFull()) return;
  Slot& slot = OpenSlot();
  for (size_t i = 0; i < text.size() && slot.text.size() < slot.styles.size(); ++i) {
    slot.styles[slot.text.size()] = static_cast<StyleValue>(styles[i] | kStyleFootnote);
    slot.text += text[i];
  }
  ++g_count;
  OpenSlot().text.clear();
}

int FootnoteCount() {
  return g_count;
}

bool FootnotesDue(const PageMetricsRecord& m) {
  const int flh = FootnoteHeight(m);
  const long long need = (g_count + 1LL) * flh + flh / 2;
  const long long room = Room(m);
  if (need > room) return 2LL * flh + flh / 2 <= room;
  const long long next = static_cast<long long>(m.Y) + LineAdvance();
  return need > static_cast<long long>(m.BottomY) + m.TextLineHeight - next;
}

void PrintFootnotes(PageMetricsRecord& page, std::string_view margin) {
  if (g_count == 0 || g_block_on_page || !FootnotesDue(page)) return;
  PrintBlock(page, LinesThatFit(page), margin);
}

void PrintFootnotesNow(PageMetricsRecord& page, std::string_view margin) {
  if (g_count == 0) return;
  PrintBlock(page, std::max(LinesThatFit(page), 2), margin);
}

void DiscardFootnotes() {
  for (Slot& slot : g_slots) slot.text.clear();
  g_first = 0;
  g_count = 0;
}

void FootnotesNewPage() {
  g_block_on_page = false;
}
