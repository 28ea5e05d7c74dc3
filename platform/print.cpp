// The printing layer: one PDF document per run, drawn with cairo in the
// destination's device units and either handed to CUPS as one job or kept as
// a PDF file. Stands on libcups, cairo (PDF surface) and FreeType; the font
// files come from the one fontconfig lookup in platform/fonts.
#include "platform/print.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/dirs.h"
#include "platform/fonts.h"
#include "platform/text.h"

namespace platform {
namespace {

// When a destination says nothing of its paper or resolution: A4 at 600 dots
// per inch, with the sixth of an inch that laser printers cannot reach on
// every side, so that a PDF lays the text where paper would.
constexpr int kDefaultDpi = 600;
constexpr int kA4Width = 21000, kA4Length = 29700;  // hundredths of a millimetre
constexpr int kDefaultMargin = 423;
constexpr size_t kJobNameChars = 200;
constexpr size_t kIppNameOctets = 255;
// A file name must leave room for a "-NNN.pdf" suffix and a temporary's.
constexpr size_t kPdfStemOctets = 200;
// The queues are the configured server's: we talk to it, not to the address
// a queue advertises, which names the standard port whatever port the
// server listens on.
http_t* const kServer = CUPS_HTTP_DEFAULT;

// ---- fonts ---------------------------------------------------------------

// One font file as loaded once for the whole process; cairo draws with the
// same FreeType face whose tables we measure, so glyph numbers agree.
struct LoadedFace {
  FT_Face ft = nullptr;
  cairo_font_face_t* cairo = nullptr;
};

FT_Library Freetype() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
  }();
  return library;
}

// Fontconfig chooses the file; a style the family lacks is synthesised by
// cairo, as the system's own font service would.
LoadedFace* ResolveFace(const std::string& face, bool bold, bool italic) {
  static std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<LoadedFace>> cache;
  auto key = std::make_tuple(face, bold, italic);
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  if (!Freetype()) return nullptr;

  FontFile file;
  if (!MatchFont({face, false, bold, italic}, file)) return nullptr;
  FT_Face ft = nullptr;
  if (FT_New_Face(Freetype(), file.path.c_str(), file.index, &ft) != 0) return nullptr;

  auto loaded_face = std::make_unique<LoadedFace>();
  loaded_face->ft = ft;
  loaded_face->cairo = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_HINTING);
  unsigned synth = 0;
  if (bold && !file.bold) synth |= CAIRO_FT_SYNTHESIZE_BOLD;
  if (italic && !file.italic) synth |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
  if (synth) cairo_ft_font_face_set_synthesize(loaded_face->cairo, synth);
  LoadedFace* raw = loaded_face.get();
  cache.emplace(key, std::move(loaded_face));
  return raw;
}

// value × em / units, rounded half away from zero, as a rasteriser scales a
// font unit to whole device units.
int Scale(long value, int em, int units) {
  const long long n = static_cast<long long>(value) * em * 2;
  const long long d = 2LL * units;
  return static_cast<int>(n >= 0 ? (n + units) / d : -((-n + units) / d));
}

// The text metrics of a TrueType font asked for by its em height: ascent and
// descent from the OS/2 table's Windows values (hhea when they are absent),
// the external leading being whatever of hhea's line gap the Windows values
// do not already cover, the average width from OS/2.
bool ComputeMetrics(FT_Face ft, int em, FontMetrics& m) {
  const int units = ft->units_per_EM;
  if (units <= 0 || em <= 0) return false;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST));
  long asc = hhea ? hhea->Ascender : ft->ascender;
  long desc = hhea ? -hhea->Descender : -ft->descender;
  long gap = hhea ? hhea->Line_Gap : 0;
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    const long win = os2->usWinAscent + os2->usWinDescent;
    gap -= win - (asc + desc);
    asc = os2->usWinAscent;
    desc = os2->usWinDescent;
  }
  m.ascent = Scale(asc, em, units);
  m.descent = Scale(desc, em, units);
  m.height = m.ascent + m.descent;
  m.internal_leading = m.height - Scale(units, em, units);
  m.external_leading = gap > 0 ? Scale(gap, em, units) : 0;
  long avg = os2 && os2->version != 0xFFFF ? os2->xAvgCharWidth : 0;
  if (avg <= 0) avg = ft->max_advance_width;
  m.average_width = Scale(avg, em, units);
  const long under_pos = post && post->underlineThickness ? post->underlinePosition : -units / 10;
  const long under_thick = post && post->underlineThickness ? post->underlineThickness : units / 20;
  m.underline_thickness = std::max(1, Scale(under_thick, em, units));
  m.underline_offset = Scale(-under_pos, em, units) - m.underline_thickness / 2;
  return true;
}

