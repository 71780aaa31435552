// What a message costs the parser besides its parts: header fields, addresses and the comparisons
// of lines with boundaries. Messages beyond the bounds are refused before the parser sees them,
// with the reason; those within are read as before.
#include <gtest/gtest.h>

#include <string>

#include "formats/mapi/prop_ids.h"
#include "formats/mime/eml_file.h"
#include "formats/mime/mime_cost.h"
#include "parts_gmime_makes.h"

namespace mime {
namespace {

using testing::AddressesGMimeMakes;

MimeCost CostOf(const std::string& message) { return MeasureMime(message, MimeBounds::ForSize(message.size())); }

// What reading the message says: empty when it was read.
std::string Refusal(const std::string& message) {
  try {
    ReadEml(reinterpret_cast<const uint8_t*>(message.data()), message.size());
  } catch (const MimeError& e) {
    return e.what();
  }
  return {};
}

std::string Repeated(const std::string& text, int64_t times) {
  std::string out;
  out.reserve(text.size() * static_cast<size_t>(times));
  for (int64_t i = 0; i < times; ++i) out += text;
  return out;
}

std::string WithFields(int64_t fields) {
  return "Subject: Many fields\r\n" + Repeated("X-A: b\r\n", fields - 1) + "\r\nbody\r\n";
}

// Parts of twelve fields each, within the bound of parts, as many as make up the fields given
// with the message's own three.
std::string PartsOfFields(int64_t fields) {
  std::string text = "Subject: Parts\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n";
  for (int64_t i = 3; i < fields; i += 12)
    text += "--b\r\nContent-Type: text/plain\r\n" + Repeated("X-A: b\r\n", 11) + "\r\nx\r\n";
  return text + "--b--\r\n";
}

// The multiparts nested levels deep under one boundary, then lines that look like delimiters of
// none of them.
std::string NestedAround(int levels, int64_t dashLines) {
  return "Subject: Deep\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n" +
         Repeated("--b\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n", levels - 1) +
         "--b\r\nContent-Type: text/plain\r\n\r\n" + Repeated("--x\r\n", dashLines);
}

TEST(MimeCost, HeaderFieldsBeyondTheBoundAreRefusedWhereverTheyStand) {
  const struct {
    const char* name;
    std::string message;
    bool refused;
  } cases[] = {
      {"the bound's number in the message's header", WithFields(kMaxMimeHeaderFields), false},
      {"one more", WithFields(kMaxMimeHeaderFields + 1), true},
      {"3,000,000 fields of 8 bytes", WithFields(3000000), true},
      {"more than the bound over many parts", PartsOfFields(kMaxMimeHeaderFields + 100), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refusal(c.message), c.refused ? "the message holds more than 100000 header fields" : "");
  }
  EXPECT_EQ(CostOf(WithFields(kMaxMimeHeaderFields)).headerFields, kMaxMimeHeaderFields);
}

// Each address the parser makes must be counted, or a field of tiny ones could pass the bound:
// the count stays at or above the parser's for every way an address list can be written.
TEST(MimeCost, AddressesAreNeverCountedBelowWhatTheParserMakes) {
  const std::string fields[] = {
      "To: a@x.org, b@x.org, c@x.org",
      "To: Ann <a@x.org>, \"Baker, Bob\" <b@x.org>",
      "To: a, b, c, d",
      "To: a@x b@x c@x",
      "To: <a@x><b@x><c@x>",
      "To: a>b>c>d>e",
      "To: x:a>b>c>d;",
      "To: g: a@x, b@x; h: c@x;",
      "To: :;:;:;:;:;:;",
      "To: a:b:c:d:e",
      "To: \"a, b, c\" <a@x>, \"unended, d, e",
      "To: a@x (c, d) , b (e) f",
      "To: <@route,@other:a@x>, <third@x, fourth@x>",
      "To: =?utf-8?q?A=2C_B?= <a@x>, ,,, b@x",
      "From: a@x, b@x\r\nSender: c@x\r\nReply-To: d@x, e@x\r\nCc: f@x\r\nBcc: g@x, h@x",
      "To: a@x,\r\n b@x,\r\n\tc@x",
  };
  for (const std::string& field : fields) {
    SCOPED_TRACE(field);
    const std::string message = "Subject: Addresses\r\n" + field + "\r\n\r\nbody\r\n";
    EXPECT_LE(AddressesGMimeMakes(message), CostOf(message).addresses);
  }
  // An attached message's addresses are made too; a part's address fields are not read.
  const std::string attached =
      "To: a@x\r\nContent-Type: multipart/mixed; boundary=m\r\n\r\n--m\r\nTo: p@x, q@x\r\n\r\npart\r\n"
      "--m\r\nContent-Type: message/rfc822\r\n\r\nTo: b@x, c@x, d@x\r\nCc: :;:;:;\r\n\r\ninner\r\n--m--\r\n";
  EXPECT_EQ(AddressesGMimeMakes(attached), 7);
  EXPECT_GE(CostOf(attached).addresses, 7);
}

TEST(MimeCost, AFieldOfMoreAddressesThanTheBoundIsRefusedAndAListOfThousandsIsRead) {
  EXPECT_EQ(Refusal("Subject: Many\r\nTo: " + Repeated("a@x.org,\r\n ", 200000) + "b@x.org\r\n\r\nbody\r\n"),
            "the message has address fields that may name more than 100000 addresses");
  EXPECT_EQ(Refusal("Subject: Groups\r\nCc: " + Repeated(":;", 60000) + "\r\n\r\nbody\r\n"),
            "the message has address fields that may name more than 100000 addresses");

  std::string named = "Subject: Named\r\nTo: ";
  for (int i = 0; i < 20000; ++i) named += "\"Baker " + std::to_string(i) + "\" <b" + std::to_string(i) + "@x.org>,\r\n ";
  named += "last@x.org\r\n\r\nbody\r\n";
  const mapi::Message read = ReadEml(reinterpret_cast<const uint8_t*>(named.data()), named.size());
  EXPECT_EQ(read.recipients.size(), 20001u);
}

// The parser compares every line that begins with "--" with the boundary of each multipart it is
// in: deep nesting around many such lines costs their product and is refused at once, while deep
// nesting alone or such lines in shallow nesting are read.
TEST(MimeCost, DelimiterChecksBeyondWhatTheSizeAllowsAreRefused) {
  const struct {
    const char* name;
    std::string message;
    bool refused;
  } cases[] = {
      {"1,000 levels around 2,000,000 lines", NestedAround(1000, 2000000), true},
      {"100 levels around 200,000 lines", NestedAround(100, 200000), true},
      {"1,000 levels around 10 lines", NestedAround(1000, 10), false},
      {"4 levels around 2,000,000 lines", NestedAround(4, 2000000), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string refusal = Refusal(c.message);
    if (c.refused)
      EXPECT_TRUE(refusal.starts_with("the message nests its multiparts ") &&
                  refusal.ends_with(" levels deep around more lines that begin with \"--\" than a message of its size may hold"))
          << refusal;
    else
      EXPECT_EQ(refusal, "");
  }
  EXPECT_EQ(CostOf(NestedAround(1000, 2000000)).deepestDelimiterCheck, 1000);
}

}  // namespace
}  // namespace mime
