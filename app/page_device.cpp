// Stand-in for the page device until printing lands: writes the rough copy
// only, to RASCUNHO of FOLIANTE or ~/rascunho.
#include "app/page_device.h"

#include <cstdio>

#include "app/messages.h"
#include "platform/dirs.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/trace.h"

namespace {
FILE* g_rough = nullptr;
bool g_printing = false;
}  // namespace

bool PrinterStart(const std::string& document_name) {
  Announce("IMPREIMP", 1);
  std::string path = platform::GetProfileString("AUDIRA.INI", "FOLIANTE", "RASCUNHO", "");
  if (path.empty()) path = platform::HomeDirectory() + "/rascunho";
  g_rough = std::fopen(path.c_str(), "wb");
  platform::Trace("printer-start", document_name);
  g_printing = true;
  return true;
}

void Emit(std::string_view piece) {
  if (!g_printing) return;
  if (g_rough) {
    const std::string text = platform::Cp1252ToUtf8(piece);
    std::fwrite(text.data(), 1, text.size(), g_rough);
    std::fflush(g_rough);
  }
  if (piece == "\f") platform::Trace("page");
}

void SelectStyle(StyleValue) {}

void PrinterEnd() {
  if (g_rough) std::fclose(g_rough);
  g_rough = nullptr;
  platform::Trace("job-end");
}

bool PrintingOn() { return g_printing; }
void SetPrintingOn(bool on) { g_printing = on; }
