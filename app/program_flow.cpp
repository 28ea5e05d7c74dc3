// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "app/text_reader.h"
#include "console/screen.h"
#include "console/window.h"
#include "input/file_name.h"
#include "platform/console_backend.h"
#include "platform/file_kind.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "speech/settings.h"
#include "speech/speak.h"

namespace {

std::string g_file_to_print;
// The same file's path as its bytes stand on disk.
std::string g_path_on_disk;
// The name a text read from a pipe goes by: the job's name and, for the PDF
// destination, the PDF file's ("entrada.pdf" in the current folder).
constexpr char kStandardInputName[] = "entrada";

// What the console has to tell (a terminal too small to show the screen) is
// heard like every other message; the screen shows it already.
void SayConsoleNotice(const std::string& cp1252) {
  SpeakText(cp1252);
  while (SpeechBusy() && !KeyAvailable()) WaitMessage();
}

void StartUp() {
  const std::string messages = ReadSuiteSetting("FOLIANTE", "DIRFOLIANTE");
  // Before the speech service starts: the outside voice's data files may
  // put up a message box while it starts, and the box is said.
  SetConsoleNoticeHandler(SayConsoleNotice);
  HearPrintServerWaits();
  SpeechStart(0, messages);
  ClearScreen();
  SetConsoleTitle("FOLIANTE");
  PauseMs(200);
  SetBackColour(1);
  Announce("IMINIC", 0);
  WriteLineAndSpeak(kVersionText);
  SetBackColour(0);
  StdOutLineEnd();
  // Without a sound device the program would go on in silence: the user
  // who reads the screen, or standard error, learns why.
  // Said once: when standard error is the terminal the console is in, the
  // screen that showed it stays there after the end.
  if (platform::SoundDeviceMissing()) {
    Announce("IMSEMSOM", 1);
    if (!platform::StandardErrorIsTerminal())
      ReportOnStandardError(std::string(MessageText("IMSEMSOM")));
  }
}

void SayWhyNotOpened() {
  switch (InputOpenFault()) {
    case InputFault::kNotText:
      Announce("IMNAOTXT", 0);
      WriteLineAndSpeak(g_file_to_print);
      break;
    case InputFault::kNoWriter:
      Announce("IMSEMESC", 0);
      WriteLineAndSpeak(g_file_to_print);
      break;
    case InputFault::kTerminal:
      Announce("IMENTTER", 1);
      break;
    case InputFault::kNoInput:
      Announce("IMENTFEC", 1);
      break;
    case InputFault::kDirectory:
      Announce("IMEPASTA", 0);
      WriteLineAndSpeak(g_file_to_print);
      break;
    case InputFault::kLinkLoop:
      Announce("IMLACO", 0);
      WriteLineAndSpeak(g_file_to_print);
      break;
    case InputFault::kReadError:
      Announce("IMERRLEI", 1);
      break;
    case InputFault::kTooLarge:
      Announce("IMENTGRA", 0);
      WriteLineAndSpeak(std::to_string(InputStreamLimitMb()) + " megabytes");
      break;
    case InputFault::kStopped:
      break;
    default:
      // The name heard is the one the user gave, so that a typing slip is
      // heard at once.
      Announce("IMARQNAO", 0);
      StdOutWrite(": ");
      WriteLineAndSpeak(g_file_to_print);
      break;
  }
}

// A file that is not a text (a PDF, an office document, a program, a
// picture) is refused before a byte of it is read as text: it would be
// said and printed as pages of wrong format commands.
bool RefusedAsNotText(const std::string& path) {
  const std::string_view kind = platform::NotTextKind(path);
  if (kind.empty()) return false;
  Announce("IMNAOTXT", 0);
  WriteAndSpeak(g_file_to_print);
  StdOutWrite(" (");
  WriteAndSpeak(platform::Utf8ToCp1252(kind));
  StdOutWrite(")");
  StdOutLineEnd();
  return true;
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
  if (!g_file_to_print.empty()) {
    if (RefusedAsNotText(path)) return false;
    if (!OpenInputFile(path)) {
      SayWhyNotOpened();
      return false;
    }
  } else {
    // A typed name that cannot be printed is asked for again: one slip of
    // the keyboard must not end the program.
    for (;;) {
      Announce("IMNOMARQ", 0);
      g_file_to_print = ReadFileName(10);
      if (g_file_to_print.empty()) return false;
      path = FileNameOnDisk(g_file_to_print);
      StdOutLineEnd();
      if (RefusedAsNotText(path)) continue;
      if (OpenInputFile(path)) break;
      SayWhyNotOpened();
    }
  }
  g_path_on_disk = path;
  SayTextFindings();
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
  if (!SettleFile(argument) || !AskPrintSettings()) GiveUp();
  // No copies asked for: no sheet comes out, and the user hears why.
  if (PrintSettings.Copies <= 0) {
    Announce("IMNENCOP", 1);
    Announce("IMFIMTRA", 1);
    Shutdown(0);
  }
  // A pipe has no name to give the job or the PDF file, nor a folder of its
  // own to put the PDF in ("/dev/stdin" names a folder of devices).
  if (!(InputIsStream() ? PrinterStart(kStandardInputName)
                        : PrinterStart(g_file_to_print, g_path_on_disk)))
    GiveUp();
  Announce("IMINIFRM", 1);
  bool cancelled = false;
  ForgetWrongCommands();
  for (int copy = 1; copy <= PrintSettings.Copies && !cancelled; ++copy) {
    if (copy != 1) HoldWrongCommands();
    if (copy != 1 && !ReopenInputFile()) {
      Announce("IMERRLEI", 1);
      PrinterEnd(false);
      GiveUp();
    }
    cancelled = !FormatRun();
    const bool unreadable = InputFileFailed();
    CloseInputFile();
    // A text that could not be read to its end is not printed in part; the
    // reader has said "Erro de leitura no arquivo".
    if (unreadable) {
      PrinterAbandon();
      GiveUp();
    }
    if (copy < PrintSettings.Copies) Emit("\f");
  }
  SayWrongCommandsLeft();
  // Stopped before anything was printed, or nothing to print at all: the
  // document is dropped rather than a blank sheet sent.
  if (!PrinterHasPrinted()) {
    PrinterAbandon();
    Announce(cancelled ? "IMCANC" : "IMNADIMP", 1);
    if (!cancelled) Announce("IMFIMTRA", 1);
    Shutdown(cancelled ? 1 : 0);
  }
  if (cancelled) Announce("IMCANC", 1);
  // A job refused at its end has been said already; the user must not hear
  // that the work is done.
  if (!PrinterEnd()) GiveUp();
  Announce("IMFIMTRA", 1);
  Shutdown(0);
}
