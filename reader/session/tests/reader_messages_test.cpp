/*
 * Tests the fixed-size records that carry notifications. WriteSlot and SlotText write text into
 * the records' UTF-16 slots and read it back: a write clears the rest of the slot, and a read
 * stops at the first NUL or at the slot's end. ReadPayload decodes a record only from enough
 * bytes. The initialiser functions set every field of a record, whatever it held before.
 */
#include "reader/session/reader_messages.h"

#include <gtest/gtest.h>

#include "reader/protocol/payload_codecs.h"

namespace reader {
namespace {

TEST(ReaderMessages, SlotsHoldUpTo1023UnitsWholeAndCutLongerTextsTo1022) {
  struct Case {
    qsizetype length;
    qsizetype arrives;
  } cases[] = {{0, 0}, {1, 1}, {1023, 1023}, {1024, 1022}, {5000, 1022}};
  for (const auto& c : cases) {
    ST_GW_PATH_MSG message;
    // Prefilling with '#' shows that the write clears the tail itself, rather than relying on a
    // zeroed record.
    std::fill(std::begin(message.path), std::end(message.path), u'#');
    WriteSlot(message.path, QString(c.length, u'x'));
    EXPECT_EQ(SlotText(message.path), QString(c.arrives, u'x')) << c.length;
    // The rest of the slot is cleared, so the text is NUL-terminated.
    for (int i = static_cast<int>(c.arrives); i < kSlotUnits; ++i) ASSERT_EQ(message.path[i], u'\0') << i;
  }
}

TEST(ReaderMessages, ASlotWithoutNulIsReadToItsEndOnly) {
  ST_GW_ITEM_REQUEST_MSG request;
  std::fill(std::begin(request.key), std::end(request.key), u'k');
  std::fill(std::begin(request.path), std::end(request.path), u'p');
  EXPECT_EQ(SlotText(request.key), QString(kSlotUnits, u'k'));
}

TEST(ReaderMessages, ShortPayloadsAreDropped) {
  ST_GW_LOGIN_MSG login{};
  WriteSlot(login.guiCaption, "Tidemark");
  WriteSlot(login.readerTitle, "{reader}");
  WriteSlot(login.bridgeTitle, "{bridge}");
  QByteArray bytes = PayloadBytes(login);
  // 6148 bytes is three 2048-byte slots (1024 UTF-16 units each) plus 4 bytes. The little-endian
  // "{" then "b" at offset 4100 shows that the bridge title's slot starts there.
  ASSERT_EQ(bytes.size(), 6148);
  EXPECT_EQ(bytes.mid(4100, 4), QByteArray("{\0b\0", 4));

  std::optional<ST_GW_LOGIN_MSG> read = ReadPayload<ST_GW_LOGIN_MSG>(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(SlotText(read->guiCaption), "Tidemark");
  EXPECT_EQ(SlotText(read->bridgeTitle), "{bridge}");
  // One byte short is rejected outright, so a partial record is never decoded.
  EXPECT_FALSE(ReadPayload<ST_GW_LOGIN_MSG>(bytes.left(6147)));
  EXPECT_FALSE(ReadPayload<ST_GW_INT_MSG>(QByteArray()));
  EXPECT_FALSE(ReadPayload<ST_GW_INT_MSG>(QByteArray(3, '\1')));
  // Four bytes decode little-endian, so "\2\0\0\0" gives 2.
  EXPECT_EQ(ReadPayload<ST_GW_INT_MSG>(QByteArray("\2\0\0\0", 4))->value, 2);
}

TEST(ReaderMessages, InitialisersGiveTheFreshRecords) {
  ST_GW_FOLDER_MSG folder;
  // Filling with 0x5A makes any field the initialiser left unset show as non-zero.
  std::memset(&folder, 0x5A, sizeof folder);
  InitFolderRecord(folder);
  EXPECT_EQ(SlotText(folder.name), "");
  EXPECT_EQ(folder.name[kSlotUnits - 1], u'\0');
  EXPECT_EQ(folder.kind, 0);
  EXPECT_EQ(folder.displayCode, 0);
  // parentId is the only field the initialiser sets to a non-zero value, 10.
  EXPECT_EQ(folder.parentId, 10);
  EXPECT_EQ(folder.ownId, 0);
  EXPECT_EQ(folder.accountId, 0);

  ST_GW_LIST_ROW row;
  std::memset(&row, 0x5A, sizeof row);
  InitListRow(row);
  EXPECT_EQ(PayloadBytes(row), QByteArray(sizeof row, '\0'));

  // A fresh summary announced as it is.
  QByteArray bytes = PayloadBytes(EncodeItemInfo(ST_GW_ITEM_INFO{}, WriteSlot));
  EXPECT_EQ(bytes.left(8192), QByteArray(8192, '\0'));
  // Four empty slots give 8192 zero bytes, then 8 bytes at 8192..8199. After those come six 4-byte
  // fields: -1, 0, 1 and three zeros.
  EXPECT_EQ(bytes.mid(8200), QByteArray("\xff\xff\xff\xff" "\0\0\0\0" "\1\0\0\0" "\0\0\0\0" "\0\0\0\0" "\0\0\0\0", 24));
}

}  // namespace
}  // namespace reader
