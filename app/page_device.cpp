// SPDX-License-Identifier: GPL-3.0-or-later
// The printer page device: turns the formatter's pieces into text drawn at
// device positions, line advances and page breaks on one document, keeps a
// font per style and writes the rough copy of everything printed.
#include "app/page_device.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "app/braille_settings.h"
#include "app/input_file.h"
#include "app/messages.h"
#include "app/print_settings.h"
#include "console/screen.h"
#include "console/window.h"
#include "platform/braille.h"
#include "platform/braille_job.h"
#include "platform/dirs.h"
#include "platform/print.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "speech/speak.h"

PageMetricsRecord PageMetrics;

namespace {

constexpr const char* kFace = "Courier New";
constexpr int kFontCacheSize = 64;
constexpr StyleValue kFontBits = 0x3F;
constexpr size_t kDeviceCapacity = 201;

struct Rgb {
  uint8_t red, green, blue;
};
constexpr std::array<Rgb, 8> kColours = {{
    {0, 0, 0},
    {0, 0, 255},
    {0, 255, 0},
    {0, 255, 255},
    {255, 0, 0},
    {255, 0, 255},
    {128, 64, 64},
    {64, 64, 64},
}};

// Said when the printing system lets us down; the catalogue has no words
// for these. UTF-8 here, CP1252 when said.
constexpr std::string_view kSayPrinterGone = "A impressora não foi encontrada: ";
constexpr std::string_view kSayNotAccepting = "A impressora não está aceitando trabalhos: ";
constexpr std::string_view kSayRefused = "A impressora recusou o trabalho";
constexpr std::string_view kSayServiceLost =
    "O serviço de impressão deixou de responder; o trabalho não foi impresso: ";
constexpr std::string_view kSayServerGone =
    "O serviço de impressão não pôde ser alcançado; o documento vai para um arquivo PDF";
constexpr std::string_view kSayServerNoAnswer =
    "A impressora não respondeu; o documento vai para um arquivo PDF";
constexpr std::string_view kSayPrinterSilent = "A impressora não respondeu: ";
// The print server is given this long to answer each call.
constexpr int kSayServerSlowAfter = 3;
constexpr int kServerGiveUpAfter = 30;
// Said around the number of seconds the print server is given.
constexpr std::string_view kSayServerSlowHead = "A impressora não responde. Espero até ";
constexpr std::string_view kSayServerSlowTail = " segundos; Esc desiste.";
constexpr std::string_view kSayPdfPartSaved = "Documento incompleto gravado em ";
constexpr std::string_view kSayRoughIsText =
    "O rascunho não foi gravado: o arquivo do rascunho é o próprio texto a imprimir";
constexpr std::string_view kSayRoughIsSettings =
    "O rascunho não foi gravado: o arquivo do rascunho é o arquivo de configuração AUDIRA.INI";
constexpr std::string_view kSayRoughIsPdf =
    "O rascunho não foi gravado: o arquivo do rascunho é um documento PDF";
constexpr std::string_view kSayRoughNotFile =
    "O rascunho não foi gravado: não é um arquivo comum: ";
// A path is a path: a setting may hold one as long as the system takes.
constexpr size_t kRoughPathCapacity = 4096;

struct Device {
  bool open = false;
  bool printing = false;
  bool null_printer = false;
  std::string destination;
  std::array<int, kFontCacheSize> fonts;
  // The new rough copy, written beside the old one, which it replaces only
  // once complete.
  platform::Replacement rough;
  std::string rough_pending;  // UTF-8 not yet written
  std::string rough_path;     // UTF-8
  bool rough_failed = false;
  StyleValue style = 0;
  // A page is begun on the printer only when something is drawn on it, so
  // that a last page with nothing on it never comes out as a blank sheet.
  bool page_begun = false;
  bool drawn = false;
  int pages = 0;  // pages ended
  // Braille pages go as Braille ASCII to a BRF file or an embosser's queue.
  bool braille = false;
  bool braille_lines = false;  // the current Braille page holds a line
  // The page has been said to be fitted to the paper in this document.
  bool fit_said = false;
  std::function<void(const EmitRecord&)> observer;
};

Device g_device;

void SayPageFitted();

void Say(std::string_view utf8, const std::string& cp1252_tail = {}) {
  WriteLineAndSpeak(platform::Utf8ToCp1252(utf8) + cp1252_tail);
}

std::string RoughCopyPath() {
  const std::string path =
      platform::GetProfileString("AUDIRA.INI", "FOLIANTE", "RASCUNHO", "", kRoughPathCapacity);
  if (!path.empty()) return platform::Cp1252ToUtf8(path);
  return platform::HomeDirectory() + "/rascunho";
}

// The rough copy is written in large pieces, each ending at a line or page
// end, and whole at every page end: a write per piece would cost more than
// the formatting itself.
constexpr size_t kRoughCopyChunk = 64 * 1024;

// Said on the screen, heard, and kept for standard error: the user must
// know that the rough copy is missing, though printing goes on.
void SayRoughCopyFailed() {
  g_device.rough_failed = true;
  const std::string path = platform::Utf8ToCp1252(g_device.rough_path);
  platform::Trace("rough-copy-failed", path);
  SoundAlarm();
  Announce("IMERRRAS", 0);
  WriteLineAndSpeak(path);
  ReportOnStandardError(std::string(MessageText("IMERRRAS")) + path);
}

// The rough copy is a help, not the job: when it cannot be written, printing
// goes on without it, and the old rough copy stays as it was. False when this
// write failed (also at exit, where nothing more is said).
bool FlushRoughCopyQuietly() {
  std::string& pending = g_device.rough_pending;
  std::FILE* file = g_device.rough.file;
  bool failed = false;
  if (file && !pending.empty() &&
      (std::fwrite(pending.data(), 1, pending.size(), file) != pending.size() ||
       std::fflush(file) != 0)) {
    platform::DropReplacement(g_device.rough);
    failed = true;
  }
  pending.clear();
  return !failed;
}

// A program stopped at once (Ctrl+Break) still leaves all it printed.
void FlushRoughCopyAtExit() {
  if (FlushRoughCopyQuietly()) platform::CommitReplacement(g_device.rough);
}

void FlushRoughCopy() {
  if (!FlushRoughCopyQuietly()) SayRoughCopyFailed();
}

void CloseRoughCopy() {
  FlushRoughCopy();
  if (g_device.rough.file && !platform::CommitReplacement(g_device.rough) && !g_device.rough_failed)
    SayRoughCopyFailed();
}

// A job that was not printed leaves the old rough copy as it was.
void DropRoughCopy() {
  g_device.rough_pending.clear();
  platform::DropReplacement(g_device.rough);
}

void WriteRoughCopy(std::string_view piece) {
  if (!g_device.rough.file) return;
  platform::AppendCp1252AsUtf8(g_device.rough_pending, piece);
  if (piece == "\f" ||
      ((piece == "\r\n" || piece == "\n") && g_device.rough_pending.size() >= kRoughCopyChunk))
    FlushRoughCopy();
}

void BeginPageIfNeeded() {
  if (g_device.page_begun) return;
  platform::PrintStartPage();
  g_device.page_begun = true;
}

void EndPage() {
  BeginPageIfNeeded();
  platform::PrintEndPage();
  g_device.page_begun = false;
  ++g_device.pages;
}

}  // namespace

