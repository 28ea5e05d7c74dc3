// The printer page device: turns the formatter's pieces into text drawn at
// device positions, line advances and page breaks on one document, keeps a
// font per style and writes the rough copy of everything printed.
#include "app/page_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "app/input_file.h"
#include "app/messages.h"
#include "app/print_settings.h"
#include "console/screen.h"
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
constexpr std::string_view kSayPdfSaved = "Documento gravado no arquivo ";
constexpr std::string_view kSayPdfPartSaved = "Documento incompleto gravado no arquivo ";
constexpr std::string_view kSayRoughIsText =
    "O rascunho não foi gravado: o arquivo do rascunho é o próprio texto a imprimir";
constexpr std::string_view kSayRoughFailed =
    "Erro ao gravar o rascunho; a impressão continua sem ele";

struct Device {
  bool open = false;
  bool printing = false;
  bool null_printer = false;
  std::string destination;
  std::array<int, kFontCacheSize> fonts;
  FILE* rough = nullptr;
  std::string rough_pending;  // UTF-8 not yet written
  StyleValue style = 0;
  int pages = 0;
  std::function<void(const EmitRecord&)> observer;
};

Device g_device;

void Say(std::string_view utf8, const std::string& cp1252_tail = {}) {
  WriteLineAndSpeak(platform::Utf8ToCp1252(utf8) + cp1252_tail);
}

std::string RoughCopyPath() {
  const std::string path = platform::GetProfileString("AUDIRA.INI", "FOLIANTE", "RASCUNHO", "");
  if (!path.empty()) return platform::Cp1252ToUtf8(path);
  return platform::HomeDirectory() + "/rascunho";
}

// The rough copy is written in large pieces, each ending at a line or page
// end, and whole at every page end: a write per piece would cost more than
// the formatting itself.
constexpr size_t kRoughCopyChunk = 64 * 1024;

// The rough copy is a help, not the job: when it cannot be written, printing
// goes on without it.
void FlushRoughCopy() {
  std::string& pending = g_device.rough_pending;
  if (g_device.rough && !pending.empty() &&
      (std::fwrite(pending.data(), 1, pending.size(), g_device.rough) != pending.size() ||
       std::fflush(g_device.rough) != 0)) {
    std::fclose(g_device.rough);
    g_device.rough = nullptr;
    platform::Trace("rough-copy-failed");
    Say(kSayRoughFailed);
  }
  pending.clear();
}

void CloseRoughCopy() {
  FlushRoughCopy();
  if (g_device.rough) std::fclose(g_device.rough);
  g_device.rough = nullptr;
}

void WriteRoughCopy(std::string_view piece) {
  if (!g_device.rough) return;
  platform::AppendCp1252AsUtf8(g_device.rough_pending, piece);
  if (piece == "\f" ||
      ((piece == "\r\n" || piece == "\n") && g_device.rough_pending.size() >= kRoughCopyChunk))
    FlushRoughCopy();
}

