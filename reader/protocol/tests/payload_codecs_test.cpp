// The codecs of the records that the reader messages carry: what one side writes, the other
// reads back, at the byte offsets both programs rely on.
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

#include "reader/protocol/payload_codecs.h"

namespace reader {
namespace {

void WriteWhole(TextSlot& slot, const QString& text) {
  std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), slot);
}

// The text as it lies in a slot: UTF-16LE units and the ending NUL.
QByteArray SlotBytes(const QString& text) {
  QByteArray bytes;
  for (QChar unit : text) bytes.append(static_cast<char>(unit.unicode() & 0xFF)).append(static_cast<char>(unit.unicode() >> 8));
  return bytes.append(2, '\0');
}

QByteArray Int32Bytes(int32_t value) {
  QByteArray bytes(4, '\0');
  qToLittleEndian(value, bytes.data());
  return bytes;
}

QByteArray DoubleBytes(double value) {
  QByteArray bytes(8, '\0');
  qToLittleEndian(value, bytes.data());
  return bytes;
}

struct Field {
  int offset;
  QByteArray bytes;
};

void ExpectFields(const QByteArray& payload, const std::vector<Field>& fields) {
  for (const Field& field : fields)
    EXPECT_EQ(payload.mid(field.offset, field.bytes.size()).toHex(), field.bytes.toHex()) << "at +" << field.offset;
}

TEST(PayloadCodecs, AnAnnouncedItemReadsBackAsItWasWrittenAtItsOffsets) {
  ST_GW_ITEM_INFO info;
  info.itemId = QStringLiteral("4F2A.POA.1");
  info.subject = QStringLiteral("Quarterly figures \u00e9");
  info.className = QStringLiteral("GW.MESSAGE.MAIL");
  info.sender = QStringLiteral("Ann Archer");
  info.date = 45000.25;
  info.flag = 0;
  info.attachmentFlag = 1;
  info.constantField = 7;
  info.folderType = 9;
  info.kind = 14;
  info.type = 16;

  const ST_GW_ITEM_INFO_MSG payload = EncodeItemInfo(info, WriteWhole);
  EXPECT_EQ(DecodeItemInfo(payload), info);

  const QByteArray bytes = PayloadBytes(payload);
  ASSERT_EQ(bytes.size(), 8224);
  ExpectFields(bytes, {{0, SlotBytes(info.itemId)},
                       {2048, SlotBytes(info.subject)},
                       {4096, SlotBytes(info.className)},
                       {6144, SlotBytes(info.sender)},
                       {8192, DoubleBytes(45000.25)},
                       {8200, Int32Bytes(0)},
                       {8204, Int32Bytes(1)},
                       {8208, Int32Bytes(7)},
                       {8212, Int32Bytes(9)},
                       {8216, Int32Bytes(14)},
                       {8220, Int32Bytes(16)}});
  // Nothing of the sender's memory travels: what follows a text in its slot is zero.
  EXPECT_EQ(bytes.mid(2048 + SlotBytes(info.subject).size(), 64), QByteArray(64, '\0'));
}

TEST(PayloadCodecs, AListRowIsReadFromItsOffsets) {
  QByteArray bytes(sizeof(ST_GW_LIST_ROW), '\0');
  const ListRowRecord expected{QStringLiteral("Hello"), QStringLiteral("Ann"), QStringLiteral("Mon 01/05/2015 10:00 AM"),
                               QStringLiteral("X1"), 7, 1, 3};
  for (const Field& field : std::vector<Field>{{0, SlotBytes(expected.subject)},
                                               {2048, SlotBytes(expected.sender)},
                                               {4096, SlotBytes(expected.date)},
                                               {6144, SlotBytes(expected.itemId)},
                                               {8192, Int32Bytes(7)},
                                               {8196, QByteArray("\1\xff\xff\xff", 4)},
                                               {8200, Int32Bytes(3)}})
    bytes.replace(field.offset, field.bytes.size(), field.bytes);
  const std::optional<ST_GW_LIST_ROW> row = ReadPayload<ST_GW_LIST_ROW>(bytes);
  ASSERT_TRUE(row);
  // The attachment flag is the field's first byte; the rest of its 32 bits is not read.
  EXPECT_EQ(DecodeListRow(*row), expected);
}

// Several rows travel in one notification, back to back; a payload that is not a whole number of
// rows is dropped whole, so no row is made of another row's bytes.
TEST(PayloadCodecs, AListRowPayloadCarriesWholeRowsInOrderOrNone) {
  QByteArray threeRows;
  for (const char* subject : {"one", "two", "three"}) {
    auto row = ZeroedPayload<ST_GW_LIST_ROW>();
    WriteWhole(row.subject, QString::fromLatin1(subject));
    row.type = 3;
    threeRows += PayloadBytes(row);
  }
  const qsizetype rowSize = sizeof(ST_GW_LIST_ROW);
  const struct {
    const char* name;
    QByteArray payload;
    QStringList subjects;
  } cases[] = {
      {"empty", {}, {}},
      {"one row", threeRows.left(rowSize), {"one"}},
      {"three rows", threeRows, {"one", "two", "three"}},
      {"a row and a byte", threeRows.left(rowSize + 1), {}},
      {"three rows but the last byte", threeRows.chopped(1), {}},
      {"half a row", threeRows.left(rowSize / 2), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList subjects;
    for (const ListRowRecord& row : DecodeListRows(c.payload.constData(), static_cast<quint32>(c.payload.size()))) {
      EXPECT_EQ(row.type, 3);
      subjects << row.subject;
    }
    EXPECT_EQ(subjects, c.subjects);
  }
  EXPECT_TRUE(DecodeListRows(nullptr, static_cast<quint32>(rowSize)).empty());
}

}  // namespace
}  // namespace reader
