// SPDX-License-Identifier: GPL-3.0-or-later
// The page content stream through libharu's internal structures: the page
// is drawn by operators this program writes itself, and its stream is
// filled, and compressed, in one write. Stands on libharu and zlib.
#include "platform/print_page.h"

#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>

#include <type_traits>

namespace platform::printing {
namespace {

// What this file takes from libharu's internals; a libharu that renames or
// retypes them stops the build here.
static_assert(std::is_same_v<decltype(HPDF_PageAttr_Rec::contents), HPDF_Dict>);
static_assert(std::is_same_v<decltype(HPDF_PageAttr_Rec::stream), HPDF_Stream>);
static_assert(std::is_same_v<decltype(HPDF_Dict_Rec::write_fn), HPDF_Dict_OnWriteFunc>);
static_assert(std::is_same_v<decltype(HPDF_Dict_Rec::filter), HPDF_UINT>);

// libharu names only the filters it applies itself; a page compressed here
// names its filter through the stream dictionary's own write hook.
HPDF_STATUS NameFlateFilter(HPDF_Dict, HPDF_Stream out) {
  return HPDF_Stream_WriteStr(out, "/Filter /FlateDecode\012");
}

// The page's content, deflated, or as it is when that fails. One stream
// serves every page; a page is a few KiB, so a small window and hash table
// lose nothing and spare clearing large ones for each page.
bool Deflate(const std::string& content, PageDeflater& d) {
  z_stream& z = d.zlib;
  if (!d.ready) {
    z = z_stream{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 13, 5, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    d.ready = true;
  } else if (deflateReset(&z) != Z_OK) {
    return false;
  }
  d.packed.resize(deflateBound(&z, static_cast<uLong>(content.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  z.avail_in = static_cast<uInt>(content.size());
  z.next_out = d.packed.data();
  z.avail_out = static_cast<uInt>(d.packed.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) return false;
  d.packed.resize(z.total_out);
  return true;
}

}  // namespace

void EndPageDeflater(PageDeflater& deflater) {
  if (deflater.ready) deflateEnd(&deflater.zlib);
  deflater = PageDeflater{};
}

bool WritePageContent(HPDF_Page page, const std::string& content, PageDeflater& deflater) {
  auto* attr = static_cast<HPDF_PageAttr>(page->attr);
  HPDF_Dict contents = attr->contents;
  HPDF_STATUS status;
  if (contents && !contents->write_fn && contents->filter == HPDF_STREAM_FILTER_NONE &&
      Deflate(content, deflater)) {
    contents->write_fn = NameFlateFilter;
    status = HPDF_Stream_Write(attr->stream, deflater.packed.data(),
                               static_cast<HPDF_UINT>(deflater.packed.size()));
  } else {
    status = HPDF_Stream_Write(attr->stream, reinterpret_cast<const HPDF_BYTE*>(content.data()),
                               static_cast<HPDF_UINT>(content.size()));
  }
  return status == HPDF_OK;
}

const char* PageFontName(HPDF_Page page, HPDF_Font font) {
  return HPDF_Page_GetLocalFontName(page, font);
}

}  // namespace platform::printing
