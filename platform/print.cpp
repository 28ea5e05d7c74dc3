// The printing layer: one PDF document per run, drawn with libharu in the
// destination's device units and either handed to CUPS as one job or kept as
// a PDF file. Stands on libcups, libharu and FreeType; the font files come
// from the one fontconfig lookup in platform/fonts.
#include "platform/print.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <ft2build.h>
#include <hpdf.h>
#include <hpdf_pages.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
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
constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;
constexpr size_t kJobNameChars = 200;
constexpr size_t kIppNameOctets = 255;
// A file name must leave room for a "-NNN.pdf" suffix and a temporary's.
constexpr size_t kPdfStemOctets = 200;
// The queues are the configured server's: we talk to it, not to the address
// a queue advertises, which names the standard port whatever port the
// server listens on.
http_t* const kServer = CUPS_HTTP_DEFAULT;

// ---- fonts ---------------------------------------------------------------

// One font file as loaded once for the whole process, for its metrics and
// advances; the PDF embeds the same file, so glyphs and widths agree.
struct LoadedFace {
  FT_Face ft = nullptr;
  std::string path;
  int index = 0;
  // A style the family lacks is synthesised, as the system's own font
  // service would: an outline stroke for bold, a slant for italic.
  bool synth_bold = false;
  bool synth_italic = false;
  // Per CP1252 byte: the advance in font units.
  std::array<long, 256> advance{};
};

FT_Library Freetype() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
  }();
  return library;
}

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
  loaded_face->path = file.path;
  loaded_face->index = file.index;
  loaded_face->synth_bold = bold && !file.bold;
  loaded_face->synth_italic = italic && !file.italic;
  for (int b = 0; b < 256; ++b) {
    const unsigned g = FT_Get_Char_Index(ft, Cp1252ToCodePoint(static_cast<unsigned char>(b)));
    FT_Fixed units = 0;
    FT_Get_Advance(ft, g, FT_LOAD_NO_SCALE, &units);
    loaded_face->advance[b] = static_cast<long>(units);
  }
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

