// SPDX-License-Identifier: GPL-3.0-or-later
// A page's content stream handed to libharu: the one place that reaches past
// libharu's public interface, into the page's attributes and its contents
// stream as its installed internal headers lay them out. A libharu that
// moves them fails to build here or fails print_page_test at once.
#pragma once

#include <hpdf.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace platform::printing {

// Compresses the pages of one document; one stream serves every page.
struct PageDeflater {
  z_stream zlib{};
  bool ready = false;
  std::vector<unsigned char> packed;
};
void EndPageDeflater(PageDeflater& deflater);

// Writes `content` as the whole content stream of `page`: deflated, with
// its filter named, while the page's stream is still a plain one; as it is
// otherwise. False when libharu does not take the bytes.
bool WritePageContent(HPDF_Page page, const std::string& content, PageDeflater& deflater);

// The name under which `page` knows `font` ("F1"), adding the font to the
// page's resources; null when it cannot.
const char* PageFontName(HPDF_Page page, HPDF_Font font);

}  // namespace platform::printing
