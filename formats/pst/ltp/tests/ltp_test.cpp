/*
 * Round-trips the LTP layer through a real node database for both file formats: heaps spread over
 * pages, heap B-trees with index levels, the layout check on hand-built heaps, property contexts
 * holding every stored type, and tables with gaps and large cells. Each LtpTest gets a fresh file
 * from SetUp. RoundTrip writes a node, commits, reopens the file and reads the node back, so every
 * comparison goes through bytes that were really written. The HeapLayoutTest cases are plain
 * allocation lists, and their order alone decides whether HeapLayoutProblem reports them.
 */
#include <gtest/gtest.h>

#include "formats/pst/ltp/bth.h"
#include "formats/pst/ltp/heap_check.h"
#include "formats/pst/ltp/property_context.h"
#include "formats/pst/ltp/table_context.h"
#include "formats/pst/ndb/byte_order.h"
#include "formats/pst/testing/temp_dir.h"

namespace pst::ltp {
namespace {

using mapi::PropType;
using mapi::PropValue;

class LtpTest : public ::testing::TestWithParam<ndb::FileFormat> {
 protected:
  // Runs before every test, so each format parameter starts from an empty file at the same path.
  void SetUp() override { db_ = ndb::NodeDatabase::Create(dir_.File("ltp.pst"), GetParam()); }
  // Writes a node from heap blocks and subnodes, commits, and reads it back as NodeData.
  NodeData RoundTrip(const std::vector<std::vector<uint8_t>>& heap, const SubnodeBuilder& subnodes) {
    const ndb::Nid nid = db_->AllocateNid(ndb::NidType::Internal);
    // The heap blocks become the node's data stream and the sorted subnodes become its subnode
    // tree; the parent Nid is left empty.
    db_->PutNode({nid, db_->WriteStreamBlocks(heap), db_->WriteSubnodes(subnodes.Sorted()), ndb::Nid{}});
    db_->Commit();
    // Reopening after the commit replaces db_, so the read below sees only what reached the file,
    // not state held by the writer.
    db_ = ndb::NodeDatabase::Open(dir_.File("ltp.pst"), true);
    const auto node = db_->FindNode(nid);
    return NodeData::Read(*db_, node->data, node->sub);
  }
  testing::TempDir dir_;
  std::unique_ptr<ndb::NodeDatabase> db_;
};

TEST_P(LtpTest, HeapSpreadsOverPagesAndFindsEveryAllocation) {
  HeapWriter writer(db_->layout(), ClientSignature::PropertyContext);
  std::vector<Hid> hids;
  // Sizes cycle from 0 to 699, so some allocations are empty. Each allocation is filled with the
  // low byte of its index, which the loop below checks on its first byte.
  for (size_t i = 0; i < 3000; ++i) hids.push_back(writer.Allocate(std::vector<uint8_t>(i % 700, static_cast<uint8_t>(i))));
  writer.SetUserRoot(hids[5]);
  const auto blocks = writer.Finish();
  EXPECT_GT(blocks.size(), 9u);  // past the first bitmap page
  HeapReader reader(blocks);
  EXPECT_EQ(reader.userRoot(), hids[5]);
  for (size_t i = 0; i < hids.size(); ++i) {
    const auto bytes = reader.Get(hids[i]);
    ASSERT_EQ(bytes.size(), i % 700) << i;
    if (!bytes.empty()) {
      EXPECT_EQ(bytes[0], static_cast<uint8_t>(i));
    }
  }
  EXPECT_THROW(reader.Get(0x7FE0), LtpError);
  // An HID one step past the last allocation handed out must not resolve either.
  EXPECT_THROW(reader.Get(hids.back() + 0x20), LtpError);
}

TEST_P(LtpTest, HeapReaderRejectsDamagedPageMaps) {
  HeapWriter writer(db_->layout(), ClientSignature::TableContext);
  writer.Allocate(std::vector<uint8_t>(10, 1));
  auto blocks = writer.Finish();
  auto bad = blocks;
  // The first two bytes of the page hold the offset of its page map; the third case also follows
  // this offset to find the map.
  common::WriteLe<uint16_t>(bad[0].data(), 0xFFF0);  // page map outside the page
  EXPECT_THROW(HeapReader{bad}, LtpError);
  // Each case starts again from an untouched copy, so only one field is damaged at a time.
  bad = blocks;
  bad[0][2] = 0;  // signature
  EXPECT_THROW(HeapReader{bad}, LtpError);
  bad = blocks;
  // Follows that offset to the map's first field, the allocation count, and sets it to 500.
  common::WriteLe<uint16_t>(bad[0].data() + common::ReadLe<uint16_t>(bad[0].data()), 500);  // more allocations than the page holds
  EXPECT_THROW(HeapReader{bad}, LtpError);
}

TEST_P(LtpTest, HeapBTreeBuildsIndexLevels) {
  HeapWriter writer(db_->layout(), ClientSignature::BTree);
  BthContent content;
  content.keySize = 16;
  content.dataSize = 4;
  // There are 40000 records of 20 bytes each, far more than one leaf can hold, so the tree must
  // grow levels. Keys step by 3, so they stay sorted and distinct.
  for (uint32_t i = 0; i < 40000; ++i) {
    BthRecord r{std::vector<uint8_t>(16), std::vector<uint8_t>(4)};
    common::WriteLe<uint32_t>(r.key.data(), i * 3);
    common::WriteLe<uint32_t>(r.data.data(), i);
    content.records.push_back(r);
  }
  writer.SetUserRoot(WriteBth(writer, content));
  HeapReader reader(writer.Finish());
  const BthContent back = ReadBth(reader, reader.userRoot());
  ASSERT_EQ(back.records.size(), content.records.size());
  EXPECT_EQ(reader.Get(reader.userRoot())[3], 2);  // two index levels
  // Sampling every 997th record checks keys across the whole range without comparing all 40000.
  for (size_t i = 0; i < back.records.size(); i += 997) EXPECT_EQ(back.records[i].key, content.records[i].key);
}

// Heaps laid out as given, and whether the check finds them out of Outlook's order.
struct LayoutCase {
  const char* name;
  ClientSignature client;
  std::vector<std::vector<uint8_t>> allocations;  // in order: HIDs 0x20, 0x40, ...
  Hid userRoot;
  bool inOrder;
};

// Builds a 22-byte table info in which only the first byte and the row index HID at offset 10 are
// set; the rest stays zero.
std::vector<uint8_t> TableInfo(Hid rowIndex) {
  std::vector<uint8_t> info(22, 0);
  info[0] = 0x7C;
  common::WriteLe<uint32_t>(info.data() + 10, rowIndex);
  return info;
}
const std::vector<uint8_t> kBthHeader = {0xB5, 2, 6, 0, 0, 0, 0, 0};
const std::vector<uint8_t> kValue = {'v', 0};

class HeapLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(HeapLayoutTest, CheckFindsHeapsOutOfOutlooksOrder) {
  const LayoutCase& c = GetParam();
  HeapWriter writer(ndb::Layout::For(ndb::FileFormat::Unicode), c.client);
  for (const auto& bytes : c.allocations) writer.Allocate(bytes);
  writer.SetUserRoot(c.userRoot);
  // An empty string means the layout passed; otherwise the string is the message printed on
  // failure.
  const std::string problem = HeapLayoutProblem(HeapReader(writer.Finish()));
  EXPECT_EQ(problem.empty(), c.inOrder) << problem;
}

// In the passing cases the B-tree header comes first, and for tables the info that points back at
// it comes after. A value allocated ahead of either, or the info ahead of the header, fails.
INSTANTIATE_TEST_SUITE_P(
    Layouts, HeapLayoutTest,
    ::testing::Values(
        LayoutCase{"PropertiesFirst", ClientSignature::PropertyContext, {kBthHeader, kValue}, 0x20, true},
        LayoutCase{"PropertiesAfterAValue", ClientSignature::PropertyContext, {kValue, kBthHeader}, 0x40, false},
        LayoutCase{"TableIndexThenInfo", ClientSignature::TableContext, {kBthHeader, TableInfo(0x20)}, 0x40, true},
        LayoutCase{"TableInfoFirst", ClientSignature::TableContext, {TableInfo(0x40), kBthHeader}, 0x20, false},
        LayoutCase{"TableIndexAfterValues", ClientSignature::TableContext, {kValue, TableInfo(0x60), kBthHeader},
                   0x40, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds one property per storable type, including an empty string, empty items inside multi-valued
// lists, and values large enough to leave the heap.
PropertyMap EveryType() {
  PropertyMap props;
  props[0x0001] = PropValue::Int16(-7);
  props[0x0002] = PropValue::Int32(123456);
  props[0x0003] = PropValue::Float(1.5f);
  props[0x0004] = PropValue::Double(-2.25);
  props[0x0005] = PropValue::Currency(99999);
  props[0x0006] = PropValue::AppTime(45000.5);
  props[0x0007] = PropValue::Error(static_cast<int32_t>(0x8004010F));
  props[0x0008] = PropValue::Boolean(true);
  props[0x0009] = PropValue::Int64(-(int64_t{1} << 40));
  props[0x000A] = PropValue::SysTime(133000000000000000);
  props[0x000B] = PropValue::String8("ansi text");
  props[0x000C] = PropValue::Unicode(u"Gr\u00fc\u00dfe \u2603 \U0001F600");
  props[0x000D] = PropValue::Clsid(mapi::guids::kPsetidCommon);
  props[0x000E] = PropValue::Binary({1, 2, 3});
  props[0x000F] = PropValue::Unicode(u"");
  props[0x0010] = PropValue::Binary(mapi::Bytes(100000, 0xAB));  // into a subnode
  props[0x0011] = PropValue::MultiUnicode({u"one", u"", u"three"});
  props[0x0012] = PropValue::MultiInt32({1, -2, 3});
  props[0x0013] = PropValue::MultiBinary({{1}, {}, mapi::Bytes(5000, 7)});
  props[0x0014] = PropValue::Make(PropType::MultiSysTime, std::vector<int64_t>{1, 2});
  props[0x0015] = PropValue::Make(PropType::MultiString8, std::vector<std::string>{"a", "bc"});
  props[0x0016] = PropValue::Make(PropType::MultiGuid, std::vector<mapi::Guid>{mapi::guids::kPsMapi});
  props[0x0017] = PropValue::Make(PropType::Object, mapi::Bytes{0x21, 0, 0, 0, 10, 0, 0, 0});
  props[0x0018] = PropValue::Unicode(std::u16string(5000, u'x'));  // over the heap limit
  return props;
}

TEST_P(LtpTest, PropertyContextsKeepEveryType) {
  const PropertyMap props = EveryType();
  SubnodeBuilder subnodes;
  const auto heap = WritePropertyContext(*db_, props, subnodes);
  EXPECT_EQ(subnodes.Sorted().size(), 3u);  // the two large values and the large multi-valued one
  const NodeData node = RoundTrip(heap, subnodes);
  // PropertyMap equality checks that every value and type came back unchanged, and CheckFile must
  // report no problems in the file.
  EXPECT_EQ(ReadPropertyContext(*db_, node), props);
  EXPECT_EQ(CheckFile(*db_), std::vector<std::string>{});
}

TEST_P(LtpTest, TablesKeepRowsCellsAndGaps) {
  TableContent table;
  table.columns = {{0x3001, PropType::Unicode}, {0x0E07, PropType::Int32}, {0x0E06, PropType::SysTime},
                   {0x0E1B, PropType::Boolean}, {0x0017, PropType::Int16}, {0x0FFF, PropType::Binary},
                   {0x6610, PropType::Guid}};
  for (uint32_t i = 0; i < 1500; ++i) {
    PropertyMap row;
    // Row IDs fall as i rises, from 0x20BBA4 for the first row to 0x200044 for the last. The
    // comparison below therefore also shows that rows come back in written order, not sorted by
    // ID.
    row[kRowIdProp] = PropValue::Int32(static_cast<int32_t>(0x200024 + 32 * (1500 - i)));
    row[kRowVersionProp] = PropValue::Int32(0);
    row[0x3001] = PropValue::Unicode(u"Row " + std::u16string(i % 40, u'.'));
    // Every third row, starting with row 0, has no Int32 cell, which leaves gaps in that column.
    if (i % 3) row[0x0E07] = PropValue::Int32(static_cast<int32_t>(i));
    row[0x0E06] = PropValue::SysTime(int64_t{i} << 33);
    row[0x0E1B] = PropValue::Boolean(i % 2);
    row[0x0017] = PropValue::Int16(static_cast<int16_t>(i));
    // Only row 7 gets a single large cell, placed among small ones.
    if (i == 7) row[0x0FFF] = PropValue::Binary(mapi::Bytes(6000, 1));
    row[0x6610] = PropValue::Clsid(mapi::guids::kPsetidTask);
    table.rows.push_back(row);
  }
  SubnodeBuilder subnodes;
  const auto heap = WriteTableContext(*db_, table, subnodes);
  const NodeData node = RoundTrip(heap, subnodes);
  const TableContent back = ReadTableContext(*db_, node);
  EXPECT_EQ(back.rows, table.rows);
  // The table reads back with two more columns than given, as in the empty table below (one given,
  // three read back). The rows also carry kRowIdProp and kRowVersionProp, which the column list
  // leaves out.
  EXPECT_EQ(back.columns.size(), table.columns.size() + 2);
  EXPECT_EQ(CheckFile(*db_), std::vector<std::string>{});
}

TEST_P(LtpTest, EmptyTablesHaveColumnsAndNoRows) {
  TableContent table;
  table.columns = {{0x3001, PropType::Unicode}};
  SubnodeBuilder subnodes;
  const auto back = ReadTableContext(*db_, RoundTrip(WriteTableContext(*db_, table, subnodes), subnodes));
  EXPECT_TRUE(back.rows.empty());
  EXPECT_EQ(back.columns.size(), 3u);
}

// Every LtpTest runs once for each file format.
INSTANTIATE_TEST_SUITE_P(Formats, LtpTest, ::testing::Values(ndb::FileFormat::Unicode, ndb::FileFormat::Ansi));

}  // namespace
}  // namespace pst::ltp