std::string SpokenPlace(const std::string& utf8_path) {
  std::string path = utf8_path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string folder;
  if (slash != std::string::npos) {
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    std::string home = platform::HomeDirectory();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    if (parent == home)
      folder = "pessoal";
    else if (parent != "/")
      folder = parent.substr(parent.rfind('/') + 1);
  }
  // A hyphen or an underscore inside a name is heard as the pause between
  // its words, not as "menos".
  std::string spoken = name + (folder.empty() ? "" : " na pasta " + folder);
  std::replace_if(
      spoken.begin(), spoken.end(), [](char c) { return c == '-' || c == '_'; }, ' ');
  return platform::Utf8ToCp1252(spoken);
}

namespace {

// A path is shown whole and heard as its file's and its folder's names: an
// absolute path read out takes seconds of "barra" and spelled letters, at
// the moment the user waits for the end.
void WriteLineAndSayPlace(const std::string& utf8_path) {
  StdOutWrite(platform::Utf8ToCp1252(utf8_path));
  StdOutLineEnd();
  SpeakText(SpokenPlace(utf8_path));
}

// The user hears where the document went (an incomplete one said so), how
// many pages it has and where the rough copy is. `file_path` (UTF-8) is the
// file written, empty for a job sent to a queue.
void SayWhatWasDone(const std::string& file_path, bool complete, const char* pages_key) {
  if (!file_path.empty() && !complete) {
    WriteAndSpeak(platform::Utf8ToCp1252(kSayPdfPartSaved));
    WriteLineAndSayPlace(file_path);
  } else if (!file_path.empty()) {
    Announce("IMGRAPDF", 0);
    WriteLineAndSayPlace(file_path);
  } else {
    Announce("IMENVIMP", 0);
    WriteLineAndSpeak(g_device.destination);
  }
  Announce(pages_key, 0);
  WriteAndSpeakNumber(g_device.pages);
  StdOutLineEnd();
  if (!g_device.rough_failed) {
    Announce("IMRASCUN", 0);
    WriteLineAndSayPlace(g_device.rough_path);
  }
}

// The end of an ink or a Braille job as traced and heard: where it went and
// how many pages (`pages_key` names them), or why it was not printed. True
// when the job was handed over. `file_path` and `detail` are UTF-8.
bool ReportJobEnd(platform::PrintError error, const std::string& file_path,
                  const std::string& detail, bool complete, const char* pages_key) {
  switch (error) {
    case platform::PrintError::kNone:
      platform::Trace("job-end",
                      file_path.empty() ? g_device.destination : platform::Utf8ToCp1252(file_path));
      platform::Trace("job-pages", std::to_string(g_device.pages));
      SayWhatWasDone(file_path, complete, pages_key);
      return true;
    case platform::PrintError::kJobRefused:
      platform::Trace("job-refused", platform::Utf8ToCp1252(detail));
      Say(kSayRefused);
      if (!detail.empty()) {
        StdOutWrite(platform::Utf8ToCp1252(detail));
        StdOutLineEnd();
      }
      return false;
    case platform::PrintError::kServiceLost:
      platform::Trace("job-refused", "service lost");
      Say(kSayServiceLost, g_device.destination);
      return false;
    default:
      platform::Trace("job-refused", "write failed");
      Announce("IMERRCRI", 1);
      return false;
  }
}

// The rough copy never takes the place of a file the user needs: the text,
// the settings, a PDF document, or anything that is not a plain file (a
// named pipe would hold the job up, a device would take the text). The
// reason is said and printing goes on without it. Empty when the path is
// fine.
std::string_view RoughCopyRefusal(const std::string& path) {
  if (platform::KindOfPath(path) == platform::PathKind::kOther) return kSayRoughNotFile;
  if (IsInputPath(path)) return kSayRoughIsText;
  if (platform::SameFile(path, platform::ResolveProfilePath("AUDIRA.INI")))
    return kSayRoughIsSettings;
  if (platform::PrintMayWritePdfAt(path) || platform::FileBeginsWith(path, "%PDF-"))
    return kSayRoughIsPdf;
  return {};
}

bool OpenRoughCopy() {
  const std::string& path = g_device.rough_path;
  const std::string_view refusal = RoughCopyRefusal(path);
  if (!refusal.empty()) {
    platform::Trace("rough-copy-failed", platform::Utf8ToCp1252(refusal));
    Say(refusal, refusal == kSayRoughNotFile ? platform::Utf8ToCp1252(path) : std::string());
    g_device.rough_failed = true;
    return false;
  }
  return platform::BeginReplacement(path, g_device.rough);
}

void SayOpenFailure(platform::PrintError error, const std::string& destination, bool watched);

// The rough copy of the run, opened at PrinterStart whatever the
// destination; its failure is said and printing goes on without it.
void StartRoughCopy() {
  g_device.rough_path = RoughCopyPath();
  if (!OpenRoughCopy() && !g_device.rough_failed) SayRoughCopyFailed();
  // A program stopped at once (Ctrl+Break) still leaves all it printed.
  static bool flush_at_exit = false;
  if (!flush_at_exit) flush_at_exit = std::atexit(FlushRoughCopyAtExit) == 0;
}

// The Braille document: no fonts, no geometry of the paper; the Braille
// pages are laid out in cells by their own formatting run.
bool BrailleStart(const std::string& destination, const std::string& document_name,
                  const std::string& text_on_disk) {
  if (!platform::BrailleTableUsable(BrailleSettings.Table)) {
    Announce("IMTABBRL", 0);
    WriteLineAndSpeak(BrailleSettings.Table);
    return false;
  }
  platform::PrintError error = platform::PrintError::kNone;
  if (!g_device.null_printer &&
      !platform::BrailleJobOpen(destination, document_name, text_on_disk,
                                {BrailleSettings.Pef, BrailleSettings.Cells, BrailleSettings.Lines},
                                error)) {
    SayOpenFailure(error, destination, false);
    return false;
  }
  g_device.open = true;
  g_device.braille = true;
  g_device.braille_lines = false;
  g_device.destination = destination;
  g_device.pages = 0;
  g_device.drawn = false;
  g_device.rough_failed = false;
  PageMetrics = PageMetricsRecord{};
  StartRoughCopy();
  platform::Trace("printer-start", destination);
  g_device.printing = true;
  return true;
}

// The rough copy of a Braille document is the document itself.
void BrailleWrite(std::string_view bytes) {
  WriteRoughCopy(bytes);
  if (!g_device.null_printer) platform::BrailleJobWrite(bytes);
}

void BrailleEmit(std::string_view piece) {
  if (!g_device.printing) return;
  if (piece == "\f") {
    // A form feed stands between pages: none before the first line of a
    // page, so no page of the document is ever empty.
    if (!g_device.braille_lines) return;
    BrailleWrite("\f");
    ++g_device.pages;
    g_device.braille_lines = false;
    platform::Trace("page", std::to_string(g_device.pages + 1));
    return;
  }
  if (piece == "\r\n" || piece == "\n") {
    BrailleWrite("\r\n");
    g_device.braille_lines = true;
    return;
  }
  if (piece == "\r") return;
  if (piece.find_first_not_of(' ') != std::string_view::npos) g_device.drawn = true;
  BrailleWrite(piece);
}

bool BrailleEnd(bool complete) {
  CloseRoughCopy();
  if (g_device.braille_lines) ++g_device.pages;
  platform::BrailleJobOutcome outcome;
  if (!g_device.null_printer) outcome = platform::BrailleJobClose();
  g_device.open = false;
  g_device.printing = false;
  g_device.braille = false;
  return ReportJobEnd(outcome.error, outcome.file_path, outcome.detail, complete, "IMTOTPBR");
}

// What the user hears of the print server's answer when the default printer
// was asked for; false when the user gave up waiting. A server that cannot
// be reached, or does not answer, leaves the document to a PDF file.
bool SayServerAnswer(platform::PrintServerResult server) {
  switch (server) {
    case platform::PrintServerResult::kStopped:
      return false;
    case platform::PrintServerResult::kNoAnswer:
      Say(kSayServerNoAnswer);
      break;
    case platform::PrintServerResult::kUnreachable:
      if (platform::PrintServerConfigured()) Say(kSayServerGone);
      break;
    case platform::PrintServerResult::kAnswered:
      break;
  }
  return true;
}

// `watched`: the open went through the watched print server calls, whose
// result tells a server that did not answer or a user who gave up.
void SayOpenFailure(platform::PrintError error, const std::string& destination, bool watched) {
  switch (watched ? platform::LastPrintServerResult() : platform::PrintServerResult::kAnswered) {
    case platform::PrintServerResult::kStopped:
      return;
    case platform::PrintServerResult::kNoAnswer:
      Say(kSayPrinterSilent, destination);
      return;
    default:
      break;
  }
  switch (error) {
    case platform::PrintError::kNoDestination:
      Say(kSayPrinterGone, destination);
      break;
    case platform::PrintError::kNotAccepting:
      Say(kSayNotAccepting, destination);
      break;
    default:
      Announce("IMERRCRI", 1);
      break;
  }
}

int EmHeight(StyleValue s) {
  const int size = (s & kStyleFootnote) ? PrintSettings.FootnoteFontSize : PrintSettings.FontSize;
  int height = static_cast<int>(static_cast<long long>(platform::PrintResolution()) * size / 72);
  if (s & (kStyleSuperscript | kStyleSubscript)) height = height * 3 / 4;
  return height;
}

}  // namespace

