/*
 * Tests ReadItemFile against bytes made by WriteItemFile, so the writer and reader are checked as
 * a pair. FillFullItem builds an item with every kind of member. The fixture writes it to a
 * numbered file in a scratch folder, and the tests read it back, compare the bytes again and check
 * single members. They then damage the bytes by cutting them, by overwriting length and count
 * fields and at random. The reader must append to the item it is given, own the files it names,
 * leave the error text alone on success or when it has nothing to read, and set a text for every
 * damaged file.
 */
#include "model/transfer/item_file_reader.h"

#include <gtest/gtest.h>

#include <QtEndian>
#include <random>

#include "model/item/item.h"
#include "model/transfer/item_file_writer.h"
#include "model/tests/temp_folder.h"

namespace {

// GUID text given to the label and percent records; a non-empty GUID is what makes their named
// entries get stored at all.
const QString kTask = u"{00062003-0000-0000-C000-000000000046}"_qs;

// An item with every kind of member, its value files named below a folder that does not exist.
void FillFullItem(CQvGWItem& item) {
  // ResetContent makes the recipient, attachment and property holders that the lines below
  // dereference; a fresh item has none.
  item.ResetContent();
  item.itemFlag = 1;
  item.sentRepresentingName = u"R\u00e9p"_qs;
  item.sentRepresentingEmailAddress = u"rep@example.org"_qs;
  item.sentRepresentingAddressType = u"SMTP"_qs;
  item.senderAddressType = u"EX"_qs;
  item.senderName = u"\u65e5\u672c"_qs + QString::fromUcs4(U"\U0001F600");
  item.senderEmailAddress = u"sender@example.org"_qs;
  item.mimeFilePath = u"/nonexistent-model-test/mime.eml"_qs;
  CQvGWPropertySet& set = *item.propertySet;
  set.AddProperty(0x0037, mapi::PropType::Unicode, u"Subject line"_qs, u"Subject"_qs);
  set.AddLongProperty(0x0017, 2, u"Importance"_qs);
  set.AddDateProperty(0x0039, u"Sent"_qs, 0, QString(), QString(), 45000.25);
  set.AddProperty(0x811F, mapi::PropType::Unicode, u"named"_qs, u"Label"_qs, 0x811F, kTask, QString());
  // A string-named record with lid 0 and the name Keywords, which the round trip reads back as the
  // second named entry.
  set.AddProperty(kStringNamedPropertyId, mapi::PropType::MultiUnicode, u"Red<<TAG_SEP>>Blue"_qs, u"Categories"_qs, 0,
                  u"{00020329-0000-0000-C000-000000000046}"_qs, u"Keywords"_qs);
  set.AddPercentProperty(u"Percent"_qs, 0x8102, kTask, QString(), 0.5);
  // Built by hand and appended, so members no Add call sets (file mode, int64 and short values)
  // also pass through the file.
  auto body = std::make_unique<CQvGWPropertyData>();
  body->tag = 0x1009;
  body->SetPropType(mapi::PropType::Binary);
  body->fileMode = kFileModeText;
  body->valueFilePath = u"/nonexistent-model-test/body.rtf"_qs;
  body->int64Value = -5;
  body->shortValue = 7;
  body->boolValue = 0;
  set.AppendProperty(std::move(body));
  set.setFlag = 1;
  set.extraRecord = std::make_unique<CQvGWPropertyData>();
  set.extraRecord->textValue = u"extra"_qs;

  item.attachments->holderFlag = 1;
  // The first two sizes are above the 32-bit range, and the round trip reads back only their low
  // 32 bits.
  for (int64_t size : {int64_t{5000000000}, int64_t{3000000000}, int64_t{12}}) {
    auto attachment = std::make_unique<CQvGWAttachment>();
    attachment->size = size;
    attachment->savedFilePath = u"/nonexistent-model-test/"_qs + QString::number(size);
    attachment->name = u"file"_qs + QString::number(size) + u".bin"_qs;
    attachment->thirdText = u"third"_qs;
    attachment->fourthText = u"fourth"_qs;
    // Only the last attachment, size 12, is an embedded message with a contact photo, so both
    // values of each member are written.
    attachment->attachmentType = size == 12 ? kAttachmentEmbeddedMessage : kAttachmentFile;
    attachment->contactPhoto = size == 12;
    attachment->propertySet->AddProperty(0x370E, mapi::PropType::Unicode, u"image/png"_qs, u"MIME tag"_qs);
    attachment->propertySet->AddProperty(0x3712, mapi::PropType::Unicode, u"cid1"_qs, u"Content ID"_qs);
    item.attachments->Add(std::move(attachment));
  }
  for (int type : {kRecipientTo, kRecipientCc, kRecipientBcc}) {
    auto recipient = std::make_unique<CQvGWRecipient>();
    recipient->Set(u"Name "_qs + QString::number(type), u"SMTP"_qs, u"r"_qs + QString::number(type) + u"@x.org"_qs,
                   type);
    item.recipients->Add(std::move(recipient));
  }
}

class ItemFileReaderTest : public ::testing::Test {
 protected:
  // Each call writes to a new numbered file and checks that WriteItemFile returns that path; a
  // non-empty error writes the error form instead of the item.
  QString Write(CQvGWItem& item, const QString& error = QString()) {
    QString path = temp_.path() + u"/item"_qs + QString::number(++files_) + u".dat"_qs;
    EXPECT_EQ(WriteItemFile(&item, path, error), path);
    return path;
  }
  QString WriteBytes(const QByteArray& bytes) {
    QString path = temp_.path() + u"/raw"_qs + QString::number(++files_) + u".dat"_qs;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
  }
  QByteArray FullItemBytes() {
    CQvGWItem item;
    FillFullItem(item);
    return ReadBytes(Write(item));
  }

