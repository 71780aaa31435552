/*
 * Reads, writes and edits table contexts. A table context is a heap whose user root is a TCINFO
 * header describing fixed-width rows, plus a heap B-tree mapping each row ID to its position in
 * the row matrix. PlanRows lays out the columns, EncodeRow fills one row's cells and
 * cell-existence bits, and ParseInfo reads the layout back. WriteTableContext builds a whole table
 * at once. TableEditor opens an existing node, appends or rewrites rows through a HeapEditor and
 * the changed matrix blocks, and extends only the right edge of the index; its Finish puts the
 * node.
 */
#include "formats/pst/ltp/table_context.h"

#include <algorithm>
#include <functional>

#include "formats/pst/ltp/bth.h"
#include "formats/pst/ltp/heap_editor.h"
#include "formats/pst/ltp/value_codec.h"
#include "formats/pst/ndb/byte_order.h"

namespace pst::ltp {

using mapi::PropTag;
using mapi::PropType;

namespace {
// kInfoSize is TCINFO's fixed part, which comes before the column descriptors of kColumnSize bytes
// each.
constexpr uint8_t kTableType = 0x7C;
constexpr size_t kInfoSize = 22;
constexpr size_t kColumnSize = 8;

// A column descriptor: where the cell lies in the row, how wide it is, and which cell-existence
// bit marks it as present.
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
// This must agree with CellSize: these types are stored inline at their own width, and every other
// type gets a 4-byte HNID cell.
bool IsInlineCell(PropType type) {
  const auto fixed = mapi::FixedSize(type);
  return fixed && *fixed <= 8;
}

struct RowLayout {
  std::vector<Column> columns;  // in tag order, as TCINFO lists them
  // These are the byte ends of the 8-and-4-byte, the 2-byte and the 1-byte cell groups. The CEB
  // starts at end1, and rowSize includes it.
  uint16_t end4 = 0, end2 = 0, end1 = 0, rowSize = 0;
};

// Assigns offsets, widths and CEB bits for the given tags.
RowLayout PlanRows(std::vector<PropTag> tags) {
  auto isRowTag = [](PropTag t, uint16_t id) { return t.id == id; };
  // The row ID and row version are removed from the given tags whatever their type, then put first
  // as Int32. They therefore take bits 0 and 1 and the first cells.
  std::erase_if(tags, [&](PropTag t) { return isRowTag(t, kRowIdProp) || isRowTag(t, kRowVersionProp); });
  std::vector<PropTag> ordered = {{kRowIdProp, PropType::Int32}, {kRowVersionProp, PropType::Int32}};
  // Tags are grouped by cell width, widest first, keeping their given order within each width.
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
  // Example, with one 8-byte, one 2-byte and one 1-byte column besides the two 4-byte ones: the
  // cells sit at 0, 4, 8, 16 and 18, so end4 = 16, end2 = 18 and end1 = 19. Five bits need one CEB
  // byte, so rowSize is 20. Without any 2-byte column, end2 equals end4.
  layout.end2 = layout.end4;
  layout.end1 = layout.end4;
  for (const Column& c : layout.columns) {
    if (c.size == 2) layout.end2 = static_cast<uint16_t>(c.offset + 2);
  }
  layout.end1 = layout.end2;
  for (const Column& c : layout.columns) {
    if (c.size == 1) layout.end1 = static_cast<uint16_t>(c.offset + 1);
  }
  // There is one CEB bit per column, rounded up to whole bytes; nine columns take two bytes.
  layout.rowSize = static_cast<uint16_t>(layout.end1 + (layout.columns.size() + 7) / 8);
  // Offsets and bits are fixed before this sort, so sorting by tag changes only the descriptor
  // order.
  std::sort(layout.columns.begin(), layout.columns.end(), [](const Column& a, const Column& b) {
    return a.tag.Raw() < b.tag.Raw();
  });
  return layout;
}

using ValueStore = std::function<Hnid(const Column&, const std::vector<uint8_t>&)>;

// A row's cells: fixed values inline, the others stored through `store`.
std::vector<uint8_t> EncodeRow(const RowLayout& layout, const PropertyMap& row, const ValueStore& store) {
  // Cells start zeroed, so a missing cell reads as zero with its CEB bit clear.
  std::vector<uint8_t> cells(layout.rowSize, 0);
  uint8_t* ceb = cells.data() + layout.end1;
  for (const Column& c : layout.columns) {
    auto it = row.find(c.tag.id);
    // A value whose type differs from the column's type is left out rather than converted.
    if (it == row.end() || it->second.type() != c.tag.type) continue;
    const std::vector<uint8_t> bytes = EncodeValue(it->second);
    if (IsInlineCell(c.tag.type)) {
      std::copy(bytes.begin(), bytes.end(), cells.begin() + c.offset);
    } else {
      common::WriteLe<uint32_t>(cells.data() + c.offset, store(c, bytes));
    }
    // CEB bits run from the high bit of each byte: bit 0 is 0x80 of the first byte, and bit 9 is
    // 0x40 of the second.
    ceb[c.bit / 8] |= static_cast<uint8_t>(0x80 >> (c.bit % 8));
  }
  return cells;
}

bool HasCell(const RowLayout& layout, const uint8_t* row, const Column& c) {
  return (row[layout.end1 + c.bit / 8] & (0x80 >> (c.bit % 8))) != 0;
}

// TCINFO: the columns and where the row index and the rows are.
struct TableInfo {
  RowLayout layout;
  Hid rowIndex = 0;
  Hnid rows = 0;
};

TableInfo ParseInfo(std::span<const uint8_t> info) {
  // TCINFO layout: type byte, column count, end4, end2, end1, row size, row index HID at byte 10,
  // rows HNID at 14, then the descriptors from byte 22.
  if (info.size() < kInfoSize || info[0] != kTableType) throw LtpError("A table's header is missing.");
  const size_t count = info[1];
  TableInfo out;
  out.layout.end4 = common::ReadLe<uint16_t>(info.data() + 2);
  out.layout.end2 = common::ReadLe<uint16_t>(info.data() + 4);
  out.layout.end1 = common::ReadLe<uint16_t>(info.data() + 6);
  out.layout.rowSize = common::ReadLe<uint16_t>(info.data() + 8);
  out.rowIndex = common::ReadLe<uint32_t>(info.data() + 10);
  out.rows = common::ReadLe<uint32_t>(info.data() + 14);
  const uint16_t rowSize = out.layout.rowSize, end1 = out.layout.end1;
  // The descriptors must fit in the allocation, and the CEB must fit inside the row.
  if (info.size() < kInfoSize + count * kColumnSize || rowSize == 0 || end1 + (count + 7) / 8 > rowSize) {
    throw LtpError("A table's header does not fit its columns.");
  }
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = info.data() + kInfoSize + i * kColumnSize;
    Column c{PropTag::FromRaw(common::ReadLe<uint32_t>(p)), common::ReadLe<uint16_t>(p + 4), p[6], p[7]};
    // Each cell must end at or before the CEB, and each bit must fall within the CEB's bytes.
    if (c.offset + c.size > end1 || c.bit / 8 >= (count + 7) / 8) {
      throw LtpError("Table column " + ndb::Hex(c.tag.Raw()) + " lies outside its row.");
    }
    out.layout.columns.push_back(c);
  }
  return out;
}

// The ID a row's cells start with: its PidTagLtpRowId, or nothing when that has another type.
uint32_t RowId(const PropertyMap& row) {
  auto it = row.find(kRowIdProp);
  // A row without an Int32 row ID gets 0, and it is still indexed under that key.
  if (it == row.end() || it->second.type() != PropType::Int32) return 0;
  return static_cast<uint32_t>(*it->second.As<int32_t>());
}
}  // namespace

