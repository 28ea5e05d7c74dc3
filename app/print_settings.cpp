// Stand-in for the print settings dialogue until it lands: the defaults,
// accepted without asking.
#include "app/print_settings.h"

PrintSettingsRecord PrintSettings;

void LoadPrintSettings() { PrintSettings = PrintSettingsRecord{}; }

bool AskPrintSettings() {
  LoadPrintSettings();
  return true;
}