  TempFolder temp_;
  int files_ = 0;
};

TEST_F(ItemFileReaderTest, RoundTripGivesTheSameBytes) {
  QByteArray first = FullItemBytes();
  CQvGWItem read;
  read.ResetContent();
  QString error = u"untouched"_qs;
  ASSERT_TRUE(ReadItemFile(&read, WriteBytes(first), error));
  EXPECT_EQ(error, u"untouched"_qs);
  // Writing what was read must give the first bytes again; comparing hex makes a mismatch print
  // readably.
  EXPECT_EQ(ReadBytes(Write(read)).toHex(), first.toHex());

  // A few members by name, so that a writer and reader wrong in the same way do not pass.
  EXPECT_EQ(read.senderName, u"\u65e5\u672c"_qs + QString::fromUcs4(U"\U0001F600"));
  EXPECT_EQ(read.mimeFilePath, u"/nonexistent-model-test/mime.eml"_qs);
  EXPECT_EQ(read.ownsMimeFile, 0);  // given up by the second write
  EXPECT_EQ(read.propertySet->GetStringProperty(0x0037), u"Subject line"_qs);
  EXPECT_EQ(read.propertySet->FindProperty(0x0039)->dateValue, 45000.25);
  EXPECT_EQ(read.propertySet->FindProperty(0x1009)->int64Value, -5);
  EXPECT_EQ(read.propertySet->FindProperty(0x1009)->fileMode, kFileModeText);
  EXPECT_EQ((*read.propertySet->namedList)[1]->stringName, u"Keywords"_qs);
  EXPECT_EQ(read.propertySet->extraRecord->textValue, u"extra"_qs);
  EXPECT_EQ(read.propertySet->setFlag, 1);
  ASSERT_EQ(read.attachments->list.size(), 3u);
  // 5000000000 - 4294967296 = 705032704, and in the next check 3000000000 - 4294967296 =
  // -1294967296.
  EXPECT_EQ(read.attachments->list[0]->size, 705032704);
  EXPECT_EQ(read.attachments->list[1]->size, -1294967296);
  EXPECT_EQ(read.attachments->list[2]->propertySet->GetStringProperty(0x3712), u"cid1"_qs);
  ASSERT_EQ(read.recipients->list.size(), 3u);
  EXPECT_EQ(read.recipients->list[1]->GetEmailAddress(), u"r2@x.org"_qs);
  EXPECT_EQ(read.recipients->list[2]->GetRecipientType(), kRecipientBcc);
}

TEST_F(ItemFileReaderTest, ReadRecordsOwnTheirFilesAndTheMimeFile) {
  CQvGWItem item;
  FillFullItem(item);
  CQvGWItem read;
  read.ResetContent();
  QString error;
  ASSERT_TRUE(ReadItemFile(&read, Write(item), error));
  // Unlike the round trip above, nothing wrote this item again, so it still owns the MIME file the
  // reader set.
  EXPECT_EQ(read.ownsMimeFile, 1);
  EXPECT_EQ(read.attachments->list[0]->keepFile, 0);
  // Index 3 is the hand-built body record, after the three plain records added by id.
  EXPECT_EQ((*read.propertySet->plainList)[3]->keepFile, 0);
  EXPECT_EQ((*read.propertySet->namedList)[0]->value->keepFile, 0);
}

TEST_F(ItemFileReaderTest, ErrorFormGivesTheTextAndLeavesTheItemAlone) {
  CQvGWItem item;
  item.ResetContent();
  // The file holds only this text; reading it must fail, return the text and change nothing in the
  // item, not even create a property list.
  QString path = Write(item, u"Could not open the message"_qs);
  CQvGWItem read;
  read.ResetContent();
  read.senderName = u"before"_qs;
  QString error;
  EXPECT_FALSE(ReadItemFile(&read, path, error));
  EXPECT_EQ(error, u"Could not open the message"_qs);
  EXPECT_EQ(read.senderName, u"before"_qs);
  EXPECT_FALSE(read.propertySet->plainList);
}

TEST_F(ItemFileReaderTest, FailsWithoutTouchingTheTextWhenThereIsNothingToRead) {
  CQvGWItem read;
  read.ResetContent();
  QString error = u"untouched"_qs;
  // None of these reaches any bytes: a missing path, an empty path, a null item and a folder fail
  // without a text, while an empty file does get one (see the truncation test).
  EXPECT_FALSE(ReadItemFile(&read, temp_.path() + u"/missing.dat"_qs, error));
  EXPECT_FALSE(ReadItemFile(&read, QString(), error));
  EXPECT_FALSE(ReadItemFile(nullptr, WriteBytes(FullItemBytes()), error));
  EXPECT_FALSE(ReadItemFile(&read, temp_.path(), error));  // a folder
  EXPECT_EQ(error, u"untouched"_qs);
}

TEST_F(ItemFileReaderTest, TextIsReadUpToAnEmbeddedZero) {
  CQvGWItem item;
  item.ResetContent();
  item.propertySet->AddProperty(0x0037, mapi::PropType::Unicode, u"ab"_qs + QChar(0) + u"cd"_qs, QString());
  QByteArray bytes = ReadBytes(Write(item));
  // The stored length is 12 bytes, which counts the characters after the zero too, so the cut at
  // the zero happens in the reader.
  EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + 62 + 76), 12);
  CQvGWItem read;
  read.ResetContent();
  QString error;
  ASSERT_TRUE(ReadItemFile(&read, WriteBytes(bytes), error));
  EXPECT_EQ(read.propertySet->GetStringProperty(0x0037), u"ab"_qs);
}

