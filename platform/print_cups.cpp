// SPDX-License-Identifier: GPL-3.0-or-later
// The CUPS side of printing: the destinations, the paper and resolution of
// the one the document goes to, and the hand-over of the finished document
// as one job. Stands on libcups.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/print_document.h"
#include "platform/print_server.h"
#include "platform/text.h"

namespace platform::printing {
namespace {

std::string CupsName(const cups_dest_t* d) {
  std::string name = d->name;
  if (d->instance) name += std::string("/") + d->instance;
  return Utf8ToCp1252(name);
}

// `cp1252` names a queue (or "queue/instance"); null names the default.
cups_dest_t* FindDest(http_t* http, const std::string* cp1252) {
  if (!http) return nullptr;
  std::string queue, instance;
  if (cp1252) {
    const std::string name = Cp1252ToUtf8(*cp1252);
    const size_t slash = name.find('/');
    queue = name.substr(0, slash);
    instance = slash == std::string::npos ? "" : name.substr(slash + 1);
  }
  BeginPrintServerCall();
  cups_dest_t* dest = cupsGetNamedDest(http, cp1252 ? queue.c_str() : nullptr,
                                       instance.empty() ? nullptr : instance.c_str());
  EndPrintServerCall(http, dest != nullptr);
  return dest;
}

bool SystemUploadPiece(void* connection, const char* data, size_t length) {
  return cupsWriteRequestData(static_cast<http_t*>(connection), data, length) ==
         HTTP_STATUS_CONTINUE;
}

const PrintOperations kSystemPrint = {SystemUploadPiece};
PrintOperations g_print_ops = kSystemPrint;

// Whether CUPS itself went away (stopped, the connection dropped), as
// opposed to a scheduler that answered and said no.
bool ServiceLost(http_t* http) {
  const ipp_status_t status = cupsLastError();
  return (http && httpError(http) != 0) || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
         status == IPP_STATUS_ERROR_INTERNAL || status == IPP_STATUS_ERROR_DEVICE;
}

// The Print-Job request for the destination at `uri`: the user, the
// document's title and format, and the paper it was laid out on.
ipp_t* NewPrintJobRequest(const char* uri) {
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, g_doc.title.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               CUPS_FORMAT_PDF);
  cups_option_t* options = nullptr;
  int num_options = 0;
  if (!g_doc.media.empty())
    num_options = cupsAddOption(CUPS_MEDIA, g_doc.media.c_str(), num_options, &options);
  cupsEncodeOptions2(request, num_options, options, IPP_TAG_JOB);
  cupsFreeOptions(num_options, options);
  return request;
}

// The document's `size` bytes from its file, as the body of the request
// being sent on `http`.
PrintError UploadDocument(http_t* http, off_t size) {
  char buffer[65536];
  for (off_t left = size; left > 0;) {
    const ssize_t n = read(g_doc.sink.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return PrintError::kWriteFailed;
    if (!g_print_ops.upload_piece(http, buffer, static_cast<size_t>(n)))
      return PrintError::kServiceLost;
    left -= n;
  }
  return PrintError::kNone;
}

// The scheduler's answer to a request sent whole: the job it made, in
// `job_id`, or why there is none.
PrintError ReadJobResponse(http_t* http, const std::string& resource, int& job_id) {
  PrintError error = PrintError::kNone;
  ipp_t* response = cupsGetResponse(http, resource.c_str());
  if (response) {
    if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
      job_id = ippGetInteger(id, 0);
  }
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE || job_id <= 0)
    error = ServiceLost(http) ? PrintError::kServiceLost : PrintError::kJobRefused;
  ippDelete(response);
  return error;
}

}  // namespace

PrintError OpenDestination(const std::string& cp1252) {
  g_doc.http = ConnectPrintServer();
  g_doc.dest = FindDest(g_doc.http, &cp1252);
  if (!g_doc.dest) return PrintError::kNoDestination;
  const char* accepting =
      cupsGetOption("printer-is-accepting-jobs", g_doc.dest->num_options, g_doc.dest->options);
  if (accepting && std::string_view(accepting) == "false") return PrintError::kNotAccepting;
  BeginPrintServerCall();
  g_doc.info = cupsCopyDestInfo(g_doc.http, g_doc.dest);
  EndPrintServerCall(g_doc.http, g_doc.info != nullptr);
  // A server that stopped answering is given up on: the job cannot be sent
  // to it either.
  if (LastPrintServerResult() != PrintServerResult::kAnswered) return PrintError::kNoDestination;
  return PrintError::kNone;
}