std::string ChosenDestination(platform::PrintServerResult* server) {
  if (server) *server = platform::PrintServerResult::kAnswered;
  std::string name =
      platform::GetProfileString("AUDIRA.INI", "FOLIANTE", "IMPRESSORA", "", kDeviceCapacity);
  if (name.empty()) {
    name = platform::DefaultPrintDestination();
    if (server) *server = platform::LastPrintServerResult();
  }
  if (name.empty()) name = std::string(platform::kPdfDestination);
  return name;
}

bool IsBrailleDestination(const std::string& destination) {
  if (destination == platform::kBrailleFileDestination) return true;
  if (destination == platform::kPdfDestination) return false;
  const std::string marked = platform::GetProfileString("AUDIRA.INI", "IMPRBRAILLE", "IMPRESSORAS",
                                                        "", kDeviceCapacity * 8);
  for (size_t start = 0; start <= marked.size();) {
    const size_t comma = std::min(marked.find(',', start), marked.size());
    if (platform::TrimBlanks(std::string_view(marked).substr(start, comma - start)) == destination)
      return true;
    start = comma + 1;
  }
  return platform::IsEmbosserQueue(destination);
}

bool PrinterIsBraille() {
  return g_device.open && g_device.braille;
}

namespace {

// While the print server keeps the program waiting: signals and a closed
// terminal act, Esc gives up, and after a few seconds the user hears what
// is going on.
platform::PrintWait WatchPrintServer(int seconds) {
  if (TakeStopKey()) return platform::PrintWait::kStop;
  if (seconds == kSayServerSlowAfter)
    Say(std::string(kSayServerSlowHead) + std::to_string(kServerGiveUpAfter) +
        std::string(kSayServerSlowTail));
  if (TakeStopKey()) return platform::PrintWait::kStop;
  return seconds >= kServerGiveUpAfter ? platform::PrintWait::kGiveUp : platform::PrintWait::kGoOn;
}

}  // namespace

