// SPDX-License-Identifier: GPL-3.0-or-later
// The default printer choice over the printing system's destinations. The
// choice is the suite's own (key IMPRESSORA of FOLIANTE), so choosing here
// never changes what other programs print on. The Braille destinations
// are offered beside the others: the BRF file last, and every queue that
// takes Braille said to be one.
#include "app/default_printer.h"

#include <string>
#include <vector>

#include "app/messages.h"
#include "app/page_device.h"
#include "input/line_editor.h"
#include "platform/braille_job.h"
#include "platform/print.h"
#include "platform/profile.h"
#include "speech/speak.h"

namespace {

// After the name of a queue that takes Braille.
constexpr char kSayEmbosser[] = " (braille)";

}  // namespace

bool ChooseDefaultPrinter() {
  std::vector<std::string> names = platform::ListPrintDestinations();
  names.emplace_back(platform::kBrailleFileDestination);
  if (names.empty()) {
    Announce("IMSEMIMP", 1);
    return false;
  }
  // Without the print service only the PDF destination is left: the user
  // must hear why the printers are missing from the list.
  if (!platform::PrintServiceReachable()) Announce("IMSEMCUP", 1);
  Announce("IMIMEX", 1);
  for (size_t i = 0; i < names.size(); ++i) {
    const bool embosser =
        names[i] != platform::kBrailleFileDestination && IsBrailleDestination(names[i]);
    WriteLineAndSpeak(std::to_string(i + 1) + " " + names[i] + (embosser ? kSayEmbosser : ""));
  }
  Announce("IMQUDEPA", 0);
  int answer = 0;
  ReadNumber(answer);
  if (answer == 0) {
    Announce("IMMAIMAT", 1);
    return true;
  }
  if (answer < 1 || answer > static_cast<int>(names.size())) answer = 1;
  // Only a choice that was stored is a change: a file that cannot be
  // written keeps the printer that was there.
  if (!platform::WriteProfileString("AUDIRA.INI", "FOLIANTE", "IMPRESSORA", names[answer - 1])) {
    Announce("IMERRCRI", 1);
    Announce("IMMAIMAT", 1);
    return true;
  }
  Announce("IMIMPAAL", 1);
  return true;
}
