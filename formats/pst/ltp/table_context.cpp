#include "formats/pst/ltp/table_context.h"

#include <algorithm>

#include "formats/pst/ltp/bth.h"
#include "formats/pst/ltp/value_codec.h"
#include "formats/pst/ndb/byte_order.h"

namespace pst::ltp {

using mapi::PropTag;
using mapi::PropType;

namespace {
constexpr uint8_t kTableType = 0x7C;
constexpr size_t kInfoSize = 22;
constexpr size_t kColumnSize = 8;

struct Column {
  PropTag tag;
  uint16_t offset = 0;
  uint8_t size = 0;
  uint8_t bit = 0;
};

// Cell width: fixed values up to eight bytes inline, everything else as an HNID.
uint8_t CellSize(PropType type) {
  const auto fixed = mapi::FixedSize(type);
  if (fixed && *fixed <= 8) return static_cast<uint8_t>(*fixed);
  return 4;
}
bool IsInlineCell(PropType type) {
  const auto fixed = mapi::FixedSize(type);
  return fixed && *fixed <= 8;
}

struct RowLayout {
  std::vector<Column> columns;  // in tag order, as TCINFO lists them
  uint16_t end4 = 0, end2 = 0, end1 = 0, rowSize = 0;
};

RowLayout PlanRows(std::vector<PropTag> tags) {
  auto isRowTag = [](PropTag t, uint16_t id) { return t.id == id; };
  std::erase_if(tags, [&](PropTag t) { return isRowTag(t, kRowIdProp) || isRowTag(t, kRowVersionProp); });
  std::vector<PropTag> ordered = {{kRowIdProp, PropType::Int32}, {kRowVersionProp, PropType::Int32}};
  for (uint8_t width : {8, 4, 2, 1}) {
    for (PropTag t : tags) {
      if (CellSize(t.type) == width) ordered.push_back(t);
    }
  }
  RowLayout layout;
  uint16_t offset = 0;
  for (size_t i = 0; i < ordered.size(); ++i) {
    Column c{ordered[i], offset, CellSize(ordered[i].type), static_cast<uint8_t>(i)};
    offset = static_cast<uint16_t>(offset + c.size);
    if (c.size >= 4) layout.end4 = offset;
    layout.columns.push_back(c);
  }
  layout.end2 = layout.end4;
  layout.end1 = layout.end4;
  for (const Column& c : layout.columns) {
    if (c.size == 2) layout.end2 = static_cast<uint16_t>(c.offset + 2);
  }
  layout.end1 = layout.end2;
  for (const Column& c : layout.columns) {
    if (c.size == 1) layout.end1 = static_cast<uint16_t>(c.offset + 1);
  }
  layout.rowSize = static_cast<uint16_t>(layout.end1 + (layout.columns.size() + 7) / 8);
  std::sort(layout.columns.begin(), layout.columns.end(), [](const Column& a, const Column& b) {
    return a.tag.Raw() < b.tag.Raw();
  });
  return layout;
}

// The ID a row's cells start with: its PidTagLtpRowId, or nothing when that has another type.
uint32_t RowId(const PropertyMap& row) {
  auto it = row.find(kRowIdProp);
  if (it == row.end() || it->second.type() != PropType::Int32) return 0;
  return static_cast<uint32_t>(*it->second.As<int32_t>());
}
}  // namespace

std::vector<std::vector<uint8_t>> WriteTableContext(ndb::NodeDatabase& db, const TableContent& table,
                                                    SubnodeBuilder& subnodes) {
  const RowLayout layout = PlanRows(table.columns);
  if (layout.columns.size() > 255 || layout.rowSize > db.layout().maxBlockData) {
    throw LtpError("A table has more columns than a row can hold.");
  }
  // Outlook's order: the row index's header, the table's header, the index, the cells'
  // values, the rows.
  HeapWriter heap(db.layout(), ClientSignature::TableContext);
  const Hid rowIndex = heap.Reserve(kBthHeaderSize);
  const Hid info = heap.Reserve(kInfoSize + kColumnSize * layout.columns.size());

  BthContent index;
  index.keySize = 4;
  index.dataSize = db.layout().IsUnicode() ? 4 : 2;
  std::vector<std::pair<uint32_t, uint32_t>> rowIds;
  for (size_t r = 0; r < table.rows.size(); ++r) rowIds.emplace_back(RowId(table.rows[r]), static_cast<uint32_t>(r));
  std::sort(rowIds.begin(), rowIds.end());
  for (const auto& [id, position] : rowIds) {
    BthRecord record;
    record.key.resize(4);
    common::WriteLe<uint32_t>(record.key.data(), id);
    record.data.resize(index.dataSize);
    if (index.dataSize == 2) {
      common::WriteLe<uint16_t>(record.data.data(), static_cast<uint16_t>(position));
    } else {
      common::WriteLe<uint32_t>(record.data.data(), position);
    }
    index.records.push_back(std::move(record));
  }
  WriteBth(heap, rowIndex, index);

  std::vector<uint8_t> matrix;
  matrix.reserve(size_t{layout.rowSize} * table.rows.size());
  for (const PropertyMap& row : table.rows) {
    std::vector<uint8_t> cells(layout.rowSize, 0);
    uint8_t* ceb = cells.data() + layout.end1;
    for (const Column& c : layout.columns) {
      auto it = row.find(c.tag.id);
      if (it == row.end() || it->second.type() != c.tag.type) continue;
      const std::vector<uint8_t> bytes = EncodeValue(it->second);
      if (IsInlineCell(c.tag.type)) {
        std::copy(bytes.begin(), bytes.end(), cells.begin() + c.offset);
      } else {
        common::WriteLe<uint32_t>(cells.data() + c.offset, StoreValue(db, heap, subnodes, bytes));
      }
      ceb[c.bit / 8] |= static_cast<uint8_t>(0x80 >> (c.bit % 8));
    }
    matrix.insert(matrix.end(), cells.begin(), cells.end());
  }
  Hnid rows = 0;
  if (!matrix.empty() && matrix.size() <= kMaxHeapAllocation) {
    rows = heap.Allocate(matrix);
  } else if (!matrix.empty()) {
    // Rows never straddle blocks: each block holds as many whole rows as fit.
    const size_t perBlock = db.layout().maxBlockData / layout.rowSize;
    std::vector<std::vector<uint8_t>> blocks;
    for (size_t offset = 0; offset < matrix.size(); offset += perBlock * layout.rowSize) {
      const size_t end = std::min(matrix.size(), offset + perBlock * layout.rowSize);
      blocks.emplace_back(matrix.begin() + static_cast<long>(offset), matrix.begin() + static_cast<long>(end));
    }
    rows = subnodes.AddValue(db.WriteStreamBlocks(blocks)).value;
  }
  std::vector<uint8_t> header;
  ByteWriter w(header);
  w.U8(kTableType);
  w.U8(static_cast<uint8_t>(layout.columns.size()));
  w.U16(layout.end4);
  w.U16(layout.end2);
  w.U16(layout.end1);
  w.U16(layout.rowSize);
  w.U32(rowIndex);
  w.U32(rows);
  w.U32(0);
  for (const Column& c : layout.columns) {
    w.U32(c.tag.Raw());
    w.U16(c.offset);
    w.U8(c.size);
    w.U8(c.bit);
  }
  heap.Fill(info, header);
  heap.SetUserRoot(info);
  return heap.Finish();
}

TableContent ReadTableContext(ndb::NodeDatabase& db, const NodeData& node) {
  HeapReader heap(node.heap);
  if (heap.client() != ClientSignature::TableContext) throw LtpError("The node is not a table context.");
  const auto info = heap.Get(heap.userRoot());
  if (info.size() < kInfoSize || info[0] != kTableType) throw LtpError("A table's header is missing.");
  const size_t count = info[1];
  const uint16_t rowSize = common::ReadLe<uint16_t>(info.data() + 8);
  const uint16_t end1 = common::ReadLe<uint16_t>(info.data() + 6);
  if (info.size() < kInfoSize + count * kColumnSize || rowSize == 0 || end1 + (count + 7) / 8 > rowSize) {
    throw LtpError("A table's header does not fit its columns.");
  }
  std::vector<Column> columns;
  TableContent out;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = info.data() + kInfoSize + i * kColumnSize;
    Column c{PropTag::FromRaw(common::ReadLe<uint32_t>(p)), common::ReadLe<uint16_t>(p + 4), p[6], p[7]};
    if (c.offset + c.size > end1 || c.bit / 8 >= (count + 7) / 8) {
      throw LtpError("Table column " + ndb::Hex(c.tag.Raw()) + " lies outside its row.");
    }
    columns.push_back(c);
    out.columns.push_back(c.tag);
  }
  const BthContent index = ReadBth(heap, common::ReadLe<uint32_t>(info.data() + 10));
  const Hnid rowsHnid = common::ReadLe<uint32_t>(info.data() + 14);
  // Whole rows of each block of the matrix, in order.
  std::vector<std::vector<uint8_t>> blocks;
  if (rowsHnid != 0 && IsHid(rowsHnid)) {
    const auto bytes = heap.Get(rowsHnid);
    blocks.emplace_back(bytes.begin(), bytes.end());
  } else if (rowsHnid != 0) {
    auto it = std::find_if(node.subnodes.begin(), node.subnodes.end(),
                           [&](const auto& e) { return e.nid.value == rowsHnid; });
    if (it == node.subnodes.end()) throw LtpError("A table's rows are in a subnode its node does not have.");
    blocks = db.ReadStreamBlocks(it->data);
  }
  std::vector<const uint8_t*> rows;
  for (const auto& block : blocks) {
    for (size_t offset = 0; offset + rowSize <= block.size(); offset += rowSize) rows.push_back(block.data() + offset);
  }
  if (index.records.size() > rows.size()) throw LtpError("A table's index lists more rows than it holds.");
  for (size_t r = 0; r < index.records.size(); ++r) {
    const uint8_t* row = rows[r];
    const uint8_t* ceb = row + end1;
    PropertyMap cells;
    for (const Column& c : columns) {
      if (!(ceb[c.bit / 8] & (0x80 >> (c.bit % 8))) || !mapi::IsKnownPropType(static_cast<uint16_t>(c.tag.type)) ||
          c.size != CellSize(c.tag.type)) {
        continue;
      }
      if (IsInlineCell(c.tag.type)) {
        cells.emplace(c.tag.id, DecodeValue(c.tag.type, std::span<const uint8_t>(row + c.offset, c.size)));
      } else {
        cells.emplace(c.tag.id, DecodeValue(c.tag.type, node.ReadHnid(db, heap, common::ReadLe<uint32_t>(row + c.offset))));
      }
    }
    out.rows.push_back(std::move(cells));
  }
  return out;
}

}  // namespace pst::ltp