void HearPrintServerWaits() {
  platform::SetPrintServerWatch(WatchPrintServer);
}

bool PrinterStart(const std::string& document_name, const std::string& text_on_disk) {
  // A second start without an end drops the first document unsent.
  if (g_device.open) PrinterAbandon();
  Announce("IMPREIMP", 1);
  platform::PrintServerResult server;
  const std::string destination = ChosenDestination(&server);
  if (!SayServerAnswer(server)) return false;
  if (IsBrailleDestination(destination))
    return BrailleStart(destination, document_name, text_on_disk);
  platform::PrintError error;
  if (!platform::PrintOpen(destination, document_name, text_on_disk, g_device.null_printer,
                           error)) {
    SayOpenFailure(error, destination, true);
    return false;
  }
  g_device.open = true;
  g_device.destination = destination;
  g_device.fonts.fill(-1);
  g_device.style = 0;
  g_device.pages = 0;
  g_device.page_begun = false;
  g_device.drawn = false;
  g_device.rough_failed = false;
  PageMetrics = PageMetricsRecord{};

  // Without the plain text font there is no geometry to lay pages out by.
  SelectStyle(kStyleFootnote);
  const int footnote_font = g_device.fonts[kStyleFootnote];
  SelectStyle(0);
  if (g_device.fonts[0] < 0 || footnote_font < 0) {
    platform::PrintAbort();
    g_device.open = false;
    Announce("IMERRFON", 0);
    WriteLineAndSpeak(kFace);
    return false;
  }
  const platform::FontMetrics& footnote = platform::PrintFontMetrics(footnote_font);
  PageMetrics.FootnoteLineHeight = footnote.height + footnote.external_leading;
  PageMetrics.FootnoteCharWidth = footnote.average_width;
  const platform::FontMetrics& plain = platform::PrintFontMetrics(g_device.fonts[0]);
  PageMetrics.TextLineHeight = plain.height + plain.external_leading;
  PageMetrics.CharWidth = plain.average_width;
  PageMetrics.TopY = plain.internal_leading;
  PageMetrics.LeftX = 0;
  PageMetrics.X = 0;
  PageMetrics.Y = PageMetrics.TopY;
  const platform::PrintArea area = platform::PrintPrintableArea();
  PageMetrics.AreaWidth = area.width;
  PageMetrics.AreaHeight = area.height;
  g_device.fit_said = false;
  if (FitPageToPaper()) SayPageFitted();
  RecomputeBottomY();

  StartRoughCopy();
  platform::Trace("printer-start", destination);
  g_device.printing = true;
  return true;
}

