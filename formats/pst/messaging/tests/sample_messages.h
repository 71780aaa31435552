// One item of each class the exports write, and a comparison that allows for what the store
// adds (counts, flags, row IDs) and, in ANSI files, for strings kept in Windows-1252.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/crc32.h"
#include "formats/mapi/message.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/pst/ndb/types.h"

namespace pst::messaging {

// Test data whose bytes follow seed + 7i + (i >> 8), kept to 8 bits. Because 7 is odd, each run of
// 256 bytes takes every value once, and i >> 8 shifts each run. Seed 3 gives 3, 10, 17 and so on,
// with the byte at i = 256 being 4.
inline mapi::Bytes Pattern(size_t size, uint8_t seed) {
  mapi::Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return out;
}

// Compressed RTF (LZFu) made of literals only, ended by the reference to the write position
// that marks the end of the stream.
inline mapi::Bytes CompressedRtf(const std::string& rtf) {
  // Length of the text LZFu preloads into its dictionary, so the first free write position is 207.
  constexpr size_t kPrebufSize = 207;
  mapi::Bytes body;
  size_t i = 0;
  while (true) {
    // Each control byte heads up to eight items; a full run of eight literals gets control 0 and
    // the loop goes on.
    const size_t literals = std::min<size_t>(8, rtf.size() - i);
    // The first run with fewer than eight literals is the last, so an RTF whose length is a
    // multiple of eight ends with a run of none.
    const bool last = literals < 8;
    // The bit just past the literals marks the closing reference: six literals give 1 << 6 = 0x40,
    // and none give 0x01.
    body.push_back(last ? static_cast<uint8_t>(1u << literals) : 0);
    body.insert(body.end(), rtf.begin() + static_cast<long>(i), rtf.begin() + static_cast<long>(i + literals));
    i += literals;
    if (last) {
      // The reference points at the write position after all text, its low four bits zero, stored
      // big-endian. The first sample's 30-character RTF makes three full runs and one of six,
      // ending at (207 + 30) % 4096 = 237, stored as 0x0ED0, in a 36-byte body.
      const uint16_t reference = static_cast<uint16_t>(((kPrebufSize + rtf.size()) % 4096) << 4);
      body.push_back(static_cast<uint8_t>(reference >> 8));
      body.push_back(static_cast<uint8_t>(reference));
      break;
    }
  }
  // The 16-byte header is four little-endian 32-bit fields: the body size plus 12, the RTF size, a
  // fixed type value and the body's CRC. A 36-byte body gives 48 as the first field.
  mapi::Bytes out(16, 0);
  const uint32_t fields[4] = {static_cast<uint32_t>(body.size() + 12), static_cast<uint32_t>(rtf.size()), 0x75465A4C,
                              common::RawCrc32(body.data(), body.size())};
  for (int f = 0; f < 4; ++f) {
    for (int k = 0; k < 4; ++k) out[4 * f + k] = static_cast<uint8_t>(fields[f] >> (8 * k));
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// An SMTP recipient; type is a recipient type such as kMapiTo or kMapiCc.
inline mapi::Recipient MakeRecipient(const std::u16string& name, const std::u16string& address, int32_t type) {
  mapi::Recipient r;
  r.props.Set(mapi::id::kDisplayName, mapi::PropValue::Unicode(name));
  r.props.Set(mapi::id::kEmailAddress, mapi::PropValue::Unicode(address));
  r.props.Set(mapi::id::kAddrType, mapi::PropValue::Unicode(u"SMTP"));
  r.props.Set(mapi::id::kRecipientType, mapi::PropValue::Int32(type));
  return r;
}

inline mapi::Attachment MakeFile(const std::u16string& name, mapi::Bytes data) {
  mapi::Attachment a;
  a.props.Set(mapi::id::kAttachLongFilename, mapi::PropValue::Unicode(name));
  // The short filename is the long one's first eight UTF-16 units, so "report.pdf" gives
  // "report.p".
  a.props.Set(mapi::id::kAttachFilename, mapi::PropValue::Unicode(name.substr(0, 8)));
  // Attached by value, with the bytes in kAttachDataBin.
  a.props.Set(mapi::id::kAttachMethod, mapi::PropValue::Int32(mapi::id::kAttachByValue));
  a.props.Set(mapi::id::kAttachDataBin, mapi::PropValue::Binary(std::move(data)));
  return a;
}

// Every sample starts from these five properties. Its body is "Body of " plus the subject, which
// the size test relies on when it lengthens a body.
inline mapi::Message MakeItem(const std::u16string& messageClass, const std::u16string& subject) {
  mapi::Message m;
  m.props.Set(mapi::id::kMessageClass, mapi::PropValue::Unicode(messageClass));
  m.props.Set(mapi::id::kSubject, mapi::PropValue::Unicode(subject));
  m.props.Set(mapi::id::kBody, mapi::PropValue::Unicode(u"Body of " + subject));
  // Flags 1, which ExpectBagContains skips because the store adds to them.
  m.props.Set(mapi::id::kMessageFlags, mapi::PropValue::Int32(1));
  m.props.Set(mapi::id::kMessageDeliveryTime, mapi::PropValue::SysTime(132500000000000000));
  return m;
}

// Seven items in a fixed order that tests index into: mail, appointment, task, contact, sticky
// note, post and document.
inline std::vector<mapi::Message> SampleMessages() {
  std::vector<mapi::Message> out;
  mapi::Message mail = MakeItem(u"IPM.Note", u"Quarterly figures");
  mail.props.Set(mapi::id::kHtml, mapi::PropValue::Binary({'<', 'p', '>', 'H', 'i', '<', '/', 'p', '>'}));
  // Replaces MakeItem's body with more than 9000 characters.
  mail.props.Set(mapi::id::kBody, mapi::PropValue::Unicode(std::u16string(9000, u'b') + u" long body"));
  mail.props.Set(mapi::id::kRtfCompressed, mapi::PropValue::Binary(CompressedRtf("{\\rtf1\\ansi Quarterly figures}")));
  mail.props.Set(mapi::id::kSenderName, mapi::PropValue::Unicode(u"Ann Sender"));
  mail.props.Set(mapi::id::kDisplayTo, mapi::PropValue::Unicode(u"Bob; Carol"));
  // A property named by string; the other named properties of the samples use numeric names in
  // their property sets.
  mail.props.Set(mapi::PropName{mapi::guids::kPsInternetHeaders, std::u16string(u"x-mailer")},
                 mapi::PropValue::Unicode(u"Tidemark"));
  mail.recipients.push_back(MakeRecipient(u"Bob", u"bob@example.com", mapi::id::kMapiTo));
  mail.recipients.push_back(MakeRecipient(u"Carol", u"carol@example.com", mapi::id::kMapiCc));
  // Three attachments: a 70000-byte file, an empty file, and a message that embeds another, so
  // attachments nest two levels deep.
  mail.attachments.push_back(MakeFile(u"report.pdf", Pattern(70000, 3)));
  mail.attachments.push_back(MakeFile(u"empty.txt", {}));
  auto inner = std::make_shared<mapi::Message>(MakeItem(u"IPM.Note", u"Forwarded"));
  inner->recipients.push_back(MakeRecipient(u"Dave", u"dave@example.com", mapi::id::kMapiTo));
  auto innermost = std::make_shared<mapi::Message>(MakeItem(u"IPM.Note", u"Deep inside"));
  // The innermost message carries a 9000-byte file of its own.
  innermost->attachments.push_back(MakeFile(u"deep.bin", Pattern(9000, 5)));
  mapi::Attachment nested;
  nested.props.Set(mapi::id::kDisplayName, mapi::PropValue::Unicode(u"Deep inside"));
  nested.props.Set(mapi::id::kAttachMethod, mapi::PropValue::Int32(mapi::id::kAttachEmbeddedMsg));
  nested.embedded = innermost;
  inner->attachments.push_back(nested);
  mapi::Attachment embedded;
  embedded.props.Set(mapi::id::kDisplayName, mapi::PropValue::Unicode(u"Forwarded"));
  embedded.props.Set(mapi::id::kAttachMethod, mapi::PropValue::Int32(mapi::id::kAttachEmbeddedMsg));
  embedded.embedded = inner;
  mail.attachments.push_back(embedded);
  out.push_back(mail);

  mapi::Message appointment = MakeItem(u"IPM.Appointment", u"Planning meeting");
  appointment.props.Set(mapi::PropName{mapi::guids::kPsetidAppointment, uint32_t{0x820D}},
                        mapi::PropValue::SysTime(132600000000000000));
  appointment.props.Set(mapi::PropName{mapi::guids::kPsetidAppointment, uint32_t{0x8208}},
                        mapi::PropValue::Unicode(u"Room 4"));
  appointment.props.Set(mapi::PropName{mapi::guids::kPsPublicStrings, std::u16string(u"Keywords")},
                        mapi::PropValue::MultiUnicode({u"work", u"plan"}));
  out.push_back(appointment);

  mapi::Message task = MakeItem(u"IPM.Task", u"File the report");
  task.props.Set(mapi::PropName{mapi::guids::kPsetidTask, uint32_t{0x8102}}, mapi::PropValue::Double(0.5));
  task.props.Set(mapi::PropName{mapi::guids::kPsetidTask, uint32_t{0x811C}}, mapi::PropValue::Boolean(false));
  out.push_back(task);

  mapi::Message contact = MakeItem(u"IPM.Contact", u"Erin Example");
  contact.props.Set(mapi::id::kDisplayName, mapi::PropValue::Unicode(u"Erin Example"));
  contact.props.Set(mapi::PropName{mapi::guids::kPsetidAddress, uint32_t{0x8083}},
                    mapi::PropValue::Unicode(u"erin@example.com"));
  mapi::Attachment photo = MakeFile(u"ContactPicture.jpg", Pattern(5000, 9));
  photo.props.Set(mapi::id::kAttachmentContactPhoto, mapi::PropValue::Boolean(true));
  contact.attachments.push_back(photo);
  out.push_back(contact);

  out.push_back(MakeItem(u"IPM.StickyNote", u"Remember the milk"));
  out.push_back(MakeItem(u"IPM.Post", u"Notice to all"));
  mapi::Message document = MakeItem(u"IPM.Document", u"plan.docx");
  document.attachments.push_back(MakeFile(u"plan.docx", Pattern(20000, 11)));
  out.push_back(document);
  return out;
}

// A value as a string file of the format would keep it.
inline mapi::PropValue AsStored(const mapi::PropValue& v, ndb::FileFormat format) {
  // Only an ANSI file changes values. Unicode strings become Windows-1252 bytes, Unicode lists
  // become lists of 8-bit strings, and everything else compares as written.
  if (format == ndb::FileFormat::Ansi && v.type() == mapi::PropType::Unicode) {
    return mapi::PropValue::String8(mapi::Utf16ToCp1252(*v.As<std::u16string>()));
  }
  if (format == ndb::FileFormat::Ansi && v.type() == mapi::PropType::MultiUnicode) {
    std::vector<std::string> out;
    for (const auto& s : *v.As<std::vector<std::u16string>>()) out.push_back(mapi::Utf16ToCp1252(s));
    return mapi::PropValue::Make(mapi::PropType::MultiString8, out);
  }
  return v;
}

inline void ExpectBagContains(const mapi::PropertyBag& expected, const mapi::PropertyBag& actual, ndb::FileFormat format,
                              const std::string& where) {
  // Only the expected properties are looked for, so whatever the store adds to actual, such as
  // sizes and counts, passes.
  for (const auto& [id, value] : expected.tagged()) {
    if (id == mapi::id::kMessageFlags) continue;  // the store adds "has attachments"
    const mapi::PropValue* got = actual.Get(id);
    // An ASSERT in a void helper ends only this helper call, not the whole test.
    ASSERT_TRUE(got) << where << " lost property " << std::hex << id;
    EXPECT_EQ(*got, AsStored(value, format)) << where << " property " << std::hex << id;
  }
  // Named properties are looked up by name, so differing IDs between files do not matter.
  for (const auto& [name, value] : expected.named()) {
    const mapi::PropValue* got = actual.Get(name);
    ASSERT_TRUE(got) << where << " lost a named property";
    EXPECT_EQ(*got, AsStored(value, format)) << where;
  }
}

// Recipients and attachments are compared by position, so their order must survive. Embedded
// messages are compared recursively, with the where label growing at each level.
inline void ExpectSameMessage(const mapi::Message& expected, const mapi::Message& actual, ndb::FileFormat format,
                              const std::string& where = "message") {
  ExpectBagContains(expected.props, actual.props, format, where);
  ASSERT_EQ(actual.recipients.size(), expected.recipients.size()) << where;
  for (size_t i = 0; i < expected.recipients.size(); ++i) {
    ExpectBagContains(expected.recipients[i].props, actual.recipients[i].props, format, where + " recipient");
  }
  ASSERT_EQ(actual.attachments.size(), expected.attachments.size()) << where;
  for (size_t i = 0; i < expected.attachments.size(); ++i) {
    ExpectBagContains(expected.attachments[i].props, actual.attachments[i].props, format, where + " attachment");
    // Either both attachments hold an embedded message or neither does.
    ASSERT_EQ(static_cast<bool>(actual.attachments[i].embedded), static_cast<bool>(expected.attachments[i].embedded));
    if (expected.attachments[i].embedded) {
      ExpectSameMessage(*expected.attachments[i].embedded, *actual.attachments[i].embedded, format, where + " embedded");
    }
  }
}

}  // namespace pst::messaging
