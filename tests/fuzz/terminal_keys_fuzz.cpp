// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the terminal's key decoder: any bytes, decoded the way
// the terminal backend does (piece by piece, then finally), must be used up
// without reading past them, and every event must be a key the console
// knows how to take.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/console_backend.h"
#include "platform/terminal_keys.h"

namespace {

const std::vector<platform::TerminalKeyString> kStrings = {
    {"\033OP", platform::kVkF1, 0},
    {"\033[A", platform::kVkUp, 0},
    {"\033[1;5A", platform::kVkUp, platform::kModCtrl},
    {"\033[2~", platform::kVkInsert, 0},
    {"\033[H", platform::kVkHome, 0},
    {"\033[24~", platform::kVkF12, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte says where the bytes arrive cut in two, as reads do.
  if (size == 0) return 0;
  const size_t cut = data[0] % size;
  std::vector<unsigned char> pending;
  auto drain = [&](bool final) {
    while (!pending.empty()) {
      platform::TerminalKeyEvent e;
      const size_t used =
          platform::DecodeTerminalKey(pending.data(), pending.size(), final, kStrings, e);
      if (used > pending.size()) std::abort();
      if (used == 0) {
        if (final) std::abort();
        return;
      }
      if (e.kind == platform::TerminalKeyEvent::kKeyDown && (e.vk < 0 || e.vk > 0xFF)) std::abort();
      pending.erase(pending.begin(), pending.begin() + static_cast<long>(used));
    }
  };
  pending.assign(data + 1, data + 1 + cut);
  drain(false);
  pending.insert(pending.end(), data + 1 + cut, data + size);
  drain(false);
  drain(true);
  return 0;
}