// ---- the document --------------------------------------------------------

const std::string& Utf8Of(unsigned char byte) {
  static const std::vector<std::string> table = [] {
    std::vector<std::string> t(256);
    for (int b = 0; b < 256; ++b) t[b] = Cp1252ToUtf8(std::string(1, static_cast<char>(b)));
    return t;
  }();
  return table[byte];
}

// cairo hands the document over in many small pieces; they are gathered
// into large writes.
struct Sink {
  int fd = -1;
  bool failed = false;
  std::vector<unsigned char> buffer;
};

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

bool FlushSink(Sink& sink) {
  const bool ok = WriteAll(sink, sink.buffer.data(), sink.buffer.size());
  sink.buffer.clear();
  return ok;
}

cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
  constexpr size_t kBufferSize = 1 << 16;
  auto* sink = static_cast<Sink*>(closure);
  if (sink->buffer.size() + length > kBufferSize && !FlushSink(*sink))
    return CAIRO_STATUS_WRITE_ERROR;
  if (length >= kBufferSize)
    return WriteAll(*sink, data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
  sink->buffer.insert(sink->buffer.end(), data, data + length);
  return sink->failed ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

struct Font {
  LoadedFace* face = nullptr;
  int em = 0;
  bool underline = false;
  FontMetrics metrics;
  cairo_scaled_font_t* scaled = nullptr;
  // Per CP1252 byte: the glyph and its whole-dot advance.
  std::vector<unsigned> glyph;
  std::vector<int> advance;
};

void FillGlyphTable(Font& font) {
  FT_Face ft = font.face->ft;
  font.glyph.resize(256);
  font.advance.resize(256);
  for (int b = 0; b < 256; ++b) {
    const unsigned g = FT_Get_Char_Index(ft, Cp1252ToCodePoint(static_cast<unsigned char>(b)));
    FT_Fixed units = 0;
    FT_Get_Advance(ft, g, FT_LOAD_NO_SCALE, &units);
    font.glyph[b] = g;
    font.advance[b] = Scale(static_cast<long>(units), font.em, ft->units_per_EM);
  }
}

struct Document {
  bool open = false;
  bool to_pdf_file = false;
  std::string title;      // UTF-8, for the job and the PDF's metadata
  std::string pdf_stem;   // UTF-8 directory and name without ".pdf"
  std::string temp_path;  // the PDF's temporary name, when it has one
  bool unnamed = false;   // the PDF is an unnamed file until it is linked
  int dpi = kDefaultDpi;
  PrintArea area;
  Sink sink;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  cups_dest_t* dest = nullptr;
  cups_dinfo_t* info = nullptr;
  std::string media;
  std::vector<Font> fonts;
  int selected = -1;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string utf8;
};

Document g_doc;
const FontMetrics kNoMetrics;

std::string CupsName(const cups_dest_t* d) {
  std::string name = d->name;
  if (d->instance) name += std::string("/") + d->instance;
  return Utf8ToCp1252(name);
}

cups_dest_t* FindDest(const std::string& cp1252) {
  const std::string name = Cp1252ToUtf8(cp1252);
  const size_t slash = name.find('/');
  const std::string queue = name.substr(0, slash);
  const std::string instance = slash == std::string::npos ? "" : name.substr(slash + 1);
  return cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(),
                          instance.empty() ? nullptr : instance.c_str());
}

// The first `chars` characters of CP1252 `text` as UTF-8 of at most `octets`
// bytes, cut between characters.
std::string Utf8Prefix(std::string_view cp1252, size_t chars, size_t octets) {
  std::string out;
  for (size_t i = 0; i < cp1252.size() && i < chars; ++i) {
    const std::string c = Cp1252ToUtf8(cp1252.substr(i, 1));
    if (out.size() + c.size() > octets) break;
    out += c;
  }
  return out;
}

