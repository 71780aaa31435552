// Importing RFC 822 files of the shapes mail programs write.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "formats/mapi/guid.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/mapi/time.h"
#include "formats/mime/eml_file.h"
#include "prop_reads.h"

namespace mime {
namespace {

namespace id = mapi::id;
using mapi::PropValue;

// Test data is found under TIDEMARK_SOURCE_DIR if that is set, and otherwise relative to the
// current directory.
std::string DataPath(const std::string& name) {
  const char* source = std::getenv("TIDEMARK_SOURCE_DIR");
  return std::string(source ? source : ".") + "/formats/mime/tests/data/" + name;
}

using testing::BytesOf;
using testing::Str;

// Returns the first attachment whose long filename matches the name exactly, or null if there is
// none.
const mapi::Attachment* FindAttachment(const mapi::Message& m, const std::string& name) {
  for (const auto& a : m.attachments)
    if (Str(a.props, id::kAttachLongFilename) == name) return &a;
  return nullptr;
}

// Pairs a file under the test data directory with the checks run on the message imported from it.
struct ImportCase {
  const char* file;
  std::function<void(const mapi::Message&)> check;
};

const ImportCase kCases[] = {
    {"html_inline_image.eml",
     [](const mapi::Message& m) {
       EXPECT_EQ(Str(m.props, id::kSubject), "Caf\u00e9 report");
       EXPECT_EQ(Str(m.props, id::kSenderName), "Ann Example");
       EXPECT_EQ(Str(m.props, id::kSenderEmailAddress), "ann@example.com");
       EXPECT_EQ(Str(m.props, id::kSentRepresentingEmailAddress), "ann@example.com");
       // The file's headers carry X-Priority: 1 (checked in the transport headers below), and the
       // import is expected to give importance 2.
       EXPECT_EQ(m.props.GetInt32(id::kImportance), 2);
       EXPECT_EQ(Str(m.props, id::kInternetMessageId), "<abc123@example.com>");
       // The sent time is compared as a SYSTIME value converted from Unix seconds with
       // UnixSecondsToFiletime.
       EXPECT_EQ(*m.props.Get(id::kClientSubmitTime),
                 PropValue::SysTime(*mapi::UnixSecondsToFiletime(1796117400)));
       ASSERT_EQ(m.recipients.size(), 3u);
       // A recipient given only by address takes that address as its display name.
       EXPECT_EQ(Str(m.recipients[1].props, id::kDisplayName), "carol@example.com");
       EXPECT_EQ(Str(m.recipients[2].props, id::kDisplayName), "J\u00fcrgen");
       EXPECT_EQ(m.recipients[2].props.GetInt32(id::kRecipientType), id::kMapiCc);
       // DisplayTo joins only the To recipients with "; "; the Cc recipient Jürgen is left out.
       EXPECT_EQ(Str(m.props, id::kDisplayTo), "Bob; carol@example.com");
       EXPECT_EQ(Str(m.props, id::kBody), "Caf\u00e9 report, see the chart.\n");
       EXPECT_NE(BytesOf(m.props, id::kHtml).find("<p>Caf\u00e9 report</p>"), std::string::npos);
       // 65001 is the Windows code page number for UTF-8.
       EXPECT_EQ(m.props.GetInt32(id::kInternetCodepage), 65001);
       ASSERT_EQ(m.attachments.size(), 1u);
       const auto& image = m.attachments[0].props;
       EXPECT_EQ(Str(image, id::kAttachContentId), "chart@example.com");
       EXPECT_EQ(Str(image, id::kAttachMimeTag), "image/png");
       EXPECT_EQ(Str(image, id::kAttachLongFilename), "chart.png");
       // The inline image, which has a Content-ID and is shown by the HTML body, is expected to be
       // marked hidden.
       EXPECT_TRUE(image.GetBool(id::kAttachmentHidden));
       EXPECT_EQ(BytesOf(image, id::kAttachDataBin), std::string("\x89PNG\r\n\x1a\n", 8));
       EXPECT_NE(Str(m.props, id::kTransportMessageHeaders).find("X-Priority: 1"), std::string::npos);
     }},
    {"forwarded.eml",
     [](const mapi::Message& m) {
       EXPECT_EQ(Str(m.props, id::kBody), "See below.\n");
       ASSERT_EQ(m.attachments.size(), 1u);
       const auto& forwarded = m.attachments[0];
       // The forwarded message becomes an embedded-message attachment whose own body and
       // attachments are imported in turn.
       EXPECT_EQ(forwarded.props.GetInt32(id::kAttachMethod), id::kAttachEmbeddedMsg);
       EXPECT_EQ(Str(forwarded.props, id::kDisplayName), "Minutes");
       ASSERT_TRUE(forwarded.embedded);
       const mapi::Message& inner = *forwarded.embedded;
       EXPECT_EQ(Str(inner.props, id::kSenderEmailAddress), "frank@example.com");
       EXPECT_EQ(Str(inner.props, id::kBody), "The minutes are attached.\n");
       const mapi::Attachment* pdf = FindAttachment(inner, "minutes.pdf");
       ASSERT_TRUE(pdf);
       EXPECT_EQ(BytesOf(pdf->props, id::kAttachDataBin), "%PDF-1.4\n");
       // The extension is expected with its leading dot, taken from the filename.
       EXPECT_EQ(Str(pdf->props, id::kAttachExtension), ".pdf");
     }},
    {"bad_charset.eml",
     [](const mapi::Message& m) {
       // An unknown charset falls back to Windows-1252: every byte stays a character.
       EXPECT_EQ(Str(m.props, id::kBody), "na\u00efve caf\u00e9 \u20acuro\r\n");
     }},
    {"missing_boundary.eml",
     [](const mapi::Message& m) {
       // When the declared boundary never appears, the boundary-like line and the text after it
       // are both expected in the body, so nothing is dropped.
       std::string body = Str(m.props, id::kBody);
       EXPECT_NE(body.find("--lost"), std::string::npos) << body;
       EXPECT_NE(body.find("Still here."), std::string::npos) << body;
     }},
    {"names_and_parts.eml",
     [](const mapi::Message& m) {
       EXPECT_EQ(BytesOf(m.props, id::kHtml), "<p>Invitation and card</p>");
       // The message has only an HTML body, so no plain body property is expected at all, not even
       // an empty one.
       EXPECT_EQ(m.props.Get(id::kBody), nullptr);
       ASSERT_EQ(m.attachments.size(), 4u);
       const mapi::Attachment* sheet = FindAttachment(m, "\u00fcbersicht \u20ac.xlsx");  // RFC 2231
       ASSERT_TRUE(sheet);
       EXPECT_EQ(BytesOf(sheet->props, id::kAttachDataBin), std::string("\0\1\2", 3));
       EXPECT_TRUE(FindAttachment(m, "\u00e9t\u00e9.pdf"));  // RFC 2047 inside the parameter
       // Attachment indexes follow the order of the parts in the file.
       EXPECT_EQ(Str(m.attachments[2].props, id::kAttachMimeTag), "text/calendar");
       EXPECT_EQ(BytesOf(m.attachments[2].props, id::kAttachDataBin), "BEGIN:VCALENDAR\nEND:VCALENDAR");
       EXPECT_EQ(Str(m.attachments[3].props, id::kAttachMimeTag), "text/vcard");
       EXPECT_TRUE(FindAttachment(m, "kim.vcf"));
     }},
};

TEST(EmlImport, RealWorldShapes) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    c.check(ReadEmlFile(DataPath(c.file)));
  }
}

