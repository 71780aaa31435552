// The part counter against GMime's own parse: the same count for every shape the parser reads,
// the limit's bypasses among them, and a refusal for messages beyond the limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/mime/eml_file.h"
#include "formats/mime/mime_cost.h"
#include "parts_gmime_makes.h"

namespace mime {
namespace {

using testing::PartsGMimeMakes;

// Header fields every built message starts with; it has no Content-Type, so each builder appends
// its own, along with the blank line that ends the header.
const std::string kHead = "From: ann@example.com\r\nSubject: Parts\r\nMIME-Version: 1.0\r\n";

// A multipart of count text parts under the Content-Type field given.
std::string Multipart(const std::string& contentType, const std::string& boundary, int count) {
  // The multipart itself plus count parts: count 3 gives 4 parts, which both counters must report.
  std::string text = kHead + "Content-Type: " + contentType + "\r\n\r\n";
  // Each part opens with a delimiter line and carries its own header, so every one is a separate
  // text part.
  for (int i = 0; i < count; ++i) text += "--" + boundary + "\r\nContent-Type: text/plain\r\n\r\nx\r\n";
  // The close delimiter ends the multipart; nothing follows it.
  return text + "--" + boundary + "--\r\n";
}

// A boundary named other than by a plain boundary parameter on the type's line.
struct Bypass {
  // Label shown by SCOPED_TRACE when a case fails.
  const char* name;
  // The whole Content-Type value; each entry is expected to name the boundary B that Multipart
  // writes its delimiters with.
  const char* contentType;
};
// Each entry must still name the boundary B, for GMime and for the counter: a parameter before it
// whose name ends in boundary, RFC 2231 continuations, folding, capitals, an encoded word and a
// comment.
const Bypass kBypasses[] = {
    {"another parameter ending in boundary first", "multipart/mixed; x-boundary=\"Z\"; boundary=\"B\""},
    {"continued parameter", "multipart/mixed; boundary*0=\"B\""},
    {"continued over two sections", "multipart/mixed; boundary*0=\"B\"; boundary*1=\"\""},
    {"folded before the equals sign", "multipart/mixed; boundary\r\n =\"B\""},
    {"folded after the semicolon", "multipart/mixed;\r\n\tboundary=B"},
    {"in capitals", "Multipart/Mixed; BOUNDARY=\"B\""},
    {"encoded word", "multipart/mixed; boundary=\"=?us-ascii?q?B?=\""},
    {"after a comment", "multipart/mixed (parts follow); boundary=\"B\""},
};

// Three parts under any spelling make 4, for GMime and for the counter.
TEST(MimePartCount, BoundariesAreNamedAsTheParserNamesThem) {
  for (const Bypass& bypass : kBypasses) {
    SCOPED_TRACE(bypass.name);
    const std::string message = Multipart(bypass.contentType, "B", 3);
    // GMime's count comes first, which shows the parser really reads B from the spelling; without
    // it the counter's 4 would have nothing to agree with.
    EXPECT_EQ(PartsGMimeMakes(message), 4);
    EXPECT_EQ(CountMimeParts(message, kMaxMimeParts), 4);
  }
}

// kMaxMimeParts text parts plus the multipart make one part over the limit, under each spelling.
TEST(MimePartCount, BypassesOfTheLimitAreRefused) {
  for (const Bypass& bypass : kBypasses) {
    SCOPED_TRACE(bypass.name);
    const std::string message = Multipart(bypass.contentType, "B", static_cast<int>(kMaxMimeParts));
    // The counter stops at the first count past the limit, so it reports exactly limit + 1.
    EXPECT_EQ(CountMimeParts(message, kMaxMimeParts), kMaxMimeParts + 1);
    // ReadEml must refuse the message with MimeError rather than parse it.
    EXPECT_THROW(ReadEml(reinterpret_cast<const uint8_t*>(message.data()), message.size()), MimeError);
  }
}

// A message and the part count GMime makes of it, which the counter must match.
struct Shape {
  const char* name;
  std::string data;
  int64_t parts;
};

std::vector<Shape> Shapes() {
  // The Content-Type field and blank line that turn kHead into a multipart with boundary m.
  const std::string mixed = "Content-Type: multipart/mixed; boundary=\"m\"\r\n\r\n";
  // Each level's first part header is the next level's multipart type: 1,100 multiparts and one
  // text part, 1,101 parts if read to the bottom.
  std::string deep = kHead;
  for (int level = 0; level < 1100; ++level)
    deep += "Content-Type: multipart/mixed; boundary=\"l" + std::to_string(level) + "\"\r\n\r\n--l" +
            std::to_string(level) + "\r\n";
  deep += "Content-Type: text/plain\r\n\r\nbottom\r\n";
  // Counts take in each multipart and part but not messages. The attached message case is the
  // outer multipart, its text part, the message/rfc822 part, the inner multipart and its two
  // parts, 6. A base64 message/rfc822 adds only its part, 2. A digest's two untyped parts count
  // with their bodies, 1 + 2 + 2 = 5.
  return {
      {"plain text", kHead + "Content-Type: text/plain\r\n\r\nHello\r\n--m\r\n", 1},
      {"no type", kHead + "\r\nHello\r\n", 1},
      {"nested alternative and attachment",
       kHead + mixed +
           "--m\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
           "--a\r\nContent-Type: text/plain\r\n\r\nHi\r\n--a\r\nContent-Type: text/html\r\n\r\n<p>Hi</p>\r\n--a--\r\n"
           "--m\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERi0=\r\n--m--\r\n",
       5},
      {"attached message with parts of its own",
       kHead + mixed +
           "--m\r\nContent-Type: text/plain\r\n\r\nSee below\r\n"
           "--m\r\nContent-Type: message/rfc822\r\n\r\nSubject: Inner\r\n"
           "Content-Type: multipart/mixed; boundary=\"i\"\r\n\r\n"
           "--i\r\n\r\none\r\n--i\r\n\r\ntwo\r\n--i--\r\n--m--\r\n",
       6},
      {"attached message in base64 is content",
       kHead + mixed +
           "--m\r\nContent-Type: message/rfc822\r\nContent-Transfer-Encoding: base64\r\n\r\n"
           "U3ViamVjdDogSW5uZXINCg0KSGk=\r\n--m--\r\n",
       2},
      {"digest parts without a type are messages",
       kHead + "Content-Type: multipart/digest; boundary=\"d\"\r\n\r\n"
               "--d\r\n\r\nSubject: One\r\n\r\nFirst\r\n--d\r\n\r\nSubject: Two\r\n\r\nSecond\r\n--d--\r\n",
       5},
      // A digest's part is a message unless its type reads, which only the type and subtype tell.
      {"digest parts of types read past comments and parameters",
       kHead + "Content-Type: multipart/digest; boundary=\"d\"\r\n\r\n"
               "--d\r\nContent-Type: text (x;y)/plain; a=1; b=2\r\n\r\none\r\n"
               "--d\r\nContent-Type: text(\\);x)/plain\r\n\r\ntwo\r\n"
               "--d\r\nContent-Type: application/octet-stream; a=1; a=2\r\n\r\nthree\r\n--d--\r\n",
       4},
      {"digest parts of types that do not read are messages",
       kHead + "Content-Type: multipart/digest; boundary=\"d\"\r\n\r\n"
               "--d\r\nContent-Type: ;text/plain\r\n\r\nSubject: One\r\n\r\nFirst\r\n"
               "--d\r\nContent-Type: text (x;y/plain\r\n\r\nSubject: Two\r\n\r\nSecond\r\n"
               "--d\r\nContent-Type: text/; a=1\r\n\r\nSubject: Three\r\n\r\nThird\r\n--d--\r\n",
       7},
      {"delimiters of another boundary in a body",
       kHead + mixed + "--m\r\nContent-Type: text/plain\r\n\r\n--x\r\n--x--\r\n--m-\r\n--m--x\r\n--m--\r\n", 2},
      {"delimiters after the close delimiter",
       kHead + mixed + "--m\r\n\r\none\r\n--m--\r\n--m\r\n\r\ntwo\r\n--m\r\n", 2},
      {"delimiter with white space after it", kHead + mixed + "--m \t\r\n\r\none\r\n--m\t\r\n\r\ntwo\r\n--m-- \r\n", 3},
      {"boundary ending in a blank", kHead + "Content-Type: multipart/mixed; boundary=\"m \"\r\n\r\n"
                                             "--m\r\n\r\nnot yet\r\n--m \r\n\r\none\r\n--m  \r\n\r\ntwo\r\n--m --\r\n",
       3},
      {"delimiter inside a header block ends it",
       kHead + mixed + "--m\r\nContent-Type: text/plain\r\n--m\r\nContent-Type: text/html\r\n\r\n<p/>\r\n--m--\r\n", 3},
      {"delimiters with no field between make no part",
       kHead + mixed + "--m\r\n--m\r\n--m\r\nContent-Type: text/html\r\n\r\n<p/>\r\n--m--\r\n", 2},
      {"delimiter of the multipart around closes an inner one",
       kHead + mixed +
           "--m\r\nContent-Type: multipart/related; boundary=\"r\"\r\n\r\n--r\r\n\r\nhtml\r\n"
           "--m\r\n\r\nafter\r\n--m--\r\n",
       4},
      {"multipart without a boundary", kHead + "Content-Type: multipart/mixed\r\n\r\n--m\r\n\r\none\r\n", 1},
      {"LF line ends", "Subject: x\nContent-Type: multipart/mixed; boundary=m\n\n--m\n\none\n--m\n\ntwo\n--m--\n", 3},
      // The parser reads the multipart 1,024 levels down whole, with all below it.
      {"nested deeper than the parser goes", deep, 1025},
      {"empty data", "", 0},
      {"no field first", "Hello\r\n\r\nworld\r\n", 0},
  };
}

// Each shape is checked against GMime first, so a table number GMime disagrees with fails there;
// it is then checked against the counter under the default limit.
TEST(MimePartCount, CountsThePartsTheParserMakes) {
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    EXPECT_EQ(PartsGMimeMakes(shape.data), shape.parts);
    EXPECT_EQ(CountMimeParts(shape.data, kMaxMimeParts), shape.parts);
  }
}

// 50,000 parts plus the multipart make 50,001.
TEST(MimePartCount, StopsPastTheLimit) {
  const std::string message = Multipart("multipart/mixed; boundary=B", "B", 50000);
  // Limit 10: the counter gives 11, stopping at the first part past the limit instead of reading
  // all 50,001.
  EXPECT_EQ(CountMimeParts(message, 10), 11);
  // Limit 0: the multipart itself is already past it, so the count is 1.
  EXPECT_EQ(CountMimeParts(message, 0), 1);
  // A limit equal to the total is not exceeded, so the full 50,001 comes back.
  EXPECT_EQ(CountMimeParts(message, 50001), 50001);
}

}  // namespace
}  // namespace mime
