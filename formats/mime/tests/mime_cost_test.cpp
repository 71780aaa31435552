// What a message costs the parser besides its parts: header fields, addresses and the comparisons
// of lines with boundaries. Messages beyond the bounds are refused before the parser sees them,
// with the reason; those within are read as before.
#include <gtest/gtest.h>

#include <cstdio>

#include <functional>
#include <string>

#include "formats/mapi/prop_ids.h"
#include "formats/mime/eml_file.h"
#include "formats/mime/mime_cost.h"
#include "parts_gmime_makes.h"

namespace mime {
namespace {

using testing::AddressesGMimeMakes;
using testing::HeaderFieldsGMimeMakes;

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

// The parser makes a field of an empty name of each line that begins with a colon among fields,
// in any header block: such lines are counted as the fields they are (one before a part's first
// field too, which the parser makes a field of at times).
TEST(MimeCost, LinesThatBeginWithAColonAreCountedAsTheFieldsTheParserMakes) {
  const std::string shapes[] = {
      "Subject: Colons\r\n: y\r\n:\r\nX: b\r\n: z\r\n\r\nbody\r\n",
      "Subject: Parts\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nX: 1\r\n: y\r\n: z\r\n\r\nx\r\n"
      "--b\r\n: first\r\nX: 2\r\n: y\r\n\r\ny\r\n--b--\r\n",
      "Subject: Attached\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: message/rfc822\r\n: "
      "y\r\n\r\nSubject: Inner\r\n: y\r\n: z\r\n\r\ninner\r\n--b--\r\n",
  };
  for (const std::string& shape : shapes) {
    SCOPED_TRACE(shape);
    const int64_t made = HeaderFieldsGMimeMakes(shape);
    EXPECT_GE(CostOf(shape).headerFields, made);
    EXPECT_LE(CostOf(shape).headerFields, made + 1);
  }
  EXPECT_EQ(Refusal("Subject: Colons\r\n" + Repeated(": y\r\n", kMaxMimeHeaderFields) + "\r\nbody\r\n"),
            "the message holds more than 100000 header fields");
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
            "the message has address fields that name more than 100000 addresses");
  EXPECT_EQ(Refusal("Subject: Groups\r\nCc: " + Repeated(":;", kMaxMimeAddresses + 1) + "\r\n\r\nbody\r\n"),
            "the message has address fields that name more than 100000 addresses");