TEST_F(ItemFileReaderTest, SecondFileAppendsToTheSameItem) {
  CQvGWItem item;
  FillFullItem(item);
  QString path = Write(item);
  CQvGWItem read;  // no holders: the reader makes them
  QString error;
  ASSERT_TRUE(ReadItemFile(&read, path, error));
  ASSERT_TRUE(ReadItemFile(&read, path, error));
  // The reader appends to the lists it finds instead of clearing them, so every count doubles: 4
  // plain and 3 named records become 8 and 6.
  EXPECT_EQ(read.attachments->list.size(), 6u);
  EXPECT_EQ(read.recipients->list.size(), 6u);
  EXPECT_EQ(read.propertySet->plainList->size(), 8u);
  EXPECT_EQ(read.propertySet->namedList->size(), 6u);
}

TEST_F(ItemFileReaderTest, AttachmentWithoutPropertyBlockKeepsAnEmptySet) {
  CQvGWItem item;
  item.ResetContent();
  item.attachments->Add(std::make_unique<CQvGWAttachment>());
  item.attachments->list[0]->DeleteFiles();  // the attachment has no property set any more
  QByteArray bytes = ReadBytes(Write(item));
  // This byte is zero once the attachment's set is gone; the reader must still give the attachment
  // a set, only without a plain list.
  EXPECT_EQ(bytes[70 + 13], 0);
  CQvGWItem read;
  read.ResetContent();
  QString error;
  ASSERT_TRUE(ReadItemFile(&read, WriteBytes(bytes), error));
  ASSERT_TRUE(read.attachments->list[0]->propertySet);
  EXPECT_FALSE(read.attachments->list[0]->propertySet->plainList);
}

