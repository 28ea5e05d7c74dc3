// SPDX-License-Identifier: GPL-3.0-or-later
// The printing layer: one PDF document per run, drawn with libharu in the
// destination's device units and either handed to CUPS as one job or kept as
// a PDF file. This file holds the document itself: its opening on a
// destination, the file it is written into and its end. The fonts, the
// destination's side and the drawing have files of their own (print_fonts,
// print_cups, print_draw), and so has the page content stream that reaches
// into libharu (print_page). Stands on libharu.
#include "platform/print.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/dirs.h"
#include "platform/print_document.h"
#include "platform/print_server.h"
#include "platform/text.h"

namespace platform::printing {

Document g_doc;

namespace {

constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;
constexpr size_t kJobNameChars = 200;
constexpr size_t kIppNameOctets = 255;
// A file name must leave room for a "-NNN.pdf" suffix and a temporary's.
constexpr size_t kPdfStemOctets = 200;

bool WriteAll(Sink& sink, const unsigned char* data, size_t length) {
  while (length > 0 && !sink.failed) {
    const ssize_t n = write(sink.fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      sink.failed = true;
      break;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
  return !sink.failed;
}

// libharu reports its faults here and goes on; a fault marks the document as
// one that cannot be handed over.
void OnPdfError(HPDF_STATUS, HPDF_STATUS, void*) {
  g_doc.pdf_failed = true;
}

bool MakeTempFile(const std::string& directory, std::string& path) {
  std::string templ = directory + "/.foliante-XXXXXX";
  std::vector<char> buffer(templ.begin(), templ.end());
  buffer.push_back('\0');
  const int fd = mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) return false;
  g_doc.sink.fd = fd;
  path = buffer.data();
  return true;
}

// The PDF is written into a file without a name in its folder, so that a
// crash leaves nothing behind, and gets its name only when it is complete.
// Where the file system cannot do that, a hidden temporary stands in.
bool MakePdfFile(const std::string& directory) {
  const int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0 && access("/proc/self/fd", F_OK) == 0) {
    g_doc.sink.fd = fd;
    g_doc.unnamed = true;
    return true;
  }
  if (fd >= 0) close(fd);
  if (!MakeTempFile(directory, g_doc.temp_path)) return false;
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(g_doc.sink.fd, 0666 & ~mask);
  return true;
}

// The PDF lands beside the printed text under the text's name with ".pdf",
// or in the home directory when that folder takes no new file.
bool OpenPdfFile(const std::string& document_name, const std::string& text_on_disk) {
  const DocumentPlace place = PlaceBesideText(document_name, text_on_disk, kPdfStemOctets);
  const std::string& stem = place.stem;
  if (MakePdfFile(place.folder)) {
    g_doc.pdf_stem = place.folder + "/" + stem;
    return true;
  }
  const std::string home = HomeDirectory();
  if (MakePdfFile(home)) {
    g_doc.pdf_stem = home + "/" + stem;
    return true;
  }
  return false;
}

// A job's document waits in an unnamed file until it is handed to CUPS.
bool OpenJobFile() {
  const char* tmp = std::getenv("TMPDIR");
  std::string path;
  if (!MakeTempFile(tmp && *tmp ? tmp : "/tmp", path)) return false;
  unlink(path.c_str());
  return true;
}

void ReleaseDocument() {
  EndPageDeflater(g_doc.deflater);
  if (g_doc.pdf) HPDF_Free(g_doc.pdf);
  if (g_doc.sink.fd >= 0) close(g_doc.sink.fd);
  if (!g_doc.temp_path.empty()) unlink(g_doc.temp_path.c_str());
  ReleaseDestination();
  g_doc = Document{};
}

// Links the finished temporary under the first free name: "stem.pdf", then
// "stem-1.pdf", "stem-2.pdf" and so on. link() never replaces a file.
bool PublishPdf(std::string& published) {
  const std::string source =
      g_doc.unnamed ? "/proc/self/fd/" + std::to_string(g_doc.sink.fd) : g_doc.temp_path;
  for (int n = 0; n < 10000; ++n) {
    std::string candidate = g_doc.pdf_stem + (n ? "-" + std::to_string(n) : "") + ".pdf";
    if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      published = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// The finished document, from libharu's memory into the document's file.
bool WriteDocument() {
  FinishPdfPage();
  if (g_doc.pdf_failed || HPDF_SaveToStream(g_doc.pdf) != HPDF_OK) return false;
  std::vector<HPDF_BYTE> buffer(1 << 16);
  for (;;) {
    auto size = static_cast<HPDF_UINT32>(buffer.size());
    const HPDF_STATUS status = HPDF_ReadFromStream(g_doc.pdf, buffer.data(), &size);
    if (size > 0 && !WriteAll(g_doc.sink, buffer.data(), size)) return false;
    if (status == HPDF_STREAM_EOF) return !g_doc.pdf_failed;
    if (status != HPDF_OK) return false;
  }
}

}  // namespace
}  // namespace platform::printing

namespace platform {

using namespace printing;

bool PrintOpen(const std::string& destination, const std::string& document_name,
               const std::string& text_on_disk, bool null_output, PrintError& error) {
  if (g_doc.open) ReleaseDocument();
  error = PrintError::kNone;
  BeginPrintServerCall();
  g_doc.title = Utf8Prefix(document_name, kJobNameChars, kIppNameOctets);
  const bool pdf = destination == kPdfDestination;
  if (!null_output && !pdf) {
    error = OpenDestination(destination);
    if (error != PrintError::kNone) {
      ReleaseDocument();
      return false;
    }
  }
  const PaperSize size = ReadDestinationGeometry();
  // Whole dots inside the margins: nothing drawn within the area can reach
  // past them.
  g_doc.area.width = static_cast<int>(static_cast<long long>(size.width - size.left - size.right) *
                                      g_doc.dpi / 2540);
  g_doc.area.height = static_cast<int>(
      static_cast<long long>(size.length - size.top - size.bottom) * g_doc.dpi / 2540);
  g_doc.open = true;
  if (null_output) return true;

  g_doc.to_pdf_file = pdf;
  if (!(pdf ? OpenPdfFile(document_name, text_on_disk) : OpenJobFile())) {
    error = PrintError::kCannotCreate;
    ReleaseDocument();
    return false;
  }
  g_doc.pdf = HPDF_New(OnPdfError, nullptr);
  if (!g_doc.pdf) {
    error = PrintError::kCannotCreate;
    ReleaseDocument();
    return false;
  }
  // Pages are compressed as they end (FinishPdfPage); libharu compresses
  // the rest.
  HPDF_SetCompressionMode(g_doc.pdf, HPDF_COMP_IMAGE | HPDF_COMP_METADATA);
  // The title as PDF text: CP1252 stands in for its Latin-1 kin.
  const std::string title = Utf8ToCp1252(g_doc.title);
  HPDF_SetInfoAttr(g_doc.pdf, HPDF_INFO_TITLE, title.c_str());
  HPDF_SetInfoAttr(g_doc.pdf, HPDF_INFO_CREATOR, "FOLIANTE");
  g_doc.points_per_dot = 72.0 / g_doc.dpi;
  g_doc.sheet_width = size.width * kPointsPerHundredthMm;
  g_doc.sheet_height = size.length * kPointsPerHundredthMm;
  g_doc.area_left = size.left * kPointsPerHundredthMm;
  g_doc.area_top = size.top * kPointsPerHundredthMm;
  return true;
}

bool PrintMayWritePdfAt(const std::string& path) {
  if (!g_doc.open || !g_doc.to_pdf_file || g_doc.pdf_stem.empty()) return false;
  const size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  if (dir.empty()) dir = "/";
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (char* real = realpath(dir.c_str(), nullptr)) {
    dir = real;
    std::free(real);
  }
  const size_t stem_slash = g_doc.pdf_stem.rfind('/');
  if (dir != g_doc.pdf_stem.substr(0, stem_slash)) return false;
  const std::string stem = g_doc.pdf_stem.substr(stem_slash + 1);
  if (name.size() < stem.size() + 4 || name.compare(0, stem.size(), stem) != 0 ||
      name.compare(name.size() - 4, 4, ".pdf") != 0)
    return false;
  const std::string between = name.substr(stem.size(), name.size() - 4 - stem.size());
  return between.empty() || (between.size() > 1 && between[0] == '-' &&
                             between.find_first_not_of("0123456789", 1) == std::string::npos);
}

int PrintResolution() {
  return g_doc.dpi;
}
PrintArea PrintPrintableArea() {
  return g_doc.area;
}

PrintOutcome PrintClose() {
  PrintOutcome outcome;
  if (!g_doc.open) return outcome;
  if (g_doc.pdf) {
    // A full disk may show only when the data is forced out.
    if (!WriteDocument() || fsync(g_doc.sink.fd) != 0) {
      outcome.error = PrintError::kWriteFailed;
    } else if (g_doc.to_pdf_file) {
      if (!PublishPdf(outcome.pdf_path)) outcome.error = PrintError::kWriteFailed;
    } else {
      outcome.error = SendJob(outcome.detail);
    }
  }
  ReleaseDocument();
  return outcome;
}

void PrintAbort() {
  ReleaseDocument();
}

}  // namespace platform