void SelectStyle(StyleValue style) {
  g_device.style = style;
  const int colour = style >> 8;
  const StyleValue s = style & kFontBits;
  PageMetrics.BaselineShift = 0;
  if (s & (kStyleSuperscript | kStyleSubscript)) {
    const int h =
        (s & kStyleFootnote) ? PageMetrics.FootnoteLineHeight : PageMetrics.TextLineHeight;
    PageMetrics.BaselineShift = (s & kStyleSuperscript) ? -(h / 8) : h / 4;
  }
  if (!g_device.open) return;
  int& font = g_device.fonts[s];
  if (font < 0) {
    platform::PrintFontRequest request;
    request.face = kFace;
    request.em_height = EmHeight(s);
    request.bold = s & kStyleBold;
    request.italic = s & kStyleItalic;
    request.underline = s & kStyleUnderline;
    font = platform::PrintCreateFont(request);
    if (font < 0) return;
  }
  platform::PrintSelectFont(font);
  const Rgb rgb = colour < static_cast<int>(kColours.size()) ? kColours[colour] : kColours[0];
  platform::PrintSetTextColour(rgb.red, rgb.green, rgb.blue);
  PageMetrics.BaselineShift -= platform::PrintFontMetrics(font).internal_leading;
}

void Emit(std::string_view piece) {
  if (g_device.observer) {
    g_device.observer(
        EmitRecord{piece, g_device.style, PageMetrics.X, PageMetrics.Y, g_device.printing});
  }
  if (g_device.braille) {
    BrailleEmit(piece);
    return;
  }
  if (g_device.printing) WriteRoughCopy(piece);
  if (piece == "\r") {
    PageMetrics.X = PageMetrics.LeftX;
  } else if (piece == "\n" || piece == "\r\n") {
    PageMetrics.X = PageMetrics.LeftX;
    PageMetrics.Y += LineAdvance();
  } else if (piece == "\f") {
    if (g_device.printing && g_device.open) {
      EndPage();
      platform::Trace("page", std::to_string(g_device.pages + 1));
      platform::PrintSelectFont(g_device.fonts[0]);
    }
    PageMetrics.X = PageMetrics.LeftX;
    PageMetrics.Y = PageMetrics.TopY;
  } else {
    // Blanks put nothing on the page (a margin alone begins no sheet) unless
    // they are underlined.
    const bool visible = piece.find_first_not_of(' ') != std::string_view::npos ||
                         (g_device.style & kStyleUnderline);
    if (g_device.printing && g_device.open && visible) {
      BeginPageIfNeeded();
      g_device.drawn = true;
      platform::PrintText(PageMetrics.X, PageMetrics.Y + PageMetrics.BaselineShift, piece);
    }
    // Footnote lines are filled to the columns of the footnote font; the
    // body text keeps the plain font's column grid in every style.
    const int width =
        (g_device.style & kStyleFootnote) ? PageMetrics.FootnoteCharWidth : PageMetrics.CharWidth;
    PageMetrics.X += static_cast<int>(piece.size()) * width;
  }
}