// 400 multiparts, each nested in the one before and each with an opening boundary but no closing
// one. The import is expected to cut the nesting and keep the cut-off subtree as a single
// multipart/mixed attachment whose raw bytes still hold the innermost text.
TEST(EmlImport, EndlessNestingIsCutAndKeptAsOnePart) {
  std::string text = "From: a@example.com\nSubject: deep\nMIME-Version: 1.0\n";
  for (int i = 0; i < 400; ++i)
    text += "Content-Type: multipart/mixed; boundary=\"b" + std::to_string(i) + "\"\n\n--b" + std::to_string(i) + "\n";
  text += "Content-Type: text/plain\n\ninnermost words\n";
  mapi::Message m = ReadEml(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(Str(m.attachments[0].props, id::kAttachMimeTag), "multipart/mixed");
  EXPECT_NE(BytesOf(m.attachments[0].props, id::kAttachDataBin).find("innermost words"), std::string::npos);
}

// Parts counted before the parser makes an object of each: a message of 200,000 tiny parts is
// refused at once, one of the limit's size is read whole.
TEST(EmlImport, MessagesOfMorePartsThanTheLimitAreRefused) {
  auto multipart = [](int parts) {
    std::string text = "Subject: parts\r\nContent-Type: multipart/mixed;\r\n boundary=\"=_b\"\r\n\r\n";
    for (int i = 0; i < parts; ++i) text += "--=_b\r\nContent-Type: application/octet-stream\r\n\r\nx\r\n";
    return text + "--=_b--\r\n";
  };
  const std::string many = multipart(200000);
  EXPECT_THROW(ReadEml(reinterpret_cast<const uint8_t*>(many.data()), many.size()), MimeError);
  // kMaxMimeParts - 1 leaves plus their multipart container come to exactly kMaxMimeParts parts,
  // and this is expected to be read, with one attachment per leaf.
  const std::string within = multipart(static_cast<int>(kMaxMimeParts) - 1);
  EXPECT_EQ(ReadEml(reinterpret_cast<const uint8_t*>(within.data()), within.size()).attachments.size(),
            static_cast<size_t>(kMaxMimeParts - 1));
}

// Each attached message is a message of its own, its parts under their own bound: thousands of
// attached messages of a plain and an HTML body each are read whole, while one message of more
// parts of its own, or all of them together beyond ten messages' worth, is refused.
TEST(EmlImport, AttachedMessagesHaveTheirPartsBoundedEachOnItsOwn) {
  auto attached = [](int messages, int ownParts) {
    std::string inner = "Subject: Inner\r\nContent-Type: multipart/mixed; boundary=\"=_i\"\r\n\r\n";
    // The inner multipart counts as one of the message's own parts, so ownParts - 1 leaves are
    // written: attached(1, 10001) gives 10,000 leaves plus the container.
    for (int i = 0; i < ownParts - 1; ++i) inner += "--=_i\r\n\r\nx\r\n";
    inner += "--=_i--\r\n";
    std::string text = "Subject: Attached\r\nContent-Type: multipart/mixed; boundary=\"=_o\"\r\n\r\n"
                       "--=_o\r\nContent-Type: text/plain\r\n\r\nouter\r\n";
    // Each attached message also adds its own message/rfc822 part to the outer message's count.
    for (int i = 0; i < messages; ++i) text += "--=_o\r\nContent-Type: message/rfc822\r\n\r\n" + inner;
    return text + "--=_o--\r\n";
  };
  auto htmlMessages = [](int messages) {
    // Each attached message adds four parts: its message/rfc822 part, the alternative container,
    // and the plain and HTML bodies. 2,500 × 4 plus the outer multipart and outer text come to
    // 10,002.
    const std::string inner =
        "Subject: Inner\r\nContent-Type: multipart/alternative; boundary=\"=_a\"\r\n\r\n"
        "--=_a\r\nContent-Type: text/plain\r\n\r\ninner\r\n"
        "--=_a\r\nContent-Type: text/html\r\n\r\n<p>inner</p>\r\n--=_a--\r\n";
    std::string text = "Subject: Attached\r\nContent-Type: multipart/mixed; boundary=\"=_o\"\r\n\r\n"
                       "--=_o\r\nContent-Type: text/plain\r\n\r\nouter\r\n";
    for (int i = 0; i < messages; ++i) text += "--=_o\r\nContent-Type: message/rfc822\r\n\r\n" + inner;
    return text + "--=_o--\r\n";
  };
  // For 12 × 9,000: each inner message holds 9,000 parts of its own, which is under the
  // per-message bound, but 12 × 9,001 plus 2 makes 108,014 parts in all.
  const struct {
    const char* name;
    std::string message;
    const char* refusal;  // empty when read
  } cases[] = {
      {"2,500 attached messages of a plain and an HTML body, 10,002 parts", htmlMessages(2500), ""},
      {"one attached message of 10,001 parts of its own", attached(1, 10001), "holds more than 10000 MIME parts"},
      {"12 attached messages of 9,000 parts each", attached(12, 9000),
       "holds with its attached messages more than 100000 MIME parts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string refusal;
    mapi::Message read;
    try {
      read = ReadEml(reinterpret_cast<const uint8_t*>(c.message.data()), c.message.size());
    } catch (const MimeError& e) {
      refusal = e.what();
    }
    // A refused case is checked only for its message text, so only the HTML case goes on to the
    // checks below.
    if (*c.refusal) {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
      continue;
    }
    ASSERT_EQ(refusal, "");
    // The outer text/plain part becomes the body, so the only attachments are the 2,500 attached
    // messages.
    ASSERT_EQ(read.attachments.size(), 2500u);
    for (const mapi::Attachment& attachment : read.attachments) {
      ASSERT_TRUE(attachment.embedded);
      EXPECT_NE(BytesOf(attachment.embedded->props, id::kHtml).find("<p>inner</p>"), std::string::npos);
    }
  }
}

// Keywords fields as other mail programs write them: the commas that separate names are those
// outside quoted strings and encoded words.
TEST(EmlImport, KeywordsOfOtherWritersGiveTheirNamesWhole) {
  // Adjacent quoted strings and encoded words in one item join into a single name: "Plan," and the
  // encoded Grüße give "Plan, Grüße". Empty items and an empty quoted string are dropped. An
  // encoded word that fails to decode is kept as written. Raw bytes that are not valid UTF-8 are
  // read as Windows-1252.
  const struct {
    const char* field;
    std::vector<std::u16string> names;
  } cases[] = {
      {"Red, Blue ,Green", {u"Red", u"Blue", u"Green"}},
      {"\"Plan, Review\", \"Say \\\"hi\\\"\"", {u"Plan, Review", u"Say \"hi\""}},
      {"=?UTF-8?Q?Gr=C3=BC=C3=9Fe=2C_Bob?=, =?utf-8?b?5Lya6K6u?=", {u"Gr\u00FC\u00DFe, Bob", u"\u4F1A\u8BAE"}},
      {"\"Plan,\" =?UTF-8?b?R3LDvMOfZQ==?=", {u"Plan, Gr\u00FC\u00DFe"}},
      {"=?UTF-8?B?R3I=?=\r\n =?UTF-8?B?w7zDn2U=?=, Two words", {u"Gr\u00FC\u00DFe", u"Two words"}},
      {"Gr\xC3\xBC\xC3\x9F" "e, \xE4\xBC\x9A", {u"Gr\u00FC\u00DFe", u"\u4F1A"}},
      {"Caf\xE9, Na\xEFve", {u"Caf\u00E9", u"Na\u00EFve"}},
      {"=?UTF-8?B?not a word?=, , \"\"", {u"=?UTF-8?B?not a word?="}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string eml = std::string("Subject: Keywords\r\nKeywords: ") + c.field + "\r\n\r\nBody\r\n";
    const mapi::Message m = ReadEml(reinterpret_cast<const uint8_t*>(eml.data()), eml.size());
    // The keywords are looked up as the named property "Keywords" in the public-strings property
    // set, stored as a list of Unicode strings.
    const PropValue* names = m.props.Get(mapi::PropName{mapi::guids::kPsPublicStrings, std::u16string(u"Keywords")});
    ASSERT_NE(names, nullptr);
    EXPECT_TRUE(*names == PropValue::MultiUnicode(c.names));
  }
}

// A name longer than a line is folded by its writer (GMime with a tab in place of a space, others
// before a space, within a quoted string or between encoded words); it is read back as it was.
TEST(EmlImport, FoldedDisplayNamesAreReadUnfolded) {
  // The line and folded cases below each spell out this same name, and the import is expected to
  // restore it with a single space at each fold.
  const std::string name = "Recipient with a display name long enough to be folded by the writer W0011";
  const struct {
    const char* shape;
    std::string field;
    std::string name;
  } cases[] = {
      {"a tab in place of a space", "Recipient with a display name long enough to be folded by the\r\n\twriter W0011 <w@example.com>",
       name},
      {"before a space", "Recipient with a display name long enough to be folded by the\r\n writer W0011 <w@example.com>", name},
      {"inside a quoted string", "\"Recipient with a display name long enough to be folded by the\r\n writer W0011\" <w@example.com>",
       name},
      {"between encoded words", "=?utf-8?q?Gr=C3=BC=C3=9Fe_from_a_name?=\r\n =?utf-8?q?_long_enough?= <w@example.com>",
       "Gr\u00fc\u00dfe from a name long enough"},
      {"at its end", "Short name\r\n\t<w@example.com>", "Short name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    // A second recipient follows on its own folded line, so the comma after the folded name must
    // still separate two addresses.
    const std::string eml = "Subject: Folded\r\nTo: " + c.field + ",\r\n Second <s@example.com>\r\n\r\nBody\r\n";
    const mapi::Message m = ReadEml(reinterpret_cast<const uint8_t*>(eml.data()), eml.size());
    ASSERT_EQ(m.recipients.size(), 2u);
    // In the "at its end" case, the fold between the name and the address leaves no whitespace at
    // the end of the name.
    EXPECT_EQ(Str(m.recipients[0].props, id::kDisplayName), c.name);
    EXPECT_EQ(Str(m.recipients[0].props, id::kEmailAddress), "w@example.com");
    EXPECT_EQ(Str(m.props, id::kDisplayTo), c.name + "; Second");
  }
}

TEST(EmlImport, MissingFileIsAnError) {
  // A file that cannot be opened is reported as a MimeError, the same type used for refused
  // messages.
  EXPECT_THROW(ReadEmlFile(DataPath("no-such-file.eml")), MimeError);
}

}  // namespace
}  // namespace mime