// The paper and resolution the destination prints with. cupsGetDestMediaDefault
// is not asked: it answers Letter on an A4 queue unless the destination has
// a media option of its own.
void ReadDestinationGeometry(cups_size_t& size) {
  size = cups_size_t{};
  size.width = kA4Width;
  size.length = kA4Length;
  size.left = size.right = size.top = size.bottom = kDefaultMargin;
  if (!g_doc.dest) return;
  if (g_doc.info) {
    if (ipp_attribute_t* a =
            cupsFindDestDefault(kServer, g_doc.dest, g_doc.info, "printer-resolution")) {
      ipp_res_t units = IPP_RES_PER_INCH;
      int yres = 0;
      ippGetResolution(a, 0, &yres, &units);
      if (units == IPP_RES_PER_CM) yres = (yres * 254 + 50) / 100;
      if (yres > 0) g_doc.dpi = yres;
    }
  }
  const char* media = cupsGetOption(CUPS_MEDIA, g_doc.dest->num_options, g_doc.dest->options);
  if (!media && g_doc.info) {
    if (ipp_attribute_t* a = cupsFindDestDefault(kServer, g_doc.dest, g_doc.info, CUPS_MEDIA))
      media = ippGetString(a, 0, nullptr);
  }
  cups_size_t found;
  if (media && g_doc.info &&
      cupsGetDestMediaByName(kServer, g_doc.dest, g_doc.info, media, CUPS_MEDIA_FLAGS_DEFAULT,
                             &found) &&
      found.width > found.left + found.right && found.length > found.top + found.bottom) {
    size = found;
    g_doc.media = found.media;
  }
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
bool OpenPdfFile(const std::string& document_name) {
  const std::string path = Cp1252ToUtf8(document_name);
  const size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  if (dir.empty()) dir = "/";
  // The name is said at the end: a full one tells where to look.
  if (char* real = realpath(dir.c_str(), nullptr)) {
    dir = real;
    std::free(real);
  }
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  if (name.empty()) name = "documento";
  const std::string stem = Utf8Prefix(Utf8ToCp1252(name), SIZE_MAX, kPdfStemOctets);
  if (MakePdfFile(dir)) {
    g_doc.pdf_stem = dir + "/" + stem;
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
  for (Font& f : g_doc.fonts) {
    if (f.scaled) cairo_scaled_font_destroy(f.scaled);
  }
  if (g_doc.cr) cairo_destroy(g_doc.cr);
  if (g_doc.surface) cairo_surface_destroy(g_doc.surface);
  if (g_doc.sink.fd >= 0) close(g_doc.sink.fd);
  if (!g_doc.temp_path.empty()) unlink(g_doc.temp_path.c_str());
  if (g_doc.info) cupsFreeDestInfo(g_doc.info);
  if (g_doc.dest) cupsFreeDests(1, g_doc.dest);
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

PrintError SendJob(std::string& detail) {
  int job_id = 0;
  cups_option_t* options = nullptr;
  int num_options = 0;
  if (!g_doc.media.empty())
    num_options = cupsAddOption(CUPS_MEDIA, g_doc.media.c_str(), num_options, &options);
  ipp_status_t status = cupsCreateDestJob(kServer, g_doc.dest, g_doc.info, &job_id,
                                          g_doc.title.c_str(), num_options, options);
  PrintError error = PrintError::kNone;
  if (status > IPP_STATUS_OK_EVENTS_COMPLETE || job_id <= 0) {
    error = PrintError::kJobRefused;
  } else if (cupsStartDestDocument(kServer, g_doc.dest, g_doc.info, job_id, g_doc.title.c_str(),
                                   CUPS_FORMAT_PDF, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
    error = PrintError::kJobRefused;
  } else {
    char buffer[65536];
    lseek(g_doc.sink.fd, 0, SEEK_SET);
    for (;;) {
      const ssize_t n = read(g_doc.sink.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = PrintError::kWriteFailed;
      if (n <= 0) break;
      if (cupsWriteRequestData(kServer, buffer, static_cast<size_t>(n)) != HTTP_STATUS_CONTINUE) {
        error = PrintError::kJobRefused;
        break;
      }
    }
    status = cupsFinishDestDocument(kServer, g_doc.dest, g_doc.info);
    if (error == PrintError::kNone && status > IPP_STATUS_OK_EVENTS_COMPLETE)
      error = PrintError::kJobRefused;
  }
  if (error != PrintError::kNone) {
    detail = cupsLastErrorString() ? cupsLastErrorString() : "";
    if (job_id > 0) cupsCancelDestJob(kServer, g_doc.dest, job_id);
  }
  cupsFreeOptions(num_options, options);
  return error;
}

}  // namespace

std::vector<std::string> ListPrintDestinations() {
  std::vector<std::string> names;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < count; ++i) names.push_back(CupsName(&dests[i]));
  cupsFreeDests(count, dests);
  names.emplace_back(kPdfDestination);
  return names;
}

std::string DefaultPrintDestination() {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!dest) return "";
  std::string name = CupsName(dest);
  cupsFreeDests(1, dest);
  return name;
}

bool MeasureFont(const PrintFontRequest& request, FontMetrics& metrics) {
  LoadedFace* face = ResolveFace(request.face, request.bold, request.italic);
  return face && ComputeMetrics(face->ft, request.em_height, metrics);
}

bool PrintOpen(const std::string& destination, const std::string& document_name, bool null_output,
               PrintError& error) {
  if (g_doc.open) ReleaseDocument();
  error = PrintError::kNone;
  g_doc.title = Utf8Prefix(document_name, kJobNameChars, kIppNameOctets);
  const bool pdf = destination == kPdfDestination;
  if (!null_output && !pdf) {
    g_doc.dest = FindDest(destination);
    if (!g_doc.dest) {
      error = PrintError::kNoDestination;
      return false;
    }
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", g_doc.dest->num_options, g_doc.dest->options);
    if (accepting && std::string_view(accepting) == "false") {
      error = PrintError::kNotAccepting;
      ReleaseDocument();
      return false;
    }
    g_doc.info = cupsCopyDestInfo(kServer, g_doc.dest);
  }
  cups_size_t size;
  ReadDestinationGeometry(size);
  const double dpi = g_doc.dpi;
  // Whole dots inside the margins: nothing drawn within the area can reach
  // past them.
  g_doc.area.width =
      static_cast<int>(static_cast<long long>(size.width - size.left - size.right) * g_doc.dpi / 2540);
  g_doc.area.height =
      static_cast<int>(static_cast<long long>(size.length - size.top - size.bottom) * g_doc.dpi / 2540);
  g_doc.open = true;
  if (null_output) return true;

  g_doc.to_pdf_file = pdf;
  if (!(pdf ? OpenPdfFile(document_name) : OpenJobFile())) {
    error = PrintError::kCannotCreate;
    ReleaseDocument();
    return false;
  }
  constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;
  g_doc.surface = cairo_pdf_surface_create_for_stream(WriteChunk, &g_doc.sink,
                                                      size.width * kPointsPerHundredthMm,
                                                      size.length * kPointsPerHundredthMm);
  cairo_pdf_surface_set_metadata(g_doc.surface, CAIRO_PDF_METADATA_TITLE, g_doc.title.c_str());
  cairo_pdf_surface_set_metadata(g_doc.surface, CAIRO_PDF_METADATA_CREATOR, "FOLIANTE");
  g_doc.cr = cairo_create(g_doc.surface);
  if (cairo_status(g_doc.cr) != CAIRO_STATUS_SUCCESS) {
    error = PrintError::kCannotCreate;
    ReleaseDocument();
    return false;
  }
  cairo_translate(g_doc.cr, size.left * kPointsPerHundredthMm, size.top * kPointsPerHundredthMm);
  cairo_scale(g_doc.cr, 72.0 / dpi, 72.0 / dpi);
  return true;
}

int PrintResolution() {
  return g_doc.dpi;
}
PrintArea PrintPrintableArea() {
  return g_doc.area;
}

void PrintStartPage() {}

void PrintEndPage() {
  if (g_doc.cr) cairo_show_page(g_doc.cr);
}

int PrintCreateFont(const PrintFontRequest& request) {
  if (!g_doc.open || request.em_height <= 0) return -1;
  Font font;
  font.face = ResolveFace(request.face, request.bold, request.italic);
  if (!font.face || !ComputeMetrics(font.face->ft, request.em_height, font.metrics)) return -1;
  font.em = request.em_height;
  font.underline = request.underline;
  FillGlyphTable(font);
  if (g_doc.cr) {
    cairo_matrix_t matrix, ctm;
    // Glyphs are drawn on whole-dot advances. Widening the font by the
    // rounding of the space's advance (well under 1 %) makes a monospaced
    // font's own advance that whole number: the PDF then holds plain runs of
    // text instead of a position adjustment after every glyph, which makes
    // it smaller and the printing about twice as fast.
    double stretch = 1.0;
    FT_Fixed units = 0;
    FT_Get_Advance(font.face->ft, font.glyph[' '], FT_LOAD_NO_SCALE, &units);
    const double natural = static_cast<double>(units) * font.em / font.face->ft->units_per_EM;
    if (natural > 0 && font.advance[' '] > 0) stretch = font.advance[' '] / natural;
    cairo_matrix_init_scale(&matrix, font.em * stretch, font.em);
    cairo_get_matrix(g_doc.cr, &ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    font.scaled = cairo_scaled_font_create(font.face->cairo, &matrix, &ctm, options);
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_status(font.scaled) != CAIRO_STATUS_SUCCESS) {
      cairo_scaled_font_destroy(font.scaled);
      return -1;
    }
  }
  for (size_t i = 0; i < g_doc.fonts.size(); ++i) {
    if (!g_doc.fonts[i].face) {
      g_doc.fonts[i] = font;
      return static_cast<int>(i);
    }
  }
  g_doc.fonts.push_back(font);
  return static_cast<int>(g_doc.fonts.size() - 1);
}

const FontMetrics& PrintFontMetrics(int font) {
  if (font < 0 || font >= static_cast<int>(g_doc.fonts.size()) || !g_doc.fonts[font].face)
    return kNoMetrics;
  return g_doc.fonts[font].metrics;
}

void PrintSelectFont(int font) {
  if (font < 0 || font >= static_cast<int>(g_doc.fonts.size()) || !g_doc.fonts[font].face) return;
  g_doc.selected = font;
  if (g_doc.cr) cairo_set_scaled_font(g_doc.cr, g_doc.fonts[font].scaled);
}

void PrintDeleteFont(int font) {
  if (font < 0 || font >= static_cast<int>(g_doc.fonts.size())) return;
  Font& f = g_doc.fonts[font];
  if (f.scaled) cairo_scaled_font_destroy(f.scaled);
  f = Font{};
  if (g_doc.selected == font) g_doc.selected = -1;
}

void PrintSetTextColour(uint8_t red, uint8_t green, uint8_t blue) {
  if (g_doc.cr) cairo_set_source_rgb(g_doc.cr, red / 255.0, green / 255.0, blue / 255.0);
}

void PrintText(int x, int y, std::string_view text) {
  if (!g_doc.cr || g_doc.selected < 0 || text.empty()) return;
  const Font& font = g_doc.fonts[g_doc.selected];
  const double baseline = y + font.metrics.ascent;
  // Every character is its own cluster, so the PDF's text reads back as the
  // characters printed while the glyphs sit on our fixed advances. Blanks
  // leave only their room: readers of the PDF find the word breaks in the
  // gaps, and there are fewer glyphs to write.
  g_doc.glyphs.resize(text.size());
  g_doc.clusters.resize(text.size());
  g_doc.utf8.clear();
  int pen = x;
  int count = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    const int at = pen;
    pen += font.advance[b];
    if (b == ' ') continue;
    const std::string& utf8 = Utf8Of(b);
    g_doc.utf8 += utf8;
    g_doc.glyphs[count].index = font.glyph[b];
    g_doc.glyphs[count].x = at;
    g_doc.glyphs[count].y = baseline;
    g_doc.clusters[count].num_bytes = static_cast<int>(utf8.size());
    g_doc.clusters[count].num_glyphs = 1;
    ++count;
  }
  if (count > 0) {
    cairo_show_text_glyphs(g_doc.cr, g_doc.utf8.data(), static_cast<int>(g_doc.utf8.size()),
                           g_doc.glyphs.data(), count, g_doc.clusters.data(), count,
                           cairo_text_cluster_flags_t{});
  }
  if (font.underline) {
    cairo_rectangle(g_doc.cr, x, baseline + font.metrics.underline_offset, pen - x,
                    font.metrics.underline_thickness);
    cairo_fill(g_doc.cr);
  }
}

PrintOutcome PrintClose() {
  PrintOutcome outcome;
  if (!g_doc.open) return outcome;
  if (g_doc.surface) {
    cairo_destroy(g_doc.cr);
    g_doc.cr = nullptr;
    cairo_surface_finish(g_doc.surface);
    const bool drawn =
        cairo_surface_status(g_doc.surface) == CAIRO_STATUS_SUCCESS && FlushSink(g_doc.sink);
    cairo_surface_destroy(g_doc.surface);
    g_doc.surface = nullptr;
    // A full disk may show only when the data is forced out.
    if (!drawn || g_doc.sink.failed || fsync(g_doc.sink.fd) != 0) {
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