// The paper and resolution the destination prints with. cupsGetDestMediaDefault
// is not asked: it answers Letter on an A4 queue unless the destination has
// a media option of its own.
PaperSize ReadDestinationGeometry() {
  PaperSize size;
  if (!g_doc.dest) return size;
  if (g_doc.info) {
    if (ipp_attribute_t* a =
            cupsFindDestDefault(g_doc.http, g_doc.dest, g_doc.info, "printer-resolution")) {
      ipp_res_t units = IPP_RES_PER_INCH;
      int yres = 0;
      ippGetResolution(a, 0, &yres, &units);
      if (units == IPP_RES_PER_CM) yres = (yres * 254 + 50) / 100;
      if (yres > 0) g_doc.dpi = yres;
    }
  }
  const char* media = cupsGetOption(CUPS_MEDIA, g_doc.dest->num_options, g_doc.dest->options);
  if (!media && g_doc.info) {
    if (ipp_attribute_t* a = cupsFindDestDefault(g_doc.http, g_doc.dest, g_doc.info, CUPS_MEDIA))
      media = ippGetString(a, 0, nullptr);
  }
  cups_size_t found;
  if (media && g_doc.info &&
      cupsGetDestMediaByName(g_doc.http, g_doc.dest, g_doc.info, media, CUPS_MEDIA_FLAGS_DEFAULT,
                             &found) &&
      found.width > found.left + found.right && found.length > found.top + found.bottom) {
    size = {found.width, found.length, found.left, found.right, found.top, found.bottom};
    g_doc.media = found.media;
  }
  return size;
}

void ReleaseDestination() {
  if (g_doc.info) cupsFreeDestInfo(g_doc.info);
  if (g_doc.dest) cupsFreeDests(1, g_doc.dest);
  if (g_doc.http) httpClose(g_doc.http);
  g_doc.info = nullptr;
  g_doc.dest = nullptr;
  g_doc.http = nullptr;
}

// One Print-Job request that carries the whole document with its length
// known in advance: a document cut short (the program killed, the
// connection dropped) is then refused by the scheduler as a whole, and no
// job is left behind waiting for the rest. A job that was made all the
// same is cancelled on every way out that is not success.
PrintError SendJob(std::string& detail) {
  struct stat st;
  if (fstat(g_doc.sink.fd, &st) != 0 || lseek(g_doc.sink.fd, 0, SEEK_SET) != 0)
    return PrintError::kWriteFailed;
  // A connection of its own, to the scheduler the program talks to (a
  // socket path or a host), so that a request cut short dies with it.
  const std::string resource = std::string("/printers/") + g_doc.dest->name;
  http_t* http = ConnectPrintServer();
  const char* uri =
      cupsGetOption("printer-uri-supported", g_doc.dest->num_options, g_doc.dest->options);
  if (!http || !uri) {
    detail = cupsLastErrorString() ? cupsLastErrorString() : "";
    if (http) httpClose(http);
    return PrintError::kServiceLost;
  }
  ipp_t* request = NewPrintJobRequest(uri);
  // The length is the whole body: the request's attributes and the document.
  const http_status_t sent = cupsSendRequest(http, request, resource.c_str(),
                                             ippLength(request) + static_cast<size_t>(st.st_size));
  PrintError error =
      sent == HTTP_STATUS_CONTINUE ? UploadDocument(http, st.st_size) : PrintError::kJobRefused;
  int job_id = 0;
  if (error == PrintError::kNone) {
    error = ReadJobResponse(http, resource, job_id);
  } else if (error == PrintError::kJobRefused && ServiceLost(http)) {
    error = PrintError::kServiceLost;
  }
  ippDelete(request);
  if (error != PrintError::kNone) {
    detail = cupsLastErrorString() ? cupsLastErrorString() : "";
    if (job_id > 0 && g_doc.http) {
      BeginPrintServerCall();
      cupsCancelDestJob(g_doc.http, g_doc.dest, job_id);
    }
  }
  // Closing without the rest of a request makes the scheduler drop it.
  httpClose(http);
  return error;
}

}  // namespace platform::printing

namespace platform {

using printing::CupsName;
using printing::FindDest;
using printing::g_print_ops;
using printing::kSystemPrint;

std::vector<std::string> ListPrintDestinations() {
  std::vector<std::string> names;
  if (http_t* http = ConnectPrintServer()) {
    cups_dest_t* dests = nullptr;
    BeginPrintServerCall();
    const int count = cupsGetDests2(http, &dests);
    EndPrintServerCall(http, count > 0 || cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE);
    names.reserve(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i) names.push_back(CupsName(&dests[i]));
    cupsFreeDests(count, dests);
    httpClose(http);
  }
  names.emplace_back(kPdfDestination);
  return names;
}

bool PrintServiceReachable() {
  http_t* http =
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
  if (!http) return false;
  httpClose(http);
  return true;
}

std::string DefaultPrintDestination() {
  http_t* http = ConnectPrintServer();
  cups_dest_t* dest = FindDest(http, nullptr);
  if (http) httpClose(http);
  if (!dest) return "";
  std::string name = CupsName(dest);
  cupsFreeDests(1, dest);
  return name;
}

const PrintOperations& SystemPrintOperations() {
  return kSystemPrint;
}

void SetPrintOperations(const PrintOperations& ops) {
  g_print_ops = ops;
}

}  // namespace platform