struct Sink {
  int fd = -1;
  bool failed = false;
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

struct Font {
  LoadedFace* face = nullptr;
  int em = 0;
  bool underline = false;
  FontMetrics metrics;
  // Per CP1252 byte: the advance rounded to whole dots.
  std::array<int, 256> advance{};
  // Whether every byte advances alike: then a piece is one run of text.
  bool uniform = false;
  HPDF_Font pdf = nullptr;
  double size = 0;      // points
  double hscale = 100;  // per cent, the run's advance made whole dots
};

// The current page. Its content stream is gathered here and handed to the
// document compressed when the page ends: libharu's own operators cost
// thousands of instructions each and its compression is slow, and a page is
// held in memory compressed. Each operator is written only when what it
// sets changes.
struct PageState {
  HPDF_Page page = nullptr;
  std::string content;
  bool in_text = false;
  bool line_skewed = false;     // the text line matrix holds a slant
  long line_x = 0, line_y = 0;  // text line start, in kPdfUnits per point
  HPDF_Font font = nullptr;
  double size = 0, hscale = 100;
  std::array<int, 3> fill{0, 0, 0};
  std::array<int, 3> stroke{0, 0, 0};
  bool stroked = false;
  double line_width = -1;
};

struct Document {
  bool open = false;
  bool to_pdf_file = false;
  std::string title;      // UTF-8, for the job
  std::string pdf_stem;   // UTF-8 directory and name without ".pdf"
  std::string temp_path;  // the PDF's temporary name, when it has one
  bool unnamed = false;   // the PDF is an unnamed file until it is linked
  int dpi = kDefaultDpi;
  PrintArea area;
  Sink sink;
  HPDF_Doc pdf = nullptr;
  bool pdf_failed = false;
  // The sheet and the printable area's corner, in points from the sheet's
  // bottom left as PDF counts them.
  double sheet_width = 0, sheet_height = 0, area_left = 0, area_top = 0;
  double points_per_dot = 0;
  PageState page;
  std::map<std::pair<std::string, int>, HPDF_Font> pdf_fonts;
  // Per PDF font, the CP1252 bytes drawn so far: libharu embeds their glyphs.
  std::map<HPDF_Font, std::array<bool, 256>> used;
  std::vector<unsigned char> packed;
  z_stream zlib{};
  bool zlib_ready = false;
  cups_dest_t* dest = nullptr;
  cups_dinfo_t* info = nullptr;
  std::string media;
  std::vector<Font> fonts;
  int selected = -1;
  std::array<int, 3> colour{0, 0, 0};
};

Document g_doc;
const FontMetrics kNoMetrics;

// libharu reports its faults here and goes on; a fault marks the document as
// one that cannot be handed over.
void OnPdfError(HPDF_STATUS, HPDF_STATUS, void*) {
  g_doc.pdf_failed = true;
}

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
bool OpenPdfFile(const std::string& document_name, const std::string& text_on_disk) {
  const std::string path = Cp1252ToUtf8(document_name);
  // A folder whose name is not UTF-8 is found only by its own bytes.
  const std::string& where = text_on_disk.empty() ? path : text_on_disk;
  const size_t folder_end = where.rfind('/');
  std::string dir = folder_end == std::string::npos ? "." : where.substr(0, folder_end);
  if (dir.empty()) dir = "/";
  // The name is said at the end: a full one tells where to look.
  if (char* real = realpath(dir.c_str(), nullptr)) {
    dir = real;
    std::free(real);
  }
  const size_t slash = path.rfind('/');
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
  if (g_doc.zlib_ready) deflateEnd(&g_doc.zlib);
  if (g_doc.pdf) HPDF_Free(g_doc.pdf);
  if (g_doc.sink.fd >= 0) close(g_doc.sink.fd);
  if (!g_doc.temp_path.empty()) unlink(g_doc.temp_path.c_str());
  if (g_doc.info) cupsFreeDestInfo(g_doc.info);
  if (g_doc.dest) cupsFreeDests(1, g_doc.dest);
  g_doc = Document{};
}

// ---- drawing -------------------------------------------------------------

// The font of the PDF for a font file, loaded into the document (embedded,
// only the glyphs used) the first time it is asked for.
HPDF_Font PdfFont(const LoadedFace& face) {
  const auto key = std::make_pair(face.path, face.index);
  if (auto it = g_doc.pdf_fonts.find(key); it != g_doc.pdf_fonts.end()) return it->second;
  const bool failed_before = g_doc.pdf_failed;
  const char* name = face.index > 0
                         ? HPDF_LoadTTFontFromFile2(g_doc.pdf, face.path.c_str(),
                                                    static_cast<HPDF_UINT>(face.index), HPDF_TRUE)
                         : HPDF_LoadTTFontFromFile(g_doc.pdf, face.path.c_str(), HPDF_TRUE);
  HPDF_Font font = name ? HPDF_GetFont(g_doc.pdf, name, "CP1252") : nullptr;
  if (!font) {
    // A file libharu cannot embed (not TrueType) is a font that cannot be
    // made, not a broken document.
    HPDF_ResetError(g_doc.pdf);
    g_doc.pdf_failed = failed_before;
    return nullptr;
  }
  g_doc.pdf_fonts.emplace(key, font);
  return font;
}

// Positions are written in ten-thousandths of a point, counted as whole
// numbers so that relative moves add up to exactly the place meant.
constexpr long kPdfUnits = 10000;

long PdfUnits(double points) {
  return std::lround(points * kPdfUnits);
}

// Device dots from the printable area's top left to PDF points.
long PageX(double x) {
  return PdfUnits(g_doc.area_left + x * g_doc.points_per_dot);
}
long PageY(double y) {
  return PdfUnits(g_doc.sheet_height - g_doc.area_top - y * g_doc.points_per_dot);
}

void Put(std::string_view text) {
  g_doc.page.content += text;
}

// A number of kPdfUnits as PDF writes reals: no exponent, no trailing zeros.
void PutUnits(long units) {
  char text[32];
  char* end = text + sizeof text;
  char* at = end;
  *--at = ' ';
  const bool negative = units < 0;
  unsigned long value = negative ? -static_cast<unsigned long>(units) : units;
  unsigned long fraction = value % kPdfUnits;
  value /= kPdfUnits;
  if (fraction) {
    int digits = 4;  // kPdfUnits = 10^4
    while (fraction % 10 == 0) fraction /= 10, --digits;
    for (; digits > 0; --digits, fraction /= 10) *--at = static_cast<char>('0' + fraction % 10);
    *--at = '.';
  }
  do {
    *--at = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  if (negative) *--at = '-';
  g_doc.page.content.append(at, static_cast<size_t>(end - at));
}

void PutReal(double value) {
  PutUnits(PdfUnits(value));
}

void PutColour(const std::array<int, 3>& c) {
  for (int v : c) PutReal(v / 255.0);
}

// A literal string; the line ends are escaped, as a reader would turn a raw
// carriage return into a line feed.
void PutString(std::string_view text) {
  std::string& out = g_doc.page.content;
  out += '(';
  for (size_t i = 0; i < text.size();) {
    size_t plain = i;
    while (plain < text.size()) {
      const auto b = static_cast<unsigned char>(text[plain]);
      if (b < 32 || b == '(' || b == ')' || b == '\\') break;
      ++plain;
    }
    out.append(text, i, plain - i);
    if (plain == text.size()) break;
    const auto b = static_cast<unsigned char>(text[plain]);
    if (b >= 32) {
      out += '\\';
      out += static_cast<char>(b);
    } else {
      const char octal[] = {'\\', static_cast<char>('0' + (b >> 6)),
                            static_cast<char>('0' + ((b >> 3) & 7)),
                            static_cast<char>('0' + (b & 7))};
      out.append(octal, sizeof octal);
    }
    i = plain + 1;
  }
  out += ") Tj\n";
}

void StartPdfPage() {
  PageState& p = g_doc.page;
  p = PageState{};
  p.page = HPDF_AddPage(g_doc.pdf);
  if (!p.page) return;
  HPDF_Page_SetWidth(p.page, static_cast<HPDF_REAL>(g_doc.sheet_width));
  HPDF_Page_SetHeight(p.page, static_cast<HPDF_REAL>(g_doc.sheet_height));
  p.content.reserve(16 * 1024);
}

void EndText() {
  if (!g_doc.page.in_text) return;
  Put("ET\n");
  g_doc.page.in_text = false;
}

void BeginText() {
  PageState& p = g_doc.page;
  if (p.in_text) return;
  Put("BT\n");
  p.in_text = true;
  p.line_x = p.line_y = 0;
  p.line_skewed = false;
}

// libharu names only the filters it applies itself; a page compressed here
// names its filter through the stream dictionary's own write hook.
HPDF_STATUS NameFlateFilter(HPDF_Dict, HPDF_Stream out) {
  return HPDF_Stream_WriteStr(out, "/Filter /FlateDecode\012");
}

// The page's content, deflated, or as it is when that fails. One stream
// serves every page; a page is a few KiB, so a small window and hash table
// lose nothing and spare clearing large ones for each page.
bool Deflate(const std::string& content) {
  z_stream& z = g_doc.zlib;
  if (!g_doc.zlib_ready) {
    z = z_stream{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 13, 5, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    g_doc.zlib_ready = true;
  } else if (deflateReset(&z) != Z_OK) {
    return false;
  }
  g_doc.packed.resize(deflateBound(&z, static_cast<uLong>(content.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  z.avail_in = static_cast<uInt>(content.size());
  z.next_out = g_doc.packed.data();
  z.avail_out = static_cast<uInt>(g_doc.packed.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) return false;
  g_doc.packed.resize(z.total_out);
  return true;
}

void FinishPdfPage() {
  PageState& p = g_doc.page;
  if (!p.page) return;
  EndText();
  auto* attr = static_cast<HPDF_PageAttr>(p.page->attr);
  HPDF_Dict contents = attr->contents;
  HPDF_STATUS status;
  if (contents && !contents->write_fn && contents->filter == HPDF_STREAM_FILTER_NONE &&
      Deflate(p.content)) {
    contents->write_fn = NameFlateFilter;
    status = HPDF_Stream_Write(attr->stream, g_doc.packed.data(),
                               static_cast<HPDF_UINT>(g_doc.packed.size()));
  } else {
    status = HPDF_Stream_Write(attr->stream, reinterpret_cast<const HPDF_BYTE*>(p.content.data()),
                               static_cast<HPDF_UINT>(p.content.size()));
  }
  if (status != HPDF_OK) g_doc.pdf_failed = true;
  p = PageState{};
}

void UseFill(const std::array<int, 3>& c) {
  PageState& p = g_doc.page;
  if (p.fill == c) return;
  PutColour(c);
  Put("rg\n");
  p.fill = c;
}

// A synthesised bold is the outline stroked in the text's colour.
void UseStroke(const Font& font) {
  PageState& p = g_doc.page;
  const bool stroke = font.face->synth_bold;
  if (stroke) {
    const double width = font.size / 30;
    if (p.line_width != width) {
      EndText();
      PutReal(width);
      Put("w\n");
      p.line_width = width;
    }
    if (p.stroke != g_doc.colour) {
      PutColour(g_doc.colour);
      Put("RG\n");
      p.stroke = g_doc.colour;
    }
  }
  if (stroke != p.stroked) {
    Put(stroke ? "2 Tr\n" : "0 Tr\n");
    p.stroked = stroke;
  }
}

// Moves the text position to (x, y); a slanted font gets a text matrix of
// its own.
void TextAt(const Font& font, long x, long y) {
  PageState& p = g_doc.page;
  if (font.face->synth_italic || p.line_skewed) {
    Put(font.face->synth_italic ? "1 0 0.2 1 " : "1 0 0 1 ");
    PutUnits(x);
    PutUnits(y);
    Put("Tm\n");
    p.line_skewed = font.face->synth_italic;
  } else {
    PutUnits(x - p.line_x);
    PutUnits(y - p.line_y);
    Put("Td\n");
  }
  p.line_x = x;
  p.line_y = y;
}

void UseFont(const Font& font, double hscale) {
  PageState& p = g_doc.page;
  if (p.font != font.pdf || p.size != font.size) {
    const char* name = HPDF_Page_GetLocalFontName(p.page, font.pdf);
    if (!name) return;
    Put("/");
    Put(name);
    Put(" ");
    PutReal(font.size);
    Put("Tf\n");
    p.font = font.pdf;
    p.size = font.size;
  }
  if (p.hscale != hscale) {
    PutReal(hscale);
    Put("Tz\n");
    p.hscale = hscale;
  }
}

// libharu embeds the glyphs of the bytes it has measured.
void MarkUsed(HPDF_Font font, std::string_view text) {
  std::array<bool, 256>& used = g_doc.used[font];
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (used[b]) continue;
    used[b] = true;
    HPDF_Font_TextWidth(font, &b, 1);
  }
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
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              30000, nullptr);
  const char* uri =
      cupsGetOption("printer-uri-supported", g_doc.dest->num_options, g_doc.dest->options);
  if (!http || !uri) {
    detail = cupsLastErrorString() ? cupsLastErrorString() : "";
    if (http) httpClose(http);
    return PrintError::kServiceLost;
  }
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

  PrintError error = PrintError::kNone;
  // The length is the whole body: the request's attributes and the document.
  const http_status_t sent = cupsSendRequest(http, request, resource.c_str(),
                                             ippLength(request) + static_cast<size_t>(st.st_size));
  if (sent == HTTP_STATUS_CONTINUE) {
    char buffer[65536];
    for (off_t left = st.st_size; left > 0;) {
      const ssize_t n = read(g_doc.sink.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = PrintError::kWriteFailed;
        break;
      }
      if (!g_print_ops.upload_piece(http, buffer, static_cast<size_t>(n))) {
        error = PrintError::kServiceLost;
        break;
      }
      left -= n;
    }
  } else {
    error = PrintError::kJobRefused;
  }
  int job_id = 0;
  if (error == PrintError::kNone) {
    ipp_t* response = cupsGetResponse(http, resource.c_str());
    if (response) {
      if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
        job_id = ippGetInteger(id, 0);
    }
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE || job_id <= 0)
      error = ServiceLost(http) ? PrintError::kServiceLost : PrintError::kJobRefused;
    ippDelete(response);
  } else if (error == PrintError::kJobRefused && ServiceLost(http)) {
    error = PrintError::kServiceLost;
  }
  ippDelete(request);
  if (error != PrintError::kNone) {
    detail = cupsLastErrorString() ? cupsLastErrorString() : "";
    if (job_id > 0) cupsCancelDestJob(kServer, g_doc.dest, job_id);
  }
  // Closing without the rest of a request makes the scheduler drop it.
  httpClose(http);
  return error;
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

std::vector<std::string> ListPrintDestinations() {
  std::vector<std::string> names;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < count; ++i) names.push_back(CupsName(&dests[i]));
  cupsFreeDests(count, dests);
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

bool PrintOpen(const std::string& destination, const std::string& document_name,
               const std::string& text_on_disk, bool null_output, PrintError& error) {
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

int PrintResolution() {
  return g_doc.dpi;
}
PrintArea PrintPrintableArea() {
  return g_doc.area;
}

void PrintStartPage() {
  if (g_doc.pdf && !g_doc.page.page) StartPdfPage();
}

// A page that was started is ended, so an empty one is a blank sheet.
void PrintEndPage() {
  if (!g_doc.pdf) return;
  if (!g_doc.page.page) StartPdfPage();
  FinishPdfPage();
}

int PrintCreateFont(const PrintFontRequest& request) {
  if (!g_doc.open || request.em_height <= 0) return -1;
  Font font;
  font.face = ResolveFace(request.face, request.bold, request.italic);
  if (!font.face || !ComputeMetrics(font.face->ft, request.em_height, font.metrics)) return -1;
  font.em = request.em_height;
  font.underline = request.underline;
  const int units = font.face->ft->units_per_EM;
  font.uniform = true;
  for (int b = 0; b < 256; ++b) {
    font.advance[b] = Scale(font.face->advance[b], font.em, units);
    if (font.face->advance[b] != font.face->advance[' ']) font.uniform = false;
  }
  if (g_doc.pdf) {
    font.pdf = PdfFont(*font.face);
    if (!font.pdf) return -1;
    font.size = font.em * g_doc.points_per_dot;
    // Glyphs are drawn on whole-dot advances. Widening a monospaced font by
    // the rounding of its advance (well under 1 %) makes its own advance
    // that whole number, so a piece is one plain run of text.
    const double natural = HPDF_Font_GetUnicodeWidth(font.pdf, ' ') * font.em / 1000.0;
    if (natural > 0 && font.advance[' '] > 0) font.hscale = 100.0 * font.advance[' '] / natural;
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
}

void PrintDeleteFont(int font) {
  if (font < 0 || font >= static_cast<int>(g_doc.fonts.size())) return;
  g_doc.fonts[font] = Font{};
  if (g_doc.selected == font) g_doc.selected = -1;
}

void PrintSetTextColour(uint8_t red, uint8_t green, uint8_t blue) {
  g_doc.colour = {red, green, blue};
}

void PrintText(int x, int y, std::string_view text) {
  if (!g_doc.pdf || g_doc.selected < 0 || text.empty()) return;
  const Font& font = g_doc.fonts[g_doc.selected];
  if (!font.pdf) return;
  PrintStartPage();
  if (!g_doc.page.page) return;
  const long baseline = PageY(y + font.metrics.ascent);
  UseFill(g_doc.colour);
  int pen = x;
  // Blanks alone leave their room; underlined, the rule below them is all
  // there is to see.
  const bool blanks_only = text.find_first_not_of(' ') == std::string_view::npos;
  if (!blanks_only) {
    MarkUsed(font.pdf, text);
    UseStroke(font);
    BeginText();
  }
  if (blanks_only) {
    for (const char c : text) pen += font.advance[static_cast<unsigned char>(c)];
  } else if (font.uniform) {
    UseFont(font, font.hscale);
    TextAt(font, PageX(x), baseline);
    PutString(text);
    pen += static_cast<int>(text.size()) * font.advance[' '];
  } else {
    // Each glyph at its own whole-dot place; blanks leave only their room.
    UseFont(font, 100);
    for (size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      const int at = pen;
      pen += font.advance[b];
      if (b == ' ') continue;
      TextAt(font, PageX(at), baseline);
      PutString(text.substr(i, 1));
    }
  }
  if (font.underline) {
    EndText();
    const double thickness = font.metrics.underline_thickness * g_doc.points_per_dot;
    const long top = PageY(y + font.metrics.ascent + font.metrics.underline_offset);
    PutUnits(PageX(x));
    PutUnits(top - PdfUnits(thickness));
    PutReal((pen - x) * g_doc.points_per_dot);
    PutReal(thickness);
    Put("re f\n");
  }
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

const PrintOperations& SystemPrintOperations() {
  return kSystemPrint;
}

void SetPrintOperations(const PrintOperations& ops) {
  g_print_ops = ops;
}

}  // namespace platform
