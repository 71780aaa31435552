/*
 * Builds the fixed set of sample messages the .msg tests write and read back, from an empty
 * message to one with attachments nested two messages deep. Small builders make a recipient, a
 * by-value file attachment and a note with class, subject, body, submit time and importance. The
 * larger samples start from a note and add to it. SampleMessages returns them in a fixed order,
 * which tests rely on when they pick one by index. CommonLid and KeywordsName name the named
 * properties the samples share with the tests.
 */
#include "sample_messages.h"

#include "formats/mapi/prop_ids.h"

namespace msg::testing {
namespace {

using mapi::PropValue;
namespace id = mapi::id;

// Every recipient gets SMTP as its address type, and `type` goes into the recipient type as given.
mapi::Recipient MakeRecipient(const std::u16string& name, const std::u16string& address, int32_t type) {
  mapi::Recipient r;
  r.props.Set(id::kDisplayName, PropValue::Unicode(name));
  r.props.Set(id::kEmailAddress, PropValue::Unicode(address));
  r.props.Set(id::kAddrType, PropValue::Unicode(u"SMTP"));
  r.props.Set(id::kRecipientType, PropValue::Int32(type));
  return r;
}

mapi::Attachment FileAttachment(const std::u16string& name, mapi::Bytes data) {
  mapi::Attachment a;
  a.props.Set(id::kAttachMethod, PropValue::Int32(id::kAttachByValue));
  a.props.Set(id::kAttachLongFilename, PropValue::Unicode(name));
  // The size is read before `data` is moved into the binary value on the next line; swapping the
  // two lines would read a moved-from vector.
  a.props.Set(id::kAttachSize, PropValue::Int32(static_cast<int32_t>(data.size())));
  a.props.Set(id::kAttachDataBin, PropValue::Binary(std::move(data)));
  return a;
}

mapi::Message Note(const std::u16string& subject) {
  mapi::Message m;
  m.props.Set(id::kMessageClass, PropValue::Unicode(u"IPM.Note"));
  m.props.Set(id::kSubject, PropValue::Unicode(subject));
  // The é and € both exist in Windows-1252, so ANSI expectations keep them, and the CRLF line ends
  // must come back unchanged.
  m.props.Set(id::kBody, PropValue::Unicode(u"Line one\r\nLine two \u00e9\u20ac"));
  m.props.Set(id::kClientSubmitTime, PropValue::SysTime(133000000000000000LL));
  m.props.Set(id::kImportance, PropValue::Int32(2));
  return m;
}

// Holds one property of each type under consecutive IDs from 0x6601, along with edge values: an
// empty binary, string and multi-value, a negative zero, a very large double and a character
// outside the BMP that UTF-16 stores as a surrogate pair.
mapi::Message EveryType() {
  mapi::Message m = Note(u"Every type");
  auto& p = m.props;
  p.Set(0x6601, PropValue::Int16(-7));
  p.Set(0x6602, PropValue::Float(1.5f));
  p.Set(0x6603, PropValue::Double(-2.25));
  p.Set(0x6604, PropValue::AppTime(45000.5));
  p.Set(0x6605, PropValue::Currency(123456789));
  p.Set(0x6606, PropValue::Int64(-1234567890123LL));
  p.Set(0x6607, PropValue::Boolean(true));
  p.Set(0x6608, PropValue::Boolean(false));
  p.Set(0x6609, PropValue::Error(static_cast<int32_t>(0x8004010F)));
  // Already narrow, so ToAnsi leaves it alone and both formats must keep the byte as written.
  p.Set(0x660A, PropValue::String8("bytes \xE9 in the code page"));
  p.Set(0x660B, PropValue::Clsid(mapi::guids::kPsetidAppointment));
  p.Set(0x660C, PropValue::Binary({}));
  p.Set(0x660D, PropValue::Binary({0, 1, 2, 0xFF}));
  p.Set(0x660E, PropValue::Unicode(u""));
  p.Set(0x660F, PropValue::Unicode(u"outside the BMP \U0001F600"));
  p.Set(0x6610, PropValue::Make(mapi::PropType::MultiInt16, std::vector<int16_t>{1, -2}));
  p.Set(0x6611, PropValue::MultiInt32({3, 4, 5}));
  p.Set(0x6612, PropValue::Make(mapi::PropType::MultiFloat, std::vector<float>{0.5f}));
  p.Set(0x6613, PropValue::Make(mapi::PropType::MultiDouble, std::vector<double>{1e300, -0.0}));
  p.Set(0x6614, PropValue::Make(mapi::PropType::MultiCurrency, std::vector<int64_t>{10000}));
  p.Set(0x6615, PropValue::Make(mapi::PropType::MultiSysTime, std::vector<int64_t>{1, 2}));
  // An empty multi-value list, which must round-trip as a present property with no entries.
  p.Set(0x6616, PropValue::Make(mapi::PropType::MultiInt64, std::vector<int64_t>{}));
  p.Set(0x6617, PropValue::Make(mapi::PropType::MultiGuid,
                                std::vector<mapi::Guid>{mapi::guids::kPsMapi, mapi::guids::kPsetidTask}));
  p.Set(0x6618, PropValue::Make(mapi::PropType::MultiString8, std::vector<std::string>{"a", "", "c"}));
  p.Set(0x6619, PropValue::MultiUnicode({u"x", u"", u"\u00fc"}));
  p.Set(0x661A, PropValue::MultiBinary({{}, {9, 8}}));
  p.Set(0x661B, PropValue::Make(mapi::PropType::MultiAppTime, std::vector<double>{1.25}));
  p.Set(0x661C, PropValue::Binary(mapi::Bytes(70000, 0x5A)));  // past the small-stream limit
  return m;
}

// Named properties of both kinds, numeric IDs and string names, under several property sets, plus
// one on a recipient so that recipients' named properties are compared too.
mapi::Message WithNamedProperties() {
  mapi::Message m = Note(u"Named properties");
  m.props.Set(CommonLid(0x8580), PropValue::Int32(42));
  // MultiString8 is already narrow, so this value is the same in the Unicode and the ANSI
  // expectation.
  m.props.Set(KeywordsName(), PropValue::Make(mapi::PropType::MultiString8, std::vector<std::string>{"Red", "Blue"}));
  m.props.Set(mapi::PropName{mapi::guids::kPsMapi, uint32_t{0x1234}}, PropValue::Boolean(true));
  m.props.Set(mapi::PropName{mapi::guids::kPsInternetHeaders, std::u16string(u"x-mailer")},
              PropValue::Unicode(u"Tidemark"));
  m.props.Set(mapi::PropName{mapi::guids::kPsetidAppointment, uint32_t{0x820D}}, PropValue::SysTime(1LL << 56));
  m.recipients.push_back(MakeRecipient(u"Ann", u"ann@example.com", id::kMapiTo));
  m.recipients.back().props.Set(CommonLid(0x8501), PropValue::Int32(1));
  return m;
}

// Three recipients, two file attachments (one of them empty and carrying a content ID) and an
// embedded message that embeds another, so embedding is exercised two levels down.
mapi::Message WithAttachments() {
  mapi::Message m = Note(u"Attachments");
  // Names R0, R1 and R2, with recipient types kMapiTo, kMapiTo + 1 and kMapiTo + 2.
  for (int i = 0; i < 3; ++i)
    m.recipients.push_back(MakeRecipient(u"R" + std::u16string(1, char16_t(u'0' + i)), u"r@example.com",
                                         id::kMapiTo + i));
  m.attachments.push_back(FileAttachment(u"report \u00e9.pdf", mapi::Bytes(5000, 0x41)));
  m.attachments.push_back(FileAttachment(u"empty.txt", {}));
  m.attachments.back().props.Set(id::kAttachContentId, PropValue::Unicode(u"part1@example"));

  mapi::Message inner = Note(u"Forwarded");
  inner.recipients.push_back(MakeRecipient(u"Bob", u"bob@example.com", id::kMapiCc));
  inner.props.Set(CommonLid(0x8580), PropValue::Int32(7));
  mapi::Message innermost = Note(u"Deepest");
  innermost.attachments.push_back(FileAttachment(u"deep.bin", {1, 2, 3}));
  mapi::Attachment deep;
  deep.props.Set(id::kAttachMethod, PropValue::Int32(id::kAttachEmbeddedMsg));
  // make_shared copies innermost here, which is complete already, so later changes to the local
  // would not reach the attachment.
  deep.embedded = std::make_shared<mapi::Message>(innermost);
  inner.attachments.push_back(deep);

  mapi::Attachment forwarded;
  forwarded.props.Set(id::kAttachMethod, PropValue::Int32(id::kAttachEmbeddedMsg));
  forwarded.props.Set(id::kDisplayName, PropValue::Unicode(u"Forwarded"));
  // inner is copied only after `deep` is pushed onto it, so the forwarded message carries the
  // nested attachment.
  forwarded.embedded = std::make_shared<mapi::Message>(inner);
  m.attachments.push_back(forwarded);
  return m;
}

}  // namespace

// A numeric named property in the common property set, with the LID used as given.
mapi::PropName CommonLid(uint32_t lid) { return mapi::PropName{mapi::guids::kPsetidCommon, lid}; }

mapi::PropName KeywordsName() {
  return mapi::PropName{mapi::guids::kPsPublicStrings, std::u16string(u"Keywords")};
}

// Order matters because tests pick samples by index, as FilesOnDisk does with index 4.
std::vector<SampleMessage> SampleMessages() {
  mapi::Message empty;
  return {
      {"empty", empty},
      {"plain note", Note(u"Hello \u00e9t\u00e9")},
      {"every type", EveryType()},
      {"named properties", WithNamedProperties()},
      {"attachments and embedded messages", WithAttachments()},
  };
}

}  // namespace msg::testing
