// The exact bytes of the transfer files, against fixtures worked out by hand from the format.
#include <gtest/gtest.h>

#include "model/item/item.h"
#include "model/transfer/item_file_writer.h"
#include "model/transfer/response_file.h"
#include "model/tests/temp_folder.h"

namespace {

// Turns spaced hex into bytes, so the fixtures can be grouped field by field.
QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

const char* const kItemHeaderNormal = "00 000000 02000000 02000000 02000000 02000000 02000000 02000000 02000000 02000000";
const char* const kSevenEmptyStrings = "0000 0000 0000 0000 0000 0000 0000";
const char* const kEmptyAttachmentsAndRecipients = "00 000000 00000000  00000000";
// A property record as constructed: tag 0, type 0, binary file mode, long -1, reserved -1,
// boolean 1, date 0, double -1.0, 64-bit -1, short -1, not kept, three empty strings.
const char* const kEmptyPropertyRecord =
    "000000000000000000000000 00000000 00000000 00800000 ffffffff ffffffff 01 00000000000000"
    " 0000000000000000 000000000000f0bf ffffffffffffffff ffff 00 00 02000000 02000000 02000000"
    " 0000 0000 0000";

// Writes the item, in error form when error is not empty, to a fresh temp folder and reads the
// bytes back. A failed write returns a short text that matches no fixture, so the hex comparison
// shows the failure.
QByteArray Written(CQvGWItem& item, const QString& error = QString()) {
  TempFolder temp;
  QString path = temp.path() + u"/item.dat"_qs;
  if (WriteItemFile(&item, path, error) != path) return "write failed";
  return ReadBytes(path);
}

TEST(ItemFileBytes, EmptyItemTakes74Bytes) {
  CQvGWItem item;
  item.ResetContent();
  QByteArray expected = Hex(kItemHeaderNormal) + Hex(kSevenEmptyStrings) + Hex("00000000 00000000 00 00 0000") +
                        Hex(kEmptyAttachmentsAndRecipients);
  // The asserted size checks the fixture itself before it is used, so a fixture edited to the
  // wrong length fails here first.
  ASSERT_EQ(expected.size(), 74);
  EXPECT_EQ(Written(item).toHex(), expected.toHex());

  CQvGWItem withoutHolders;  // written as empty all the same
  // An item that never had ResetContent has no holders, yet it is written with the same empty
  // counts.
  EXPECT_EQ(Written(withoutHolders).toHex(), expected.toHex());
}

TEST(ItemFileBytes, EmptyPropertyRecordTakes86Bytes) {
  CQvGWItem item;
  item.ResetContent();
  item.propertySet->AppendProperty(std::make_unique<CQvGWPropertyData>());
  ASSERT_EQ(Hex(kEmptyPropertyRecord).size(), 86);
  QByteArray expected = Hex(kItemHeaderNormal) + Hex(kSevenEmptyStrings) + Hex("01000000 00000000 00 00 0000") +
                        Hex(kEmptyPropertyRecord) + Hex(kEmptyAttachmentsAndRecipients);
  EXPECT_EQ(Written(item).toHex(), expected.toHex());
}

TEST(ItemFileBytes, EmptyNamedRecordTakes102Bytes) {
  CQvGWItem item;
  item.ResetContent();
  // emplace() creates the named list before the record is pushed into it.
  item.propertySet->namedList.emplace();
  item.propertySet->namedList->push_back(std::make_unique<CQvGWNamedPropertyData>());
  QByteArray named = Hex("00000000 02000000 02000000") + Hex(kEmptyPropertyRecord) + Hex("0000 0000");
  ASSERT_EQ(named.size(), 102);
  QByteArray expected = Hex(kItemHeaderNormal) + Hex(kSevenEmptyStrings) + Hex("00000000 01000000 00 00 0000") +
                        named + Hex(kEmptyAttachmentsAndRecipients);
  EXPECT_EQ(Written(item).toHex(), expected.toHex());
}

TEST(ItemFileBytes, OneCharacterErrorTakes40Bytes) {
  CQvGWItem item;
  item.ResetContent();
  // This property is stored but must not appear, because error form writes only the header and the
  // error text into the 40 bytes.
  item.propertySet->AddProperty(0x0037, mapi::PropType::Unicode, u"not written"_qs, QString());
  QByteArray expected =
      Hex("00 000000 02000000 02000000 02000000 02000000 02000000 02000000 04000000 02000000 4100 0000");
  ASSERT_EQ(expected.size(), 40);
  EXPECT_EQ(Written(item, u"A"_qs).toHex(), expected.toHex());
}

TEST(ItemFileBytes, ValuesLandAtTheirOffsets) {
  CQvGWItem item;
  item.ResetContent();
  // Every field below gets a distinct, non-default value, so each one shows up at its own offset,
  // and a swapped or skipped field changes the hex.
  item.itemFlag = 7;
  item.senderName = u"\u00c5s"_qs;
  auto record = std::make_unique<CQvGWPropertyData>();
  record->tag = 0x1234;
  record->SetPropType(mapi::PropType::Binary);
  record->fileMode = 50;
  record->longValue = 0x01020304;
  record->boolValue = 0;
  record->dateValue = 1.5;
  record->doubleValue = 2.0;
  record->int64Value = 0x0102030405060708;
  record->shortValue = 0x0a0b;
  record->keepFile = 1;
  record->textValue = u"T"_qs;
  item.propertySet->AppendProperty(std::move(record));
  item.propertySet->setFlag = 1;
  auto attachment = std::make_unique<CQvGWAttachment>();
  // 5000000000 is larger than 32 bits can hold, so the size must be written with 64 bits.
  attachment->size = 5000000000;
  attachment->attachmentType = 2;
  attachment->contactPhoto = 1;
  attachment->name = u"n"_qs;
  item.attachments->Add(std::move(attachment));
  item.attachments->holderFlag = 9;
  auto recipient = std::make_unique<CQvGWRecipient>();
  recipient->Set(u"N"_qs, u"SMTP"_qs, u"e"_qs, kRecipientCc);
  item.recipients->Add(std::move(recipient));

  QByteArray expected =
      Hex("07 000000 02000000 06000000 02000000 02000000 02000000 02000000 02000000 02000000") +
      Hex("0000 c5007300 0000 0000 0000 0000 0000 0000") +
      Hex("01000000 00000000 01 00 0000") +
      Hex("000000000000000000000000 34120000 02010000 32000000 04030201 ffffffff 00 00000000000000"
          " 000000000000f83f 0000000000000040 0807060504030201 0b0a 01 00 02000000 02000000 04000000"
          " 0000 0000 54000000") +
      Hex("01 000000 01000000") +
      Hex("00f2052a 00 000000 02000000 01 01 0000 02000000 04000000 02000000 02000000 0000 6e000000 0000 0000") +
      Hex("00000000 00000000 00 00 0000") +
      Hex("01000000 04000000 0a000000 04000000 02000000 4e000000 53004d0054005000 0000 65000000");
  EXPECT_EQ(Written(item).toHex(), expected.toHex());
}

TEST(ResponseFileBytes, SavedPathOrErrorText) {
  TempFolder temp;
  QString path = temp.path() + u"/response.dat"_qs;
  // Each call rewrites the same path. With an error text given, it takes the place of the saved
  // path, as the third call's bytes show.
  WriteResponseFile(path, QString(), QString());
  EXPECT_EQ(ReadBytes(path).toHex(), Hex("00 000000 02000000 0000").toHex());
  WriteResponseFile(path, QString(), u"/s"_qs);
  EXPECT_EQ(ReadBytes(path).toHex(), Hex("00 000000 06000000 2f007300 0000").toHex());
  WriteResponseFile(path, u"E"_qs, u"/s"_qs);
  EXPECT_EQ(ReadBytes(path).toHex(), Hex("01 000000 04000000 4500 0000").toHex());
  WriteResponseFile(QString(), u"E"_qs, QString());  // nowhere to write: nothing happens
}

}  // namespace
