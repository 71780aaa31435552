// Messages written as RFC 822 files and read back; the files also checked with Python's
// own e-mail parser.
#include <gtest/gtest.h>

#include <sstream>

#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/mime/eml_file.h"
#include "prop_reads.h"
#include "python_reads.h"
#include "formats/rtf/compressed_rtf.h"

namespace mime {
namespace {

namespace id = mapi::id;
using mapi::PropValue;

using testing::BytesOf;
using testing::PythonReads;
using testing::Str;

// Everything an RFC 822 file carries of a message, one line each.
std::string Digest(const mapi::Message& m, const std::string& indent = "") {
  // Prints each property through Str or BytesOf, so a reread message matches the original exactly
  // when every printed line agrees, including lines for properties absent on both sides.
  std::ostringstream out;
  const auto& p = m.props;
  // Importance reads as 1 when absent, so an unset importance and an importance of 1 digest alike.
  out << indent << "subject " << Str(p, id::kSubject) << "\n"
      << indent << "from " << Str(p, id::kSentRepresentingName) << " <" << Str(p, id::kSentRepresentingEmailAddress)
      << ">\n"
      << indent << "sender " << Str(p, id::kSenderName) << " <" << Str(p, id::kSenderEmailAddress) << ">\n"
      << indent << "body " << Str(p, id::kBody) << "\n"
      << indent << "html " << BytesOf(p, id::kHtml) << "\n"
      << indent << "importance " << p.GetInt32(id::kImportance, 1) << "\n"
      << indent << "message-id " << Str(p, id::kInternetMessageId) << "\n";
  // The date and RTF lines appear only when the property exists, so a reader that adds either
  // property where the original had none makes the digests differ.
  if (const PropValue* time = p.Get(id::kClientSubmitTime)) out << indent << "date " << *time->As<int64_t>() << "\n";
  if (const PropValue* rtfValue = p.Get(id::kRtfCompressed)) {
    // RTF is compared after decompression, so the reread bytes may be compressed differently as
    // long as the RTF text is the same.
    auto rtf = rtf::DecompressRtf(*rtfValue->As<mapi::Bytes>()).rtf;
    out << indent << "rtf " << std::string(rtf.begin(), rtf.end()) << "\n";
  }
  // Recipients are printed in list order with their type, so order and kind are checked along with
  // names and addresses.
  for (const auto& r : m.recipients)
    out << indent << "recipient " << r.props.GetInt32(id::kRecipientType) << " " << Str(r.props, id::kDisplayName)
        << " <" << Str(r.props, id::kEmailAddress) << ">\n";
  for (const auto& a : m.attachments) {
    if (a.embedded) {
      // An embedded message is digested again with two more spaces of indent, and the attachment
      // line is skipped for it.
      out << indent << "embedded\n" << Digest(*a.embedded, indent + "  ");
      continue;
    }
    out << indent << "attachment " << Str(a.props, id::kAttachLongFilename) << " type "
        << Str(a.props, id::kAttachMimeTag) << " cid " << Str(a.props, id::kAttachContentId) << " data "
        << BytesOf(a.props, id::kAttachDataBin) << "\n";
  }
  return out.str();
}

// Sets exactly the three recipient properties that Digest prints.
mapi::Recipient Person(const std::u16string& name, const std::u16string& address, int32_t type) {
  mapi::Recipient r;
  r.props.Set(id::kDisplayName, PropValue::Unicode(name));
  r.props.Set(id::kEmailAddress, PropValue::Unicode(address));
  r.props.Set(id::kRecipientType, PropValue::Int32(type));
  return r;
}

// The content id is set only when it is given, so otherwise the property is absent rather than
// empty; data keeps any NUL bytes because std::string carries its length.
mapi::Attachment File(const std::u16string& name, const std::u16string& type, std::string data,
                      const std::u16string& contentId = u"") {
  mapi::Attachment a;
  a.props.Set(id::kAttachMethod, PropValue::Int32(id::kAttachByValue));
  a.props.Set(id::kAttachLongFilename, PropValue::Unicode(name));
  a.props.Set(id::kAttachMimeTag, PropValue::Unicode(type));
  if (!contentId.empty()) a.props.Set(id::kAttachContentId, PropValue::Unicode(contentId));
  a.props.Set(id::kAttachDataBin, PropValue::Binary(mapi::Bytes(data.begin(), data.end())));
  return a;
}

// Every test message starts here, with one sender, a fixed submit time and one recipient of each
// kind; the To name is non-ASCII, so the header must be encoded.
mapi::Message Note(const std::u16string& subject) {
  mapi::Message m;
  m.props.Set(id::kSubject, PropValue::Unicode(subject));
  m.props.Set(id::kSenderName, PropValue::Unicode(u"Ann Example"));
  m.props.Set(id::kSenderEmailAddress, PropValue::Unicode(u"ann@example.com"));
  m.props.Set(id::kSentRepresentingName, PropValue::Unicode(u"Ann Example"));
  m.props.Set(id::kSentRepresentingEmailAddress, PropValue::Unicode(u"ann@example.com"));
  // The value divides by 10,000,000, so it is a whole second and survives a Date header, which
  // holds no fractions.
  m.props.Set(id::kClientSubmitTime, PropValue::SysTime(134000000000000000LL));
  m.recipients.push_back(Person(u"Bob B\u00e4r", u"bob@example.com", id::kMapiTo));
  m.recipients.push_back(Person(u"Cy", u"cy@example.com", id::kMapiCc));
  m.recipients.push_back(Person(u"Di", u"di@example.com", id::kMapiBcc));
  return m;
}

mapi::Bytes Utf8Bytes(const std::string& text) { return mapi::Bytes(text.begin(), text.end()); }

std::vector<std::pair<std::string, mapi::Message>> Messages() {
  std::vector<std::pair<std::string, mapi::Message>> out;

  // The non-ASCII subject and a body line far past 76 characters make the writer encode both;
  // importance 0 checks a value other than the default.
  mapi::Message plain = Note(u"Plain \u00e9t\u00e9 \u65e5\u672c");
  plain.props.Set(id::kBody, PropValue::Unicode(u"First line\r\nSecond line with \u20ac and a very long line "
                                                u"that goes on and on well past the seventy-six characters "
                                                u"quoted-printable allows\r\n"));
  plain.props.Set(id::kImportance, PropValue::Int32(0));
  plain.props.Set(id::kInternetMessageId, PropValue::Unicode(u"<id-1@example.com>"));
  out.emplace_back("plain text", plain);

  mapi::Message html = Note(u"HTML with a picture");
  html.props.Set(id::kBody, PropValue::Unicode(u"Picture below\r\n"));
  // The HTML is given as UTF-8 bytes with code page 65001, and its cid:pic1 matches the first
  // attachment's content id.
  html.props.Set(id::kHtml, PropValue::Binary(Utf8Bytes("<p>Picture \xc3\xa9</p><img src=\"cid:pic1\">")));
  html.props.Set(id::kInternetCodepage, PropValue::Int32(65001));
  html.attachments.push_back(File(u"pic.png", u"image/png", std::string("\x89PNG\0\1", 6), u"pic1"));
  // The non-ASCII file name must come back through an encoded name parameter, and the calendar
  // file must come back as an attachment with its bytes intact.
  html.attachments.push_back(File(u"\u00fcbersicht \u20ac.xlsx", u"application/octet-stream", "sheet"));
  html.attachments.push_back(File(u"invite.ics", u"text/calendar", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
  out.emplace_back("html, inline picture and attachments", html);

  mapi::Message forwarded = Note(u"Fwd: nested");
  forwarded.props.Set(id::kBody, PropValue::Unicode(u"See attached\r\n"));
  mapi::Message inner = Note(u"nested");
  inner.props.Set(id::kBody, PropValue::Unicode(u"inner text\r\n"));
  // 3000 bytes of 0xff give binary data long enough to span many encoded lines, inside a nested
  // message.
  inner.attachments.push_back(File(u"data.bin", u"application/octet-stream", std::string(3000, '\xff')));
  mapi::Attachment embedded;
  embedded.props.Set(id::kAttachMethod, PropValue::Int32(id::kAttachEmbeddedMsg));
  // The embedded attachment carries only its method, since Digest prints the nested message
  // instead of any name or data.
  embedded.embedded = std::make_shared<mapi::Message>(inner);
  forwarded.attachments.push_back(embedded);
  out.emplace_back("forwarded message", forwarded);

  mapi::Message rtfOnly = Note(u"RTF only");
  // A message with no plain or HTML body, so the RTF alone must be written and read back.
  rtfOnly.props.Set(id::kRtfCompressed, PropValue::Binary(rtf::CompressRtf("{\\rtf1\\ansi Hello}\r\n")));
  out.emplace_back("rtf body only", rtfOnly);

  // A message with no properties at all, which must still be written and read back to the same
  // empty digest.
  mapi::Message empty;
  out.emplace_back("empty", empty);
  return out;
}

TEST(EmlRoundTrip, MessagesComeBackWithEverythingMimeCarries) {
  for (const auto& [name, message] : Messages()) {
    SCOPED_TRACE(name);
    // The written file must use CRLF line ends somewhere, and on a mismatch the whole file is
    // printed with the failure.
    Bytes file = WriteEml(message);
    std::string text(file.begin(), file.end());
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    EXPECT_EQ(Digest(ReadEml(file.data(), file.size())), Digest(message)) << text;
  }
}

TEST(EmlRoundTrip, AttachmentWithoutMimeTagGetsTheTypeOfItsName) {
  mapi::Message m = Note(u"Photo");
  // File always sets a MIME tag, so it is removed here to make the writer derive the type from the
  // name.
  m.attachments.push_back(File(u"photo.jpg", u"", "\xff\xd8"));
  m.attachments.back().props.Remove(id::kAttachMimeTag);
  m.attachments.push_back(File(u"no-extension", u"", "x"));
  m.attachments.back().props.Remove(id::kAttachMimeTag);
  Bytes file = WriteEml(m);
  mapi::Message read = ReadEml(file.data(), file.size());
  ASSERT_EQ(read.attachments.size(), 2u);
  EXPECT_EQ(Str(read.attachments[0].props, id::kAttachMimeTag), "image/jpeg");
  // With no extension to go by, the type falls back to application/octet-stream.
  EXPECT_EQ(Str(read.attachments[1].props, id::kAttachMimeTag), "application/octet-stream");
}

// Zero bytes are an error rather than an empty message.
TEST(EmlRoundTrip, EmptyDataIsNoMessage) { EXPECT_THROW(ReadEml(nullptr, 0), MimeError); }

TEST(EmlRoundTrip, PythonEmailParserReadsOurFiles) {
  const std::string script =
      "import email, email.policy, sys\n"
      "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
      "print('subject', m['subject'])\n"
      "print('to', m['to'])\n"
      "for p in m.walk():\n"
      "    print('part', p.get_content_type(), p.get_filename(), p['content-id'],\n"
      "          len(p.get_payload(decode=True) or b''))\n"
      "print('html', m.get_body(('html',)).get_content().strip())\n";
  int status = -1;
  // Index 1 is the HTML message, with its inline picture and two attachments.
  const std::string output = PythonReads(Messages()[1].second, script, status);
  EXPECT_EQ(status, 0) << output;
  // The lengths 6, 5 and 32 are the byte counts given to File; the nesting shows the picture
  // related to the HTML, inside alternative, inside mixed.
  const char* expected[] = {
      "subject HTML with a picture\n",
      "to Bob B\u00e4r <bob@example.com>\n",
      "part multipart/mixed None None 0\n",
      "part multipart/alternative None None 0\n",
      "part multipart/related None None 0\n",
      "part image/png pic.png <pic1> 6\n",
      "part application/octet-stream \u00fcbersicht \u20ac.xlsx None 5\n",
      "part text/calendar invite.ics None 32\n",
      "html <p>Picture \u00e9</p><img src=\"cid:pic1\">\n",
  };
  // Each line is searched for on its own, so other parts, such as the text bodies, may appear
  // between them in any order.
  for (const char* line : expected) EXPECT_NE(output.find(line), std::string::npos) << line << output;
}

// Each list is gathered apart and handed to the message at once: every recipient still lands in
// its own header in its order, with names that need encoding or quoting whole.
TEST(EmlRoundTrip, ThousandsOfRecipientsKeepTheirHeadersAndOrder) {
  // The three recipients from Note are dropped so that only the generated ones are expected.
  mapi::Message message = Note(u"Everyone");
  message.recipients.clear();
  std::string expected;
  const char* headers[] = {"to", "cc", "bcc"};
  const int32_t kinds[] = {id::kMapiTo, id::kMapiCc, id::kMapiBcc};
  std::vector<std::string> lists(3);
  for (int i = 0; i < 3000; ++i) {
    // Gives a zero-padded four-digit number: for i = 7, "10007" becomes "0007".
    const std::string n = std::to_string(10000 + i).substr(1);
    // Odd entries hold a comma and a non-ASCII letter, so the name must be both quoted and
    // encoded.
    const std::string name = i % 2 ? "Zo\xc3\xab " + n + ", Sales" : "Person " + n;
    const std::string address = "p" + n + "@example.com";
    // A kind other than Cc or Bcc goes to To, as readers take it.
    const int32_t kind = i % 7 == 6 ? 0 : kinds[i % 3];
    message.recipients.push_back(Person(mapi::Utf8ToUtf16(name), mapi::Utf8ToUtf16(address), kind));
    // Kind 0 is expected under To, and any other kind under the header at i % 3: i = 13 gives kind
    // 0 and To, while i = 14 gives Bcc.
    lists[kind == 0 ? 0 : i % 3] += name + " <" + address + ">\n";
  }
  // A recipient with an empty name and address comes last and is in no expected list, so it must
  // add no address to any header.
  message.recipients.push_back(Person(u"", u"", id::kMapiTo));
  for (int h = 0; h < 3; ++h) expected += std::string(headers[h]) + "\n" + lists[h];
  const std::string script =
      "import email, email.header, email.utils, sys\n"
      "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
      "for h in ('to', 'cc', 'bcc'):\n"
      "    print(h)\n"
      "    for name, address in email.utils.getaddresses(m.get_all(h, [])):\n"
      "        print('%s <%s>' % (str(email.header.make_header(email.header.decode_header(name))), address))\n";
  int status = -1;
  const std::string output = PythonReads(message, script, status);
  EXPECT_EQ(status, 0) << output;
  // Exact equality checks the count and order of every address in every header.
  EXPECT_EQ(output, expected);
}

// A message kept as a file of type message/rfc822 (GroupWise's "MIME.822") goes out in a transfer
// encoding a message body allows, so readers see its headers.
TEST(EmlRoundTrip, MessageFilesKeepTheirHeadersForReaders) {
  struct Case {
    const char* name;
    std::string content;
    const char* encoding;
  };
  // ASCII content expects 7bit and other 8-bit text expects 8bit, while a NUL byte or a
  // 1200-character line expects binary.
  const Case cases[] = {
      {"ascii", "From: <dave@example.org>\r\nSubject: Invitation\r\n\r\nbody\r\n", "7bit"},
      {"8-bit text", "From: <dave@example.org>\r\nSubject: Invitation\r\n\r\nGr\xc3\xbc\xc3\x9f" "e\r\n", "8bit"},
      {"a NUL byte", std::string("From: <dave@example.org>\r\nSubject: Invitation\r\n\r\nnul ") + '\0' + " byte\r\n",
       "binary"},
      {"a line too long", "From: <dave@example.org>\r\nSubject: Invitation\r\n\r\n" + std::string(1200, 'x') + "\r\n",
       "binary"},
  };
  // Subject can only be read through get_payload(0) when the part was parsed as a message, so the
  // header line checks that the content stayed readable.
  const std::string script =
      "import email, sys\n"
      "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
      "for p in m.walk():\n"
      "    if p.get_content_type() == 'message/rfc822':\n"
      "        print(p.get_filename(), p['Content-Transfer-Encoding'], p.get_payload(0)['Subject'])\n";
  for (const Case& c : cases) {
    mapi::Message m = Note(u"Internet mail");
    m.props.Set(id::kBody, PropValue::Unicode(u"See the original\r\n"));
    m.attachments.push_back(File(u"MIME.822", u"message/rfc822", c.content));
    int status = -1;
    const std::string output = PythonReads(m, script, status);
    EXPECT_EQ(status, 0) << c.name << output;
    // The output is compared exactly, so only one message/rfc822 part may be found.
    EXPECT_EQ(output, std::string("MIME.822 ") + c.encoding + " Invitation\n") << c.name;
  }
}

}  // namespace
}  // namespace mime