TEST_F(ItemFileReaderTest, EveryTruncationFailsWithAText) {
  QByteArray full = FullItemBytes();
  // Every prefix shorter than the file, the empty one included, must fail and name the damage, so
  // no field may be read past the end.
  for (qsizetype size = 0; size < full.size(); ++size) {
    CQvGWItem read;
    read.ResetContent();
    QString error;
    ASSERT_FALSE(ReadItemFile(&read, WriteBytes(full.left(size)), error)) << size;
    ASSERT_TRUE(error.startsWith(u"The item transfer file is damaged"_qs)) << size << error.toStdString();
  }
}

TEST_F(ItemFileReaderTest, DamagedLengthsAndCountsFail) {
  CQvGWItem emptyItem;
  emptyItem.ResetContent();
  QByteArray empty = ReadBytes(Write(emptyItem));
  // Each case below overwrites one little-endian 32-bit field of these 74 bytes at its offset and
  // leaves the rest as written.
  ASSERT_EQ(empty.size(), 74);
  struct Case {
    const char* what;
    qsizetype offset;
    int32_t value;
  } cases[] = {
      {"odd string length", 4, 3},
      {"negative string length", 32, -2},
      {"string past the end", 8, 1000},
      {"negative error length", 28, -4},
      {"odd error length in the normal form", 28, 1},
      {"error text past the end", 28, 0x7ffffff0},
      {"plain count past the end", 50, 1},
      {"huge plain count", 50, 0x7fffffff},
      {"negative named count", 54, -1},
      {"huge attachment count", 66, 0x40000000},
      {"negative recipient count", 70, -1},
  };
  for (const Case& c : cases) {
    QByteArray bytes = empty;
    qToLittleEndian(c.value, bytes.data() + c.offset);
    CQvGWItem read;
    read.ResetContent();
    QString error;
    EXPECT_FALSE(ReadItemFile(&read, WriteBytes(bytes), error)) << c.what;
    EXPECT_FALSE(error.isEmpty()) << c.what;
  }
}

TEST_F(ItemFileReaderTest, RandomDamageNeverReadsPastTheBytes) {
  QByteArray full = FullItemBytes();
  // A fixed seed damages the same bytes on every run, so a failing round can be repeated.
  std::mt19937 random(20261214);
  std::uniform_int_distribution<qsizetype> offset(0, full.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 300; ++round) {
    QByteArray bytes = full;
    // Round r overwrites r % 4 + 1 bytes (one to four) at random offsets; a byte may be hit twice
    // or keep its value.
    for (int flips = round % 4 + 1; flips > 0; --flips) bytes[offset(random)] = static_cast<char>(byte(random));
    CQvGWItem read;
    read.ResetContent();
    QString error;
    // The check below passes only when success comes with an empty text and failure with a
    // non-empty one.
    bool ok = ReadItemFile(&read, WriteBytes(bytes), error);
    // Damage the format cannot see (a changed value) reads; any other fails with a text.
    EXPECT_NE(ok, !error.isEmpty()) << round;
  }
}

}  // namespace
