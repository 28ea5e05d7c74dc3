// The program's flow from start-up to shutdown: settle the file, hold the
// dialogue, start the printer, print the copies, and leave in one fixed
// order through Shutdown.
#include "app/program_flow.h"

#include <string>

#include "app/format_run.h"
#include "app/input_file.h"
#include "app/messages.h"
#include "app/page_device.h"
#include "app/print_settings.h"
#include "console/screen.h"
#include "console/window.h"
#include "input/file_name.h"
#include "platform/text.h"
#include "speech/settings.h"
#include "speech/speak.h"

namespace {

std::string g_file_to_print;

void StartUp() {
  const std::string messages = ReadSuiteSetting("FOLIANTE", "DIRFOLIANTE");
  SpeechStart(0, messages);
  ClearScreen();
  SetConsoleTitle("FOLIANTE");
  PauseMs(200);
  SetBackColour(1);
  Announce("IMINIC", 0);
  WriteLineAndSpeak(kVersionText);
  SetBackColour(0);
  StdOutLineEnd();
}

// The program works in CP1252; a name that is not UTF-8 is shown as its
// bytes.
std::string ShownName(const std::string& bytes) {
  return platform::IsUtf8Text(bytes) ? platform::Utf8ToCp1252(bytes) : bytes;
}

bool SettleFile(const std::string& argument) {
  g_file_to_print.clear();
  // The file is opened by the very bytes it was named with: a name that is
  // not UTF-8 would not survive the trip through CP1252.
  std::string path;
  if (!argument.empty()) {
    path = argument.substr(std::min(argument.find_first_not_of(' '), argument.size()));
    g_file_to_print = ShownName(path);
  }
  if (g_file_to_print.empty()) {
    Announce("IMNOMARQ", 0);
    g_file_to_print = ReadFileName(10);
    if (g_file_to_print.empty()) return false;
    path = FileNameOnDisk(g_file_to_print);
    StdOutLineEnd();
  }
  if (!OpenInputFile(path)) {
    Announce("IMARQNAO", 1);
    return false;
  }
  return true;
}

[[noreturn]] void GiveUp() {
  Announce("IMPROCAN", 1);
  Shutdown(1);
}

}  // namespace

const std::string& FileToPrint() {
  return g_file_to_print;
}

void Shutdown(int exit_status) {
  SpeechStop();
  ConsoleClose(exit_status);
}

void RunProgram(const std::string& argument) {
  StartUp();
  if (!SettleFile(argument) || !AskPrintSettings() || !PrinterStart(g_file_to_print)) GiveUp();
  Announce("IMINIFRM", 1);
  bool cancelled = false;
  for (int copy = 1; copy <= PrintSettings.Copies && !cancelled; ++copy) {
    if (copy != 1 && !ReopenInputFile()) {
      Announce("IMERRLEI", 1);
      PrinterEnd(false);
      GiveUp();
    }
    cancelled = !FormatRun();
    CloseInputFile();
    if (copy < PrintSettings.Copies) Emit("\f");
  }
  // A job refused at its end has been said already; the user must not hear
  // that the work is done.
  if (!PrinterEnd()) GiveUp();
  Announce("IMFIMTRA", 1);
  Shutdown(0);
}