void EmitText(std::string_view text) {
  while (text.size() > static_cast<size_t>(kLineCapacity)) {
    Emit(text.substr(0, kLineCapacity));
    text.remove_prefix(kLineCapacity);
  }
  if (!text.empty()) Emit(text);
}

void EmitRuns(std::string_view text, const StyleValue* styles, StyleValue run_style) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (styles[i] == run_style) continue;
    if (i > start) EmitText(text.substr(start, i - start));
    start = i;
    run_style = styles[i];
    SelectStyle(run_style);
  }
  if (start < text.size()) EmitText(text.substr(start));
}

bool PrinterEnd(bool complete) {
  if (!g_device.open) return false;
  if (g_device.braille) return BrailleEnd(complete);
  // Complete before the document is handed over, which may take long or
  // fail, and before anything is said about the job.
  CloseRoughCopy();
  // The last page is ended when it holds something (or is the only one).
  if (g_device.page_begun || g_device.pages == 0) EndPage();
  for (int& font : g_device.fonts) {
    if (font >= 0) platform::PrintDeleteFont(font);
    font = -1;
  }
  const platform::PrintOutcome outcome = platform::PrintClose();
  g_device.open = false;
  g_device.printing = false;
  return ReportJobEnd(outcome.error, outcome.pdf_path, outcome.detail, complete, "IMTOTPAG");
}

bool PrinterHasPrinted() {
  return g_device.drawn;
}

void PrinterAbandon() {
  if (!g_device.open) return;
  if (g_device.braille) {
    if (!g_device.null_printer) platform::BrailleJobAbort();
    g_device.braille = false;
  } else {
    platform::PrintAbort();
  }
  for (int& font : g_device.fonts) font = -1;
  g_device.open = false;
  g_device.printing = false;
  DropRoughCopy();
  platform::Trace("job-abandoned", g_device.destination);
}

