/*
 * Reads the preview of stored sample messages, which are loaded from the test data directory. The
 * preview is either the HTML body, with its inline parts keyed by content id, or the plain text
 * when the message has no HTML.
 */
#include "formats/mime/mht_preview.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace mime {
namespace {

// The path is built from the source-directory environment variable, or from the current directory
// when it is unset; a file that cannot be opened yields empty bytes.
Bytes Load(const std::string& name) {
  const char* source = std::getenv("TIDEMARK_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/formats/mime/tests/data/" + name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The body keeps its cid: reference as written, and the part is looked up by the same id without
// angle brackets; its data is the decoded 8 bytes.
TEST(MhtPreview, HtmlWithItsInlinePartsByContentId) {
  Bytes file = Load("html_inline_image.eml");
  PreviewContent preview = ReadPreview(file.data(), file.size());
  EXPECT_TRUE(preview.isHtml);
  EXPECT_NE(preview.body.find("<img src=\"cid:chart@example.com\">"), std::string::npos) << preview.body;
  ASSERT_EQ(preview.partsByContentId.count("chart@example.com"), 1u);
  const InlinePart& chart = preview.partsByContentId.at("chart@example.com");
  EXPECT_EQ(chart.mimeType, "image/png");
  EXPECT_EQ(chart.data.size(), 8u);
}

// A message without HTML gives its plain text as the body and collects no inline parts.
TEST(MhtPreview, PlainTextWhenThereIsNoHtml) {
  Bytes file = Load("forwarded.eml");
  PreviewContent preview = ReadPreview(file.data(), file.size());
  EXPECT_FALSE(preview.isHtml);
  EXPECT_EQ(preview.body, "See below.\n");
  EXPECT_TRUE(preview.partsByContentId.empty());
}

}  // namespace
}  // namespace mime