// Opened without truncating first: when the name leads to the text being
// printed (the same file, a link to it), truncating would destroy the text
// and the formatter would go on to read its own output.
FILE* OpenRoughCopy() {
  const int fd = open(RoughCopyPath().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  if (IsInputFile(fd)) {
    close(fd);
    platform::Trace("rough-copy-failed", "the text itself");
    Say(kSayRoughIsText);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
    close(fd);
    return nullptr;
  }
  FILE* f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
}

std::string ChooseDestination() {
  std::string name =
      platform::GetProfileString("AUDIRA.INI", "FOLIANTE", "IMPRESSORA", "", kDeviceCapacity);
  if (name.empty()) name = platform::DefaultPrintDestination();
  if (name.empty()) name = std::string(platform::kPdfDestination);
  return name;
}

void SayOpenFailure(platform::PrintError error, const std::string& destination) {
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

bool PrinterStart(const std::string& document_name) {
  // A second start without an end drops the first document unsent.
  if (g_device.open) {
    platform::PrintAbort();
    g_device.open = false;
    CloseRoughCopy();
  }
  Announce("IMPREIMP", 1);
  const std::string destination = ChooseDestination();
  platform::PrintError error;
  if (!platform::PrintOpen(destination, document_name, g_device.null_printer, error)) {
    SayOpenFailure(error, destination);
    return false;
  }
  g_device.open = true;
  g_device.destination = destination;
  g_device.fonts.fill(-1);
  g_device.style = 0;
  g_device.pages = 1;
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
  const platform::FontMetrics& plain = platform::PrintFontMetrics(g_device.fonts[0]);
  PageMetrics.TextLineHeight = plain.height + plain.external_leading;
  PageMetrics.CharWidth = plain.average_width;
  PageMetrics.TopY = plain.internal_leading;
  PageMetrics.LeftX = 0;
  PageMetrics.X = 0;
  PageMetrics.Y = PageMetrics.TopY;
  RecomputeBottomY();

  g_device.rough = OpenRoughCopy();
  if (!g_device.rough) platform::Trace("rough-copy-failed");
  // A program stopped at once (Ctrl+Break) still leaves all it printed.
  static bool flush_at_exit = false;
  if (!flush_at_exit) flush_at_exit = std::atexit(FlushRoughCopy) == 0;
  platform::PrintStartPage();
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
  if (g_device.printing) WriteRoughCopy(piece);
  if (piece == "\r") {
    PageMetrics.X = PageMetrics.LeftX;
  } else if (piece == "\n" || piece == "\r\n") {
    PageMetrics.X = PageMetrics.LeftX;
    PageMetrics.Y += LineAdvance();
  } else if (piece == "\f") {
    if (g_device.printing && g_device.open) {
      platform::PrintEndPage();
      platform::PrintStartPage();
      ++g_device.pages;
      platform::Trace("page", std::to_string(g_device.pages));
      platform::PrintSelectFont(g_device.fonts[0]);
    }
    PageMetrics.X = PageMetrics.LeftX;
    PageMetrics.Y = PageMetrics.TopY;
  } else {
    if (g_device.printing && g_device.open) {
      platform::PrintText(PageMetrics.X, PageMetrics.Y + PageMetrics.BaselineShift, piece);
    }
    PageMetrics.X += static_cast<int>(piece.size()) * PageMetrics.CharWidth;
  }
}

bool PrinterEnd(bool complete) {
  if (!g_device.open) return false;
  // Complete before the document is handed over, which may take long or
  // fail, and before anything is said about the job.
  CloseRoughCopy();
  platform::PrintEndPage();
  for (int& font : g_device.fonts) {
    if (font >= 0) platform::PrintDeleteFont(font);
    font = -1;
  }
  const platform::PrintOutcome outcome = platform::PrintClose();
  g_device.open = false;
  g_device.printing = false;

  switch (outcome.error) {
    case platform::PrintError::kNone:
      if (!outcome.pdf_path.empty()) {
        platform::Trace("job-end", platform::Utf8ToCp1252(outcome.pdf_path));
        Say(complete ? kSayPdfSaved : kSayPdfPartSaved, platform::Utf8ToCp1252(outcome.pdf_path));
      } else {
        platform::Trace("job-end", g_device.destination);
      }
      return true;
    case platform::PrintError::kJobRefused:
      platform::Trace("job-refused", platform::Utf8ToCp1252(outcome.detail));
      Say(kSayRefused);
      if (!outcome.detail.empty()) {
        StdOutWrite(platform::Utf8ToCp1252(outcome.detail));
        StdOutLineEnd();
      }
      return false;
    default:
      platform::Trace("job-refused", "write failed");
      Announce("IMERRCRI", 1);
      return false;
  }
}

bool PrintingOn() {
  return g_device.printing;
}
void SetPrintingOn(bool on) {
  g_device.printing = on;
}

void RecomputeBottomY() {
  // The settings are held in their ranges where they are read, but the
  // record can be filled from anywhere: the bottom is held a long way inside
  // int, so that the positions below it (a line or a footnote block further
  // down) cannot wrap round either.
  constexpr int kFarthest = std::numeric_limits<int>::max() / 4;
  const __int128 bottom = static_cast<__int128>(PrintSettings.LastLine - 1LL) *
                              PageMetrics.TextLineHeight * (PrintSettings.Spacing + 1LL) / 2 +
                          PageMetrics.TopY;
  PageMetrics.BottomY = static_cast<int>(std::clamp<__int128>(bottom, -kFarthest, kFarthest));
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
