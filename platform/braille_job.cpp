// SPDX-License-Identifier: GPL-3.0-or-later
// The Braille document waits in a file without a name (in the text's folder
// for a BRF file, in the temporary folder for a job) and is named or sent
// only when complete, so that a program stopped midway leaves nothing
// behind that looks finished.
#include "platform/braille_job.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/braille.h"
#include "platform/dirs.h"
#include "platform/print_server.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr size_t kStemOctets = 200;
constexpr size_t kJobNameChars = 200;
constexpr size_t kBufferSize = 64 * 1024;

struct Job {
  bool open = false;
  bool to_file = false;
  bool failed = false;
  int fd = -1;
  bool unnamed = false;   // O_TMPFILE: no name until published
  std::string temp_path;  // otherwise a hidden temporary
  std::string stem;       // UTF-8 folder and name without ".brf"
  std::string queue;      // UTF-8 CUPS queue
  std::string title;      // UTF-8 job name
  std::string buffer;
  bool pef = false;
  bool in_row = false;  // PEF: a row element is open
};

Job g_job;

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool WriteAll(const char* data, size_t length) {
  while (length > 0 && !g_job.failed) {
    const ssize_t n = write(g_job.fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      g_job.failed = true;
      break;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
  return !g_job.failed;
}

bool Flush() {
  const bool ok = WriteAll(g_job.buffer.data(), g_job.buffer.size());
  g_job.buffer.clear();
  return ok;
}

bool MakeTemp(const std::string& directory) {
  std::string templ = directory + "/.foliante-XXXXXX";
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  g_job.fd = fd;
  g_job.temp_path = name.data();
  return true;
}

// An unnamed file where the file system has them, else a hidden temporary
// with the permissions a new file gets.
bool MakeFileIn(const std::string& directory) {
  const int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0 && access("/proc/self/fd", F_OK) == 0) {
    g_job.fd = fd;
    g_job.unnamed = true;
    return true;
  }
  if (fd >= 0) close(fd);
  if (!MakeTemp(directory)) return false;
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(g_job.fd, 0666 & ~mask);
  return true;
}

// Beside the printed text under the text's name, or at home when that
// folder takes no new file.
bool OpenBrfFile(const std::string& document_name, const std::string& text_on_disk) {
  const DocumentPlace place = PlaceBesideText(document_name, text_on_disk, kStemOctets);
  const std::string& stem = place.stem;
  if (MakeFileIn(place.folder)) {
    g_job.stem = place.folder + "/" + stem;
    return true;
  }
  const std::string home = HomeDirectory();
  if (!MakeFileIn(home)) return false;
  g_job.stem = home + "/" + stem;
  return true;
}

// link() never replaces a file: the first free name wins.
bool Publish(std::string& published) {
  const std::string source =
      g_job.unnamed ? "/proc/self/fd/" + std::to_string(g_job.fd) : g_job.temp_path;
  const char* extension = g_job.pef ? ".pef" : ".brf";
  for (int n = 0; n < 10000; ++n) {
    std::string candidate = g_job.stem + (n ? "-" + std::to_string(n) : "") + extension;
    if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      published = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// A queue's record, asked through a watched connection: a server that
// hangs is heard and can be given up.
cups_dest_t* NamedDest(const std::string& queue, const std::string& instance) {
  http_t* http = ConnectPrintServer();
  if (!http) return nullptr;
  BeginPrintServerCall();
  cups_dest_t* dest =
      cupsGetNamedDest(http, queue.c_str(), instance.empty() ? nullptr : instance.c_str());
  EndPrintServerCall(http, dest != nullptr);
  httpClose(http);
  return dest;
}

// One raw job: the scheduler hands the bytes to the embosser's device
// without a filter.
PrintError SendRawJob(std::string& detail) {
  http_t* http = ConnectPrintServer();
  if (!http) return PrintError::kServiceLost;
  cups_option_t* options = nullptr;
  int count = cupsAddOption("raw", "true", 0, &options);
  count = cupsAddOption("document-format", CUPS_FORMAT_RAW, count, &options);
  BeginPrintServerCall();
  const int job = cupsPrintFile2(http, g_job.queue.c_str(), g_job.temp_path.c_str(),
                                 g_job.title.c_str(), count, options);
  EndPrintServerCall(http, job > 0);
  httpClose(http);
  cupsFreeOptions(count, options);
  if (job > 0) return PrintError::kNone;
  detail = cupsLastErrorString() ? cupsLastErrorString() : "";
  const ipp_status_t status = cupsLastError();
  return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL
             ? PrintError::kServiceLost
             : PrintError::kJobRefused;
}

// ---- PEF -----------------------------------------------------------------

std::string XmlEscaped(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void BeginPef(const std::string& title, const BrailleFileFormat& format) {
  g_job.buffer +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<pef version=\"2008-1\" xmlns=\"http://www.daisy.org/ns/2008/pef\">\n"
      "<head><meta xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
      "<dc:format>application/x-pef+xml</dc:format>"
      "<dc:identifier>foliante:" +
      XmlEscaped(title) + "</dc:identifier><dc:title>" + XmlEscaped(title) +
      "</dc:title></meta></head>\n<body><volume cols=\"" + std::to_string(format.cells) +
      "\" rows=\"" + std::to_string(format.lines) +
      "\" rowgap=\"0\" duplex=\"false\"><section>\n<page>\n";
}

// Braille ASCII as PEF rows: each character the Unicode Braille pattern of
// its cell (U+2800 and the dots), each line a row, each form feed a page.
void AppendPef(std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\r') continue;
    if (c == '\n') {
      g_job.buffer += g_job.in_row ? "</row>\n" : "<row/>\n";
      g_job.in_row = false;
    } else if (c == '\f') {
      g_job.buffer += "</page>\n<page>\n";
    } else {
      uint8_t cell = 0;
      if (!BrailleAsciiToCell(c, cell)) continue;
      if (!g_job.in_row) g_job.buffer += "<row>";
      g_job.in_row = true;
      // U+2800 + cell in UTF-8: E2, A0 + the top two bits, 80 + the rest.
      g_job.buffer += '\xE2';
      g_job.buffer += static_cast<char>(0xA0 | (cell >> 6));
      g_job.buffer += static_cast<char>(0x80 | (cell & 0x3F));
    }
  }
}

void EndPef() {
  if (g_job.in_row) g_job.buffer += "</row>\n";
  g_job.buffer += "</page>\n</section></volume></body>\n</pef>\n";
}

void Release() {
  if (g_job.fd >= 0) close(g_job.fd);
  if (!g_job.temp_path.empty()) unlink(g_job.temp_path.c_str());
  g_job = Job{};
}

}  // namespace

bool IsEmbosserQueue(const std::string& destination) {
  if (destination.empty() || destination == kBrailleFileDestination ||
      destination == kPdfDestination)
    return false;
  const std::string name = Cp1252ToUtf8(destination);
  const size_t slash = name.find('/');
  const std::string queue = name.substr(0, slash);
  const std::string instance = slash == std::string::npos ? "" : name.substr(slash + 1);
  cups_dest_t* dest = NamedDest(queue, instance);
  if (!dest) return false;
  const char* model = cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
  const std::string lower = Lower(model ? model : "");
  cupsFreeDests(1, dest);
  return lower.find("braille") != std::string::npos || lower.find("embosser") != std::string::npos;
}

bool BrailleJobOpen(const std::string& destination, const std::string& document_name,
                    const std::string& text_on_disk, const BrailleFileFormat& format,
                    PrintError& error) {
  if (g_job.open) Release();
  error = PrintError::kNone;
  g_job.to_file = destination == kBrailleFileDestination;
  if (!g_job.to_file) {
    const std::string name = Cp1252ToUtf8(destination);
    g_job.queue = name.substr(0, name.find('/'));
    cups_dest_t* dest = NamedDest(g_job.queue, "");
    if (!dest) {
      error = PrintError::kNoDestination;
      Release();
      return false;
    }
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const bool refuses = accepting && std::strcmp(accepting, "false") == 0;
    cupsFreeDests(1, dest);
    if (refuses) {
      error = PrintError::kNotAccepting;
      Release();
      return false;
    }
    g_job.title = Utf8Prefix(document_name, kJobNameChars, 255);
    const char* tmp = std::getenv("TMPDIR");
    if (!MakeTemp(tmp && *tmp ? tmp : "/tmp")) {
      error = PrintError::kCannotCreate;
      Release();
      return false;
    }
  } else if (!OpenBrfFile(document_name, text_on_disk)) {
    error = PrintError::kCannotCreate;
    Release();
    return false;
  }
  g_job.buffer.reserve(kBufferSize);
  g_job.open = true;
  g_job.pef = g_job.to_file && format.pef;
  if (g_job.pef) BeginPef(Utf8Prefix(document_name, kJobNameChars, 255), format);
  return true;
}

bool BrailleJobWrite(std::string_view bytes) {
  if (!g_job.open || g_job.failed) return false;
  if (g_job.pef) {
    AppendPef(bytes);
  } else {
    g_job.buffer.append(bytes);
  }
  return g_job.buffer.size() < kBufferSize || Flush();
}

BrailleJobOutcome BrailleJobClose() {
  BrailleJobOutcome outcome;
  if (!g_job.open) return outcome;
  if (g_job.pef) EndPef();
  // A full disk may show only when the data is forced out.
  if (!Flush() || fsync(g_job.fd) != 0) {
    outcome.error = PrintError::kWriteFailed;
  } else if (g_job.to_file) {
    if (!Publish(outcome.file_path)) outcome.error = PrintError::kWriteFailed;
  } else {
    outcome.error = SendRawJob(outcome.detail);
  }
  Release();
  return outcome;
}

void BrailleJobAbort() {
  Release();
}

}  // namespace platform