bool PrintingOn() {
  return g_device.printing;
}
void SetPrintingOn(bool on) {
  g_device.printing = on;
}

namespace {

// BottomY for a last line with the current spacing. The settings are held
// in their ranges where they are read, but the record can be filled from
// anywhere: the bottom is held a long way inside int, so that the positions
// below it (a line or a footnote block further down) cannot wrap round
// either.
int BottomFor(long long last_line) {
  constexpr int kFarthest = std::numeric_limits<int>::max() / 4;
  const __int128 bottom = static_cast<__int128>(last_line - 1) * PageMetrics.TextLineHeight *
                              (PrintSettings.Spacing + 1LL) / 2 +
                          PageMetrics.TopY;
  return static_cast<int>(std::clamp<__int128>(bottom, -kFarthest, kFarthest));
}

bool PaperKnown() {
  return g_device.open && PageMetrics.AreaWidth > 0 && PageMetrics.AreaHeight > 0;
}

// The largest last line whose text and footnotes end inside the area.
int LargestLastLine() {
  const long long tlh = PageMetrics.TextLineHeight;
  const long long per_line = tlh * (PrintSettings.Spacing + 1LL);
  if (tlh <= 0 || per_line <= 0) return PrintSettings.LastLine;
  long long line = (PageMetrics.AreaHeight - tlh - PageMetrics.TopY) * 2 / per_line + 1;
  while (line > 1 && BottomFor(line) + tlh > PageMetrics.AreaHeight) --line;
  while (BottomFor(line + 1) + tlh <= PageMetrics.AreaHeight) ++line;
  return static_cast<int>(std::clamp<long long>(line, 1, std::numeric_limits<int>::max()));
}

void SayPageFitted() {
  const int last_line = LastLineOnPaper();
  platform::Trace("page-fitted",
                  std::to_string(last_line) + " " + std::to_string(PrintSettings.LastColumn));
  Announce("IMPAPLIN", 0);
  WriteAndSpeakNumber(last_line);
  Announce("IMPAPCOL", 0);
  WriteAndSpeakNumber(PrintSettings.LastColumn);
  StdOutLineEnd();
  g_device.fit_said = true;
}

}  // namespace

int LastLineOnPaper() {
  if (!PaperKnown()) return PrintSettings.LastLine;
  return std::min(PrintSettings.LastLine, LargestLastLine());
}

void RecomputeBottomY() {
  PageMetrics.BottomY = BottomFor(LastLineOnPaper());
}

bool FitPageToPaper() {
  if (!PaperKnown()) return false;
  bool lowered = LastLineOnPaper() < PrintSettings.LastLine;
  if (PageMetrics.CharWidth > 0) {
    // One column is kept free for the hyphen of a word cut at the width.
    const int last_column = std::max(1, PageMetrics.AreaWidth / PageMetrics.CharWidth - 1);
    if (PrintSettings.LastColumn > last_column) {
      PrintSettings.LastColumn = last_column;
      lowered = true;
    }
  }
  return lowered;
}

void FitLinesToPaper() {
  RecomputeBottomY();
  if (!g_device.fit_said && LastLineOnPaper() < PrintSettings.LastLine) SayPageFitted();
}

int ColumnsThatFit(bool footnote_size) {
  const int width = footnote_size ? PageMetrics.FootnoteCharWidth : PageMetrics.CharWidth;
  if (!PaperKnown() || width <= 0) return std::numeric_limits<int>::max();
  const long long margin =
      static_cast<long long>(std::clamp(PrintSettings.FirstColumn - 1, 0, kLineCapacity)) *
      PageMetrics.CharWidth;
  return static_cast<int>(std::max(0LL, (PageMetrics.AreaWidth - margin) / width));
}

int LineAdvance() {
  switch (PrintSettings.Spacing) {
    case 2:
      return static_cast<int>(PageMetrics.TextLineHeight * 1.5);
    case 3:
      return 2 * PageMetrics.TextLineHeight;
    default:
      return PageMetrics.TextLineHeight;
  }
}

void SetEmitObserver(std::function<void(const EmitRecord&)> observer) {
  g_device.observer = std::move(observer);
}

void SetNullPrinter(bool on) {
  g_device.null_printer = on;
}
