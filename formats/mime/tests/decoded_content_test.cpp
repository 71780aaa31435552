// The content of parts with their transfer encoding undone, against what GMime's own decoding
// filter gives for the same part.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "formats/mime/mime_parts.h"

namespace mime {
namespace {

// Base64Lines encodes three bytes at a time into four digits, writing '=' for each byte missing
// from the last group, with CRLF after every 19th group (76 characters) and once more at the end.
// For example, "Hi" gives the group 0x486900, whose six-bit slices 18, 6 and 36 are the digits S,
// G and k, and one '=' follows.
std::string Base64Lines(const std::string& data) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < data.size(); i += 3) {
    const size_t left = data.size() - i;
    uint32_t group = static_cast<uint8_t>(data[i]) << 16;
    if (left > 1) group |= static_cast<uint8_t>(data[i + 1]) << 8;
    if (left > 2) group |= static_cast<uint8_t>(data[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
    // The group index i/3 counts from 0, so the break falls after groups 19, 38 and so on.
    if ((i / 3 + 1) % 19 == 0) out += "\r\n";
  }
  return out + "\r\n";
}

// A fixed seed of 7 gives the same bytes on every run, so a failure can be repeated; only the low
// eight bits of each 32-bit draw are kept.
std::string RandomBytes(size_t size) {
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// The one part of a message of these headers and body.
class ParsedPart {
 public:
  ParsedPart(const std::string& headers, const std::string& body) {
    EnsureGMimeReady();
    // The fixed From, Subject and MIME-Version headers go in front of the headers under test, and
    // a blank line separates the headers from the body.
    text_ = "From: a@example.com\r\nSubject: part\r\nMIME-Version: 1.0\r\n" + headers + "\r\n\r\n" + body;
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(text_.data(), text_.size()));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    message_.reset(g_mime_parser_construct_message(parser.get(), nullptr));
  }

  // Returns null when parsing gave no message or when its root is not a single part; the test
  // asserts against null before using it.
  GMimePart* part() const {
    GMimeObject* root = message_ ? g_mime_message_get_mime_part(message_.get()) : nullptr;
    return root && GMIME_IS_PART(root) ? GMIME_PART(root) : nullptr;
  }

  // Writing the part's data wrapper to a stream makes GMime undo the transfer encoding, which
  // gives the reference result for DecodedContent. part() must not be null here.
  Bytes ThroughGMimeFilter() const {
    GPtr<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(part()), out.get());
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    return Bytes(array->data, array->data + array->len);
  }

 private:
  std::string text_;
  GPtr<GMimeMessage> message_;
};

TEST(DecodedContent, EveryTransferEncodingDecodesAsGMimesFilterDoes) {
  // At 300 KB, the binary and base64 cases span several of the pieces the content is read in.
  const std::string binary = RandomBytes(300 * 1024);
  // Escape sequences and soft line breaks over more than 100 KB: some fall across the pieces
  // the content is read in.
  std::string quoted;
  // Each 14-byte repeat decodes to the five bytes "ab", U+00E9 in UTF-8, and "=", and its trailing
  // soft break joins it to the next repeat.
  for (int i = 0; i < 9000; ++i) quoted += "ab=C3=A9=3d=\r\n";
  struct Case {
    const char* what;
    const char* encoding;
    std::string body;
    std::string expected;  // empty: only as GMime's filter decodes it
  };
  const Case cases[] = {
      {"base64 over several pieces", "base64", Base64Lines(binary), binary},
      {"base64 with stray characters and late padding", "base64", "SGVs*bG8=\r\nIHdv\x01cmxk\r\n==QQ", ""},
      {"base64 without padding", "base64", "SGVsbG8", ""},
      {"quoted-printable", "quoted-printable", "caf=C3=A9 =\r\nsoft=3D end=\r\n", "caf\xC3\xA9 soft= end"},
      {"quoted-printable over several pieces", "quoted-printable", quoted + "=ZZ=4", ""},
      {"quoted-printable with bad escapes", "quoted-printable", "a=ZZb=4\r\nc=", ""},
      {"uuencode", "x-uuencode", "begin 644 hi.txt\r\n%:&5L;&\\`\r\n`\r\nend\r\n", ""},
      {"uuencode without its begin line", "x-uuencode", "%:&5L;&\\`\r\n`\r\nend\r\n", ""},
      {"7bit", "7bit", "plain words\r\nand lines\r\n", "plain words\r\nand lines\r\n"},
      {"8bit", "8bit", "caf\xC3\xA9\r\n", "caf\xC3\xA9\r\n"},
      {"binary over several pieces", "binary", binary, binary},
      {"none named", "", "text as it stands", "text as it stands"},
      {"empty", "base64", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string headers = "Content-Type: application/octet-stream";
    // The "none named" case leaves out the Content-Transfer-Encoding header entirely rather than
    // giving it an empty value.
    if (*c.encoding) headers += std::string("\r\nContent-Transfer-Encoding: ") + c.encoding;
    const ParsedPart parsed(headers, c.body);
    ASSERT_NE(parsed.part(), nullptr);
    const Bytes decoded = DecodedContent(parsed.part());
    EXPECT_EQ(decoded, parsed.ThroughGMimeFilter());
    // Cases with an empty expected value are checked only against GMime's filter.
    if (!c.expected.empty()) {
      EXPECT_EQ(std::string(decoded.begin(), decoded.end()), c.expected);
    }
    // A second read gives the same: the content is left ready to be read again.
    EXPECT_EQ(DecodedContent(parsed.part()), decoded);
  }
}

}  // namespace
}  // namespace mime