  std::string named = "Subject: Named\r\nTo: ";
  for (int i = 0; i < 20000; ++i) named += "\"Baker " + std::to_string(i) + "\" <b" + std::to_string(i) + "@x.org>,\r\n ";
  named += "last@x.org\r\n\r\nbody\r\n";
  const mapi::Message read = ReadEml(reinterpret_cast<const uint8_t*>(named.data()), named.size());
  EXPECT_EQ(read.recipients.size(), 20001u);
}

// Recipients as mail has them, by the thousand: each is one address to the parser, and is counted
// one, so that none of these messages is refused. (Unfolded: the sanitizers' reallocation makes
// the parser's reading of many folded lines slow.)
TEST(MimeCost, AddressesOfSoundMailAreCountedAsTheParserMakesThem) {
  auto list = [](int count, const std::function<std::string(int)>& recipient) {
    std::string field;
    for (int i = 0; i < count; ++i) field += (i > 0 ? ", " : "") + recipient(i);
    return field;
  };
  const auto n = [](int i) { return std::to_string(i); };
  const struct {
    const char* name;
    std::string header;
  } cases[] = {
      {"20,000 recipients named \"Surname, Given\"",
       "To: " + list(20000, [&](int i) { return "\"Baker" + n(i) + ", Ann\" <a" + n(i) + "@x.org>"; })},
      {"25,000 recipients named without quotes",
       "To: " + list(25000, [&](int i) { return "Ann Baker" + n(i) + " <a" + n(i) + "@x.org>"; })},
      {"10,000 To and 10,000 Cc",
       "To: " + list(10000, [&](int i) { return "\"T" + n(i) + "\" <t" + n(i) + "@x.org>"; }) + "\r\nCc: " +
           list(10000, [&](int i) { return "\"C" + n(i) + "\" <c" + n(i) + "@x.org>"; })},
      {"9,000 names holding commas, semicolons and colons",
       "To: " + list(9000, [&](int i) {
         return "\"Baker, Ann; Sales: East, " + n(i) + "; Floor: 3\" <a" + n(i) + "@x.org>";
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = "Subject: Many\r\n" + c.header + "\r\n\r\nbody\r\n";
    const MimeCost cost = CostOf(message);
    EXPECT_EQ(cost.addresses, AddressesGMimeMakes(message));
    EXPECT_LT(cost.addressSteps, 8 * static_cast<int64_t>(message.size()));
    EXPECT_EQ(Refusal(message), "");
  }
}

// The parser reads a run of names without domains again from each comma in it, and a group's
// members on its stack: such fields are refused for the time or the stack they would take, at
// once, while a short one is read.
// Names of GroupWise users as an internal message lists them: "user00000, user00001, ...".
std::string UserNames(int count) {
  std::string names;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "user%05d", i);
    names += (i > 0 ? ", " : "") + std::string(name);
  }
  return names;
}

TEST(MimeCost, AddressFieldsThatWouldTakeTheParserLongerThanTheirSizeAllowsAreRefused) {
  const std::string tooLong = "the message has address fields whose names, without the domains that would end them, "
                              "take longer to read than a message of its size may";
  const struct {
    const char* name;
    std::string field;
    std::string refusal;
  } cases[] = {
      {"99,990 names without domains", "To: " + Repeated("a,", 99989) + "a", tooLong},
      {"99,990 names of two words", "To: " + Repeated("a b,", 99990), tooLong},
      {"groups 60,000 deep", "To: " + Repeated("a:", 60000),
       "the message nests the groups of an address field more than 100 levels deep"},
      {"1,000 names without domains", "To: " + Repeated("a,", 999) + "a", ""},
      {"5,000 user names without domains", "To: " + UserNames(5000), ""},
      {"groups 100 deep", "To: " + Repeated("a:", 100), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refusal("Subject: Names\r\n" + c.field + "\r\n\r\nbody\r\n"), c.refusal);
  }
}

// A subject, a name, an address, an attachment's name becomes a short text of the item, which the
// store bounds at 65,536 bytes: in a header such a text takes at most four times that, encoded.
TEST(MimeCost, TextsThatBecomeShortTextsAreBoundedInTheHeader) {
  const std::string beyond(kMaxEncodedShortTextBytes + 1, 'S');
  const std::string within(kMaxShortTextBytes, 'S');
  const auto refusal = [](const char* field) {
    return "the message has a text of 262145 bytes in its \"" + std::string(field) +
           "\" field, more than the 262144 a text of 65536 bytes takes written in a header";
  };
  const std::string parts = "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n";
  const struct {
    const char* name;
    std::string message;
    std::string refusal;
  } cases[] = {
      {"subject", "Subject: " + beyond + "\r\n\r\nbody\r\n", refusal("Subject")},
      {"subject folded", "Subject: " + beyond.substr(100) + "\r\n " + beyond.substr(0, 99) + "\r\n\r\nbody\r\n",
       refusal("Subject")},
      {"recipient's name", "To: \"" + beyond.substr(2) + "\" <a@x.org>\r\n\r\nbody\r\n", refusal("To")},
      {"sender's address", "From: " + beyond.substr(6) + "@x.org\r\n\r\nbody\r\n", refusal("From")},
      {"attachment's name",
       "Subject: Parts\r\n" + parts + "Content-Disposition: attachment; filename=" + beyond.substr(21) +
           "\r\n\r\nx\r\n--b--\r\n",
       refusal("Content-Disposition")},
      {"subject at the store's bound", "Subject: " + within + "\r\n\r\nbody\r\n", ""},
      {"name at the store's bound, encoded",
       "To: =?utf-8?q?" + Repeated("=C3=A9", kMaxShortTextBytes / 2) + "?= <a@x.org>\r\n\r\nbody\r\n", ""},
      {"a long field that makes no short text", "X-Long: " + beyond + "\r\n\r\nbody\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refusal(c.message), c.refusal);
  }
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
