// SPDX-License-Identifier: GPL-3.0-or-later
// The page content stream written through libharu's internal structures, on
// real pages of a real document: what is written must be what libharu saves
// as the page's contents, compressed and named as such. A libharu that moves
// the page's attributes or its contents stream fails here at once (and one
// that renames or retypes them fails the build of platform/print_page.cpp).
#include "platform/print_page.h"

#include <gtest/gtest.h>
#include <hpdf.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using platform::printing::PageDeflater;
using platform::printing::PageFontName;
using platform::printing::WritePageContent;

// The whole document as libharu saves it.
std::string Saved(HPDF_Doc pdf) {
  EXPECT_EQ(HPDF_SaveToStream(pdf), HPDF_OK);
  std::string bytes;
  std::vector<HPDF_BYTE> buffer(4096);
  for (;;) {
    auto size = static_cast<HPDF_UINT32>(buffer.size());
    const HPDF_STATUS status = HPDF_ReadFromStream(pdf, buffer.data(), &size);
    bytes.append(reinterpret_cast<const char*>(buffer.data()), size);
    if (status != HPDF_OK) break;
  }
  return bytes;
}

// The streams of the saved document, in order: each one's dictionary and
// its bytes, inflated where the dictionary names FlateDecode (alone, as the
// printing layer names it, or in an array, as libharu does).
struct Stream {
  std::string dictionary, data;
};
std::vector<Stream> Streams(const std::string& pdf) {
  std::vector<Stream> streams;
  for (size_t at = 0; (at = pdf.find("\nstream\r\n", at)) != std::string::npos;) {
    Stream s;
    const size_t open = pdf.rfind("<<", at);
    s.dictionary = pdf.substr(open, at - open);
    const size_t start = at + 9;
    const size_t end = pdf.find("\nendstream", start);
    std::string raw = pdf.substr(start, end - start);
    if (s.dictionary.find("/FlateDecode") != std::string::npos) {
      std::string out(1 << 16, '\0');
      uLongf length = out.size();
      if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                     reinterpret_cast<const Bytef*>(raw.data()), raw.size()) != Z_OK) {
        ADD_FAILURE() << "a stream named FlateDecode does not inflate";
        length = 0;
      }
      out.resize(length);
      raw = out;
    }
    s.data = raw;
    streams.push_back(s);
    at = end;
  }
  return streams;
}

class PageContent : public testing::Test {
 protected:
  void SetUp() override {
    pdf_ = HPDF_New(nullptr, nullptr);
    ASSERT_NE(pdf_, nullptr);
    // As the printing layer sets it: pages are compressed by the code under
    // test, nothing else is.
    HPDF_SetCompressionMode(pdf_, HPDF_COMP_IMAGE | HPDF_COMP_METADATA);
  }
  void TearDown() override {
    platform::printing::EndPageDeflater(deflater_);
    HPDF_Free(pdf_);
  }
  HPDF_Doc pdf_ = nullptr;
  PageDeflater deflater_;
};

TEST_F(PageContent, EachPageSavesTheContentWrittenForIt) {
  // The last one long enough that compression matters; one deflater
  // serves them all.
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "0 -12 Td (linha " + std::to_string(i) + ") Tj\n";
  const std::string pages[] = {
      "BT\n1 0 0 1 72 720 Tm\n(um) Tj\nET\n",
      "0 0 1 rg\n10 20 30 40 re f\n",
      "BT\n" + lines + "ET\n",
  };
  for (const std::string& content : pages) {
    HPDF_Page page = HPDF_AddPage(pdf_);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WritePageContent(page, content, deflater_));
  }
  const std::vector<Stream> streams = Streams(Saved(pdf_));
  ASSERT_EQ(streams.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NE(streams[i].dictionary.find("/Filter /FlateDecode"), std::string::npos) << i;
    EXPECT_EQ(streams[i].data, pages[i]) << "page " << i;
  }
}

// A page whose stream libharu already filters itself gets the content as it
// is: compressing it twice would name one filter for two.
TEST_F(PageContent, AStreamLibharuFiltersTakesThePlainContent) {
  HPDF_SetCompressionMode(pdf_, HPDF_COMP_ALL);
  HPDF_Page page = HPDF_AddPage(pdf_);
  ASSERT_NE(page, nullptr);
  const std::string content = "0 0 m 10 10 l S\n";
  ASSERT_TRUE(WritePageContent(page, content, deflater_));
  const std::vector<Stream> streams = Streams(Saved(pdf_));
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].data, content);
  const std::string& dictionary = streams[0].dictionary;
  ASSERT_NE(dictionary.find("/FlateDecode"), std::string::npos);
  EXPECT_EQ(dictionary.find("/FlateDecode"), dictionary.rfind("/FlateDecode"))
      << "the filter is named once: " << dictionary;
}

// The page's name for a font is the one its resources hold.
TEST_F(PageContent, AFontIsNamedInThePagesResources) {
  HPDF_Page page = HPDF_AddPage(pdf_);
  HPDF_Font font = HPDF_GetFont(pdf_, "Courier", nullptr);
  ASSERT_NE(font, nullptr);
  const char* name = PageFontName(page, font);
  ASSERT_NE(name, nullptr);
  const std::string local = name;
  EXPECT_EQ(std::string(PageFontName(page, font)), local) << "the same font, the same name";
  ASSERT_TRUE(WritePageContent(page, "BT /" + local + " 12 Tf (a) Tj ET\n", deflater_));
  const std::string pdf = Saved(pdf_);
  EXPECT_NE(pdf.find("/" + local + " "), std::string::npos) << "the resources name " << local;
}

}  // namespace