std::vector<std::vector<uint8_t>> WriteTableContext(ndb::NodeDatabase& db, const TableContent& table,
                                                    SubnodeBuilder& subnodes) {
  const RowLayout layout = PlanRows(table.columns);
  // The column limit matches TCINFO's one-byte count. The row must fit in a block because matrix
  // rows never straddle blocks.
  if (layout.columns.size() > 255 || layout.rowSize > db.layout().maxBlockData) {
    throw LtpError("A table has more columns than a row can hold.");
  }
  // Outlook's order: the row index's header, the table's header, the index, the cells'
  // values, the rows.
  HeapWriter heap(db.layout(), ClientSignature::TableContext);
  // These two are reserved first so the index header and TCINFO get the first HIDs; their contents
  // are filled in once the rest is known.
  const Hid rowIndex = heap.Reserve(kBthHeaderSize);
  const Hid info = heap.Reserve(kInfoSize + kColumnSize * layout.columns.size());

  BthContent index;
  index.keySize = 4;
  // Positions are 4 bytes wide in Unicode files and 2 bytes in others.
  index.dataSize = db.layout().IsUnicode() ? 4 : 2;
  std::vector<std::pair<uint32_t, uint32_t>> rowIds;
  for (size_t r = 0; r < table.rows.size(); ++r) rowIds.emplace_back(RowId(table.rows[r]), static_cast<uint32_t>(r));
  // Sorting the pairs orders the index by row ID, with ties broken by position; the matrix itself
  // keeps the caller's row order.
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
    // Variable cells are stored while their row is encoded, so their allocations come before the
    // matrix's allocation.
    const std::vector<uint8_t> cells = EncodeRow(layout, row, [&](const Column&, const std::vector<uint8_t>& bytes) {
      return StoreValue(db, heap, subnodes, bytes);
    });
    matrix.insert(matrix.end(), cells.begin(), cells.end());
  }
  Hnid rows = 0;
  // An empty table leaves the rows HNID at 0.
  if (!matrix.empty() && matrix.size() <= kMaxHeapAllocation) {
    rows = heap.Allocate(matrix);
  } else if (!matrix.empty()) {
    // Rows never straddle blocks: each block holds as many whole rows as fit, and every block
    // but the last is padded to the full size, as readers that count rows from the stream's
    // length need.
    const size_t perBlock = db.layout().maxBlockData / layout.rowSize;
    std::vector<std::vector<uint8_t>> blocks;
    for (size_t offset = 0; offset < matrix.size(); offset += perBlock * layout.rowSize) {
      const size_t end = std::min(matrix.size(), offset + perBlock * layout.rowSize);
      if (!blocks.empty()) blocks.back().resize(db.layout().maxBlockData, 0);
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
  // Four reserved bytes close TCINFO's fixed part.
  w.U32(0);
  for (const Column& c : layout.columns) {
    w.U32(c.tag.Raw());
    w.U16(c.offset);
    w.U8(c.size);
    w.U8(c.bit);
  }
  // Fills the allocation reserved for TCINFO, which was sized for exactly these descriptors.
  heap.Fill(info, header);
  heap.SetUserRoot(info);
  return heap.Finish();
}

TableContent ReadTableContext(ndb::NodeDatabase& db, const NodeData& node) {
  HeapReader heap(node.heap);
  if (heap.client() != ClientSignature::TableContext) throw LtpError("The node is not a table context.");
  const TableInfo parsed = ParseInfo(heap.Get(heap.userRoot()));
  const std::vector<Column>& columns = parsed.layout.columns;
  const uint16_t rowSize = parsed.layout.rowSize;
  const uint16_t end1 = parsed.layout.end1;
  TableContent out;
  for (const Column& c : columns) out.columns.push_back(c.tag);
  const BthContent index = ReadBth(heap, parsed.rowIndex);
  const Hnid rowsHnid = parsed.rows;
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
    // Trailing bytes too few for a row, such as a block's padding, are skipped.
    for (size_t offset = 0; offset + rowSize <= block.size(); offset += rowSize) rows.push_back(block.data() + offset);
  }
  // Rows are taken in matrix order, not looked up through the index; the index only sets how many
  // rows are read.
  if (index.records.size() > rows.size()) throw LtpError("A table's index lists more rows than it holds.");
  for (size_t r = 0; r < index.records.size(); ++r) {
    const uint8_t* row = rows[r];
    const uint8_t* ceb = row + end1;
    PropertyMap cells;
    for (const Column& c : columns) {
      // A cell is skipped when its CEB bit is clear, its type is unknown, or its width differs
      // from what CellSize gives for that type.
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

namespace {
// kMaxBthLevels bounds both the depth accepted on load and the depth AppendIndex may grow the
// index to.
constexpr uint8_t kBthType = 0xB5;
constexpr uint8_t kMaxBthLevels = 8;
constexpr size_t kRowIdSize = 4;
constexpr size_t kChildSize = 4;  // an index record's HID
}  // namespace

// Everything the editor changes before Finish: the heap through HeapEditor, the subnode list, the
// matrix blocks touched so far, and the state of the row index.
struct TableEditor::State {
  ndb::NodeDatabase& db;
  ndb::NodeEntry node;
  HeapEditor heap;
  TableInfo info;
  std::vector<ndb::SubnodeEntry> subnodes;
  // NIDs of subnodes this editor created. Their blocks are new, so Finish does not mark them as
  // kept.
  std::set<uint32_t> newSubnodes;
  // The next free LTP subnode index, which the constructor raises above every existing one.
  uint32_t nextLtpIndex = 1;
  // The row matrix, when it is in a subnode of whole blocks.
  std::optional<ndb::StreamShape> matrix;
  // rowsPerBlock stays 0 and matrix stays empty when the rows are in the heap or the matrix's
  // blocks are not packed the expected way; CanUpdate and CanAppend then refuse edits.
  size_t rowsPerBlock = 0;
  uint64_t rowCount = 0;
  // Blocks read or built for change, by block index; Finish passes exactly these to RewriteStream.
  std::map<size_t, std::vector<uint8_t>> changedBlocks;
  // The row index (a heap B-tree of row ID to position).
  uint8_t dataSize = 0;
  uint8_t levels = 0;
  Hid root = 0;

  State(ndb::NodeDatabase& database, const ndb::NodeEntry& entry) : db(database), node(entry), heap(db, entry.data) {}

  // A block is copied into changedBlocks on first access so edits go to that copy; an index past
  // the stream's leaves starts a new, empty block.
  std::vector<uint8_t>& MatrixBlock(size_t index) {
    auto it = changedBlocks.find(index);
    if (it != changedBlocks.end()) return it->second;
    if (index < matrix->leaves.size()) return changedBlocks[index] = db.ReadBlock(matrix->leaves[index]);
    return changedBlocks[index];
  }

  Hnid StoreValue(const std::vector<uint8_t>& bytes) {
    // This splits values by size like the free StoreValue, but new subnodes go into this state's
    // list and are remembered as new.
    if (bytes.size() <= kMaxHeapAllocation) return heap.Allocate(bytes);
    const ndb::Nid nid = ndb::Nid::Make(ndb::NidType::Ltp, nextLtpIndex++);
    subnodes.push_back({nid, db.WriteStream(bytes.data(), bytes.size()), ndb::Bid{}});
    newSubnodes.insert(nid.value);
    return nid.value;
  }
  std::vector<uint8_t> ReadValue(Hnid hnid) {
    if (hnid == 0) return {};
    if (IsHid(hnid)) return heap.Get(hnid);
    for (const auto& e : subnodes) {
      if (e.nid.value == hnid) return db.ReadStream(e.data);
    }
    throw LtpError("A value refers to subnode " + ndb::Hex(hnid) + ", which its node does not have.");
  }
  // The subnode's blocks go when the node is put, as nothing keeps them.
  void FreeValue(Hnid hnid) {
    if (hnid == 0) return;
    if (IsHid(hnid)) {
      heap.Free(hnid);
    } else {
      // Only the list entry is removed; Finish then neither keeps nor writes its blocks.
      std::erase_if(subnodes, [&](const ndb::SubnodeEntry& e) { return e.nid.value == hnid; });
    }
  }

  void WriteIndexHeader() {
    // The index header is type, key size, data size, levels, then the root HID. It is rewritten
    // whenever the root or the level count changes.
    std::vector<uint8_t> head = {kBthType, static_cast<uint8_t>(kRowIdSize), dataSize, levels, 0, 0, 0, 0};
    common::WriteLe<uint32_t>(head.data() + 4, root);
    heap.Replace(info.rowIndex, head);
  }

  // An index record is a 4-byte key followed by a value: a 2- or 4-byte position in a leaf, or a
  // 4-byte child HID in a node above.
  std::vector<uint8_t> IndexRecord(uint32_t key, uint32_t value, size_t valueSize) const {
    std::vector<uint8_t> record(kRowIdSize + valueSize);
    common::WriteLe<uint32_t>(record.data(), key);
    if (valueSize == 2) {
      common::WriteLe<uint16_t>(record.data() + kRowIdSize, static_cast<uint16_t>(value));
    } else {
      common::WriteLe<uint32_t>(record.data() + kRowIdSize, value);
    }
    return record;
  }

  // The right-most node of every level, the root first.
  std::vector<Hid> RightEdge() {
    // Each intermediate node is a run of 8-byte (key, child HID) records, and the last record's
    // child is followed down.
    std::vector<Hid> path{root};
    for (uint8_t level = levels; level > 0; --level) {
      const std::vector<uint8_t> bytes = heap.Get(path.back());
      if (bytes.size() < kRowIdSize + kChildSize || bytes.size() % (kRowIdSize + kChildSize) != 0) {
        throw LtpError("A table's row index has a damaged node.");
      }
      path.push_back(common::ReadLe<uint32_t>(bytes.data() + bytes.size() - kChildSize));
    }
    return path;
  }

  std::optional<uint32_t> LastRowId() {
    if (root == 0) return std::nullopt;
    // The largest row ID is the key of the last record in the right-most leaf, since keys are kept
    // in order.
    const std::vector<uint8_t> leaf = heap.Get(RightEdge().back());
    const size_t record = kRowIdSize + dataSize;
    if (leaf.size() < record || leaf.size() % record != 0) throw LtpError("A table's row index has a damaged node.");
    return common::ReadLe<uint32_t>(leaf.data() + leaf.size() - record);
  }

  // Keys arrive above every other, so only the right edge changes: the last leaf grows until
  // it is full, then a new one starts and its parent gets a record, and so on up; a node that
  // has to move elsewhere in the heap takes its parent's record with it.
  void AppendIndex(uint32_t key, uint32_t position) {
    const std::vector<uint8_t> record = IndexRecord(key, position, dataSize);
    if (root == 0) {
      // An empty index becomes a single leaf root at level 0.
      root = heap.Allocate(record);
      levels = 0;
      WriteIndexHeader();
      return;
    }
    std::vector<Hid> path = RightEdge();
    std::vector<uint8_t> carry = record;
    std::optional<Hid> movedChild;
    // Walks from the leaf, which is last in path, up to the root.
    for (size_t i = path.size(); i-- > 0;) {
      const bool leaf = i + 1 == path.size();
      const size_t entry = kRowIdSize + (leaf ? dataSize : kChildSize);
      // The capacity is the largest whole number of records that fits in one heap allocation.
      const size_t capacity = kMaxHeapAllocation / entry * entry;
      std::vector<uint8_t> bytes = heap.Get(path[i]);
      bool changed = false;
      // The child that moved is always this node's last child, so the HID in its last record is
      // rewritten.
      if (movedChild) {
        common::WriteLe<uint32_t>(bytes.data() + bytes.size() - kChildSize, *movedChild);
        changed = true;
      }
      std::vector<uint8_t> split;
      if (!carry.empty() && bytes.size() + carry.size() <= capacity) {
        bytes.insert(bytes.end(), carry.begin(), carry.end());
        changed = true;
      } else if (!carry.empty()) {
        // When there is no room, the carried record becomes a new node on its own. A record
        // pointing to that node, keyed by the new row ID, is then carried up to the parent.
        split = IndexRecord(key, heap.Allocate(carry), kChildSize);
      }
      carry = std::move(split);
      movedChild.reset();
      if (changed) {
        // Replace may move a grown node to another page; its new HID then has to be written into
        // its parent on the next pass.
        const Hid hid = heap.Replace(path[i], bytes);
        if (hid != path[i]) movedChild = hid;
        path[i] = hid;
      }
      // The walk stops early once nothing is carried and nothing moved, leaving the nodes above as
      // they were.
      if (carry.empty() && !movedChild) break;
    }
    // When the root itself overflowed, a new root holds a record for the old root, keyed by its
    // first key, plus the carried record, which adds a level.
    if (!carry.empty()) {
      if (levels + 1 > kMaxBthLevels) throw LtpError("A table's row index is too deep.");
      const std::vector<uint8_t> first = heap.Get(path[0]);
      std::vector<uint8_t> top = IndexRecord(common::ReadLe<uint32_t>(first.data()), path[0], kChildSize);
      // Grown and copied into: GCC's optimiser warns of an overflow on an insert here that
      // cannot happen.
      const size_t recordSize = top.size();
      top.resize(recordSize + carry.size());
      std::copy(carry.begin(), carry.end(), top.begin() + static_cast<std::ptrdiff_t>(recordSize));
      root = heap.Allocate(top);
      ++levels;
      WriteIndexHeader();
    } else if (path[0] != root) {
      root = path[0];
      WriteIndexHeader();
    }
  }

  // In each intermediate node this takes the last record whose key is not above the search key; a
  // key below every record finds nothing.
  std::optional<uint32_t> FindPosition(uint32_t key) {
    if (root == 0) return std::nullopt;
    Hid hid = root;
    for (uint8_t level = levels; level > 0; --level) {
      const std::vector<uint8_t> bytes = heap.Get(hid);
      const size_t entry = kRowIdSize + kChildSize;
      std::optional<Hid> child;
      for (size_t offset = 0; offset + entry <= bytes.size(); offset += entry) {
        if (common::ReadLe<uint32_t>(bytes.data() + offset) > key) break;
        child = common::ReadLe<uint32_t>(bytes.data() + offset + kRowIdSize);
      }
      if (!child) return std::nullopt;
      hid = *child;
    }
    const std::vector<uint8_t> bytes = heap.Get(hid);
    const size_t entry = kRowIdSize + dataSize;
    for (size_t offset = 0; offset + entry <= bytes.size(); offset += entry) {
      if (common::ReadLe<uint32_t>(bytes.data() + offset) != key) continue;
      // The position's width follows dataSize from the header: 2 or 4 bytes.
      return dataSize == 2 ? common::ReadLe<uint16_t>(bytes.data() + offset + kRowIdSize)
                           : common::ReadLe<uint32_t>(bytes.data() + offset + kRowIdSize);
    }
    return std::nullopt;
  }
};

// Loads TCINFO and the index header, then decides whether the matrix can be edited block by block.
TableEditor::TableEditor(ndb::NodeDatabase& db, const ndb::NodeEntry& node) : s_(std::make_unique<State>(db, node)) {
  State& s = *s_;
  if (s.heap.client() != ClientSignature::TableContext) throw LtpError("The node is not a table context.");
  s.info = ParseInfo(s.heap.Get(s.heap.userRoot()));
  const std::vector<uint8_t> index = s.heap.Get(s.info.rowIndex);
  // Only 4-byte keys with 2- or 4-byte data and at most kMaxBthLevels levels are accepted, which
  // is what the State methods assume.
  if (index.size() < kBthHeaderSize || index[0] != kBthType || index[1] != kRowIdSize ||
      (index[2] != 2 && index[2] != 4) || index[3] > kMaxBthLevels) {
    throw LtpError("A table's row index has an impossible shape.");
  }
  s.dataSize = index[2];
  s.levels = index[3];
  s.root = common::ReadLe<uint32_t>(index.data() + 4);
  s.subnodes = db.ReadSubnodes(node.sub);
  for (const auto& e : s.subnodes) {
    // Raising the index above every existing LTP subnode keeps new subnodes from reusing an index
    // already present.
    if (e.nid.Type() == ndb::NidType::Ltp) s.nextLtpIndex = std::max(s.nextLtpIndex, e.nid.Index() + 1);
  }
  // With rows in the heap, or no rows at all, matrix stays empty and the table can only be read.
  if (s.info.rows == 0 || IsHid(s.info.rows)) return;
  auto matrix = std::find_if(s.subnodes.begin(), s.subnodes.end(),
                             [&](const auto& e) { return e.nid.value == s.info.rows; });
  if (matrix == s.subnodes.end()) throw LtpError("A table's rows are in a subnode its node does not have.");
  ndb::StreamShape shape = db.ReadStreamShape(matrix->data);
  const size_t rowSize = s.info.layout.rowSize;
  // Example: with 1000-byte blocks and 24-byte rows there are 41 rows per block. A three-block
  // matrix whose last block holds 10 rows must total 2 × 1000 + 240 bytes, and it gives rowCount 2
  // × 41 + 10 = 92.
  s.rowsPerBlock = db.layout().maxBlockData / rowSize;
  const std::vector<uint8_t> last = db.ReadBlock(shape.leaves.back());
  const uint64_t before = uint64_t{shape.leaves.size() - 1} * db.layout().maxBlockData;
  // Blocks filled otherwise (by other writers, or unpadded by earlier versions) are rewritten whole.
  if (s.rowsPerBlock == 0 || last.size() % rowSize != 0 || last.size() > s.rowsPerBlock * rowSize ||
      shape.total != before + last.size()) {
    return;
  }
  s.rowCount = uint64_t{shape.leaves.size() - 1} * s.rowsPerBlock + last.size() / rowSize;
  s.matrix = std::move(shape);
}

TableEditor::~TableEditor() = default;

std::vector<PropTag> TableEditor::Columns() const {
  std::vector<PropTag> out;
  for (const Column& c : s_->info.layout.columns) out.push_back(c.tag);
  return out;
}

// Updates need the matrix to sit in a subnode of whole-row blocks; rows kept in the heap are
// refused.
bool TableEditor::CanUpdate() const { return s_->matrix.has_value(); }

bool TableEditor::CanAppend(uint32_t firstRowId, size_t rows) {
  if (!s_->matrix) return false;
  // The index's position field caps the row count: 65536 rows with 2-byte positions, and 2^32 with
  // 4-byte ones.
  const uint64_t limit = s_->dataSize == 2 ? 0x10000 : 0x100000000;
  if (s_->rowCount + rows > limit) return false;
  const std::optional<uint32_t> last = s_->LastRowId();
  // Row IDs must exceed the largest indexed one, so that AppendIndex only ever has to extend the
  // right edge.
  return !last || firstRowId > *last;
}

void TableEditor::AppendRow(const PropertyMap& row) {
  State& s = *s_;
  // Callers check CanAppend first: without a matrix, rowsPerBlock is 0.
  const std::vector<uint8_t> cells =
      EncodeRow(s.info.layout, row, [&](const Column&, const std::vector<uint8_t>& bytes) { return s.StoreValue(bytes); });
  const uint64_t position = s.rowCount++;
  // Starting a new block pads the previous one to a full block, as WriteTableContext does. With 41
  // rows per block, row 41 pads block 0 and goes to the start of block 1.
  if (position > 0 && position % s.rowsPerBlock == 0) {
    s.MatrixBlock(position / s.rowsPerBlock - 1).resize(s.db.layout().maxBlockData, 0);
  }
  std::vector<uint8_t>& block = s.MatrixBlock(position / s.rowsPerBlock);
  block.insert(block.end(), cells.begin(), cells.end());
  // The row is indexed after its cells are placed, and a missing row ID is indexed as 0.
  s.AppendIndex(RowId(row), static_cast<uint32_t>(position));
}

bool TableEditor::UpdateRow(const PropertyMap& row) {
  State& s = *s_;
  // Returns false when the ID is not indexed or its position lies past the known rows.
  const std::optional<uint32_t> position = s.FindPosition(RowId(row));
  if (!position || *position >= s.rowCount) return false;
  const RowLayout& layout = s.info.layout;
  std::vector<uint8_t>& block = s.MatrixBlock(*position / s.rowsPerBlock);
  // Row r lies in block r / rowsPerBlock, at byte (r % rowsPerBlock) × rowSize.
  const size_t offset = (*position % s.rowsPerBlock) * layout.rowSize;
  if (offset + layout.rowSize > block.size()) throw LtpError("A table's index points past its rows.");
  // The old row is copied because the block is overwritten only after the new cells are built.
  const std::vector<uint8_t> old(block.begin() + static_cast<long>(offset),
                                 block.begin() + static_cast<long>(offset + layout.rowSize));
  auto oldHnid = [&](const Column& c) -> std::optional<Hnid> {
    if (IsInlineCell(c.tag.type) || !HasCell(layout, old.data(), c)) return std::nullopt;
    return common::ReadLe<uint32_t>(old.data() + c.offset);
  };
  std::set<Hnid> reused;
  const std::vector<uint8_t> cells = EncodeRow(layout, row, [&](const Column& c, const std::vector<uint8_t>& bytes) {
    const std::optional<Hnid> previous = oldHnid(c);
    // A value equal to the old one keeps its HNID, so an unchanged variable value is neither
    // stored again nor freed.
    if (previous && s.ReadValue(*previous) == bytes) {
      reused.insert(*previous);
      return *previous;
    }
    return s.StoreValue(bytes);
  });
  // Every old HNID that the new row did not take over is freed: heap allocations are emptied and
  // subnodes are dropped.
  for (const Column& c : layout.columns) {
    const std::optional<Hnid> previous = oldHnid(c);
    if (previous && !reused.count(*previous)) s.FreeValue(*previous);
  }
  std::copy(cells.begin(), cells.end(), block.begin() + static_cast<long>(offset));
  return true;
}

void TableEditor::Finish() {
  State& s = *s_;
  ndb::KeptBlocks kept;
  const ndb::Bid data = s.heap.Finish(kept);
  // The entries are copied, leaving the state's own list unchanged. The matrix subnode gets its
  // rewritten tree, and untouched old subnodes have their data and sub-tree blocks kept.
  std::vector<ndb::SubnodeEntry> entries = s.subnodes;
  for (ndb::SubnodeEntry& e : entries) {
    if (s.matrix && e.nid.value == s.info.rows) {
      e.data = s.db.RewriteStream(*s.matrix, s.changedBlocks, kept);
    } else if (!s.newSubnodes.count(e.nid.value)) {
      if (!e.data.IsNull()) kept.insert(e.data.Key());
      if (!e.sub.IsNull()) kept.insert(e.sub.Key());
    }
  }
  // The subnode tree keeps its entries in NID order.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.nid < b.nid; });
  // The node keeps its NID and parent and takes the new data tree and the new subnode tree.
  s.db.PutNode({s.node.nid, data, s.db.WriteSubnodes(entries), s.node.parent}, kept);
}

}  // namespace pst::ltp
