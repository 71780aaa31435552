/*
 * Implements the node database over one PstFile: the node B-tree maps each NID to the BIDs of its
 * data stream and subnode tree, and the block B-tree maps each BID to the block's offset, data
 * size and reference count. Writes allocate from the allocation map, add entries to the in-memory
 * B-trees and advance counters in header_, each setting pending_. Nothing becomes the committed
 * state until Commit seals the trees and maps to disk and then rewrites the header. Streams and
 * subnode lists are spread over leaf blocks under internal blocks, and ReleaseAt walks those
 * internal blocks to drop counts, freeing blocks down to their last holder.
 */
#include "formats/pst/ndb/node_database.h"

#include <algorithm>
#include <map>
#include <set>

#include "formats/pst/ndb/crypt.h"

namespace pst::ndb {

namespace {
// Data trees are at most XXBLOCK over XBLOCK over data; subnode trees SIBLOCK over SLBLOCK.
constexpr int kMaxTreeDepth = 2;
// Subnodes nest (a message in an attachment in a message ...); deeper than this is damage.
constexpr int kMaxNesting = 64;
// The block B-tree holds one reference to every block itself, as Outlook counts them: a block
// one node uses has cRef 2 and goes when that falls to 1.
constexpr uint16_t kTreeReference = 1;
// Loaded B-tree pages kept in memory after a commit before they are dropped.
constexpr int kCommitsBetweenTrims = 16;
// Blocks written between two starts of the disk on them: the commit's sync then waits for
// about this much instead of for everything since the last commit.
constexpr uint64_t kWritebackEvery = 1 << 20;
}  // namespace

// The two B-trees get this object as their PageStore, so every page they load, write or drop goes
// through ReadPage, WritePage and FreePage below.
NodeDatabase::NodeDatabase(std::unique_ptr<PstFile> file, const Layout& layout, NdbOptions options)
    : file_(std::move(file)),
      layout_(&layout),
      options_(options),
      amap_(layout, options.sizeLimit),
      nbt_(layout, PageType::NodeBTree, *this),
      bbt_(layout, PageType::BlockBTree, *this) {}

NodeDatabase::~NodeDatabase() = default;

// Gives the new file an empty header, empty maps and empty trees, then commits at once so that it
// has a valid header on disk before any caller uses it.
std::unique_ptr<NodeDatabase> NodeDatabase::Create(const std::string& path, FileFormat format, NdbOptions options) {
  auto file = std::make_unique<PstFile>(path, PstFile::Mode::Create);
  std::unique_ptr<NodeDatabase> db(new NodeDatabase(std::move(file), Layout::For(format), options));
  db->header_ = Header::Initial(format);
  db->amap_.InitEmpty();
  db->mapsLoaded_ = true;
  db->nbt_.ResetEmpty();
  db->bbt_.ResetEmpty();
  db->pending_ = true;
  db->Commit();
  return db;
}

std::unique_ptr<NodeDatabase> NodeDatabase::Open(const std::string& path, bool writable, NdbOptions options) {
  auto file = std::make_unique<PstFile>(path, writable ? PstFile::Mode::ReadWrite : PstFile::Mode::ReadOnly);
  // The min keeps the first read inside a file that is shorter than that, so DetectFormat gets the
  // short buffer and reports it as no PST instead of the read failing.
  std::vector<uint8_t> head = file->ReadAt(0, std::min<uint64_t>(file->Size(), 564));
  const FileFormat format = DetectFormat(head.data(), head.size());
  std::unique_ptr<NodeDatabase> db(new NodeDatabase(std::move(file), Layout::For(format), options));
  // The maps are loaded only for a writable open; a read-only database leaves mapsLoaded_ false
  // and FileSize falls back to the file's own size.
  db->LoadCommittedState(writable);
  return db;
}

// Shared by Open and Rollback: re-reads the header from disk and points both B-trees back at its
// committed roots, so every in-memory change to trees and counters is dropped and pending_ is
// cleared.
void NodeDatabase::LoadCommittedState(bool loadMaps) {
  std::vector<uint8_t> head = file_->ReadAt(0, layout_->headerSize);
  header_ = ParseHeader(head.data(), head.size());
  const Root& root = header_.root;
  // A header that claims more bytes than the file has is refused. For example, fileEof 1048576
  // with a file of 900000 bytes throws here.
  if (root.fileEof > file_->Size()) {
    throw NdbError("The file is truncated: its header says " + std::to_string(root.fileEof) + " bytes, it has " +
                   std::to_string(file_->Size()) + " bytes.");
  }
  if (loadMaps) {
    // Only a writable open needs maps to allocate from, and a file whose maps are flagged invalid
    // is refused rather than loaded.
    if (root.amapValid == 0) throw NdbError("The file's allocation maps are marked invalid; it needs repair first.");
    amap_.Load(*file_, root.fileEof);
    mapsLoaded_ = true;
  }
  nbt_.Reset(root.nbt);
  bbt_.Reset(root.bbt);
  pending_ = false;
}

// With the maps loaded this counts space already allocated to uncommitted blocks and pages, which
// the file on disk need not show yet.
uint64_t NodeDatabase::FileSize() const { return mapsLoaded_ ? amap_.FileEnd() : file_->Size(); }

PageBytes NodeDatabase::ReadPage(uint64_t ib, PageType type) {
  PageBytes page;
  file_->ReadAt(ib, page.data(), page.size());
  CheckPage(*layout_, type, ib, page);
  return page;
}

// Pages are allocated page-aligned. SealPage is given the page's type, offset and new BID, and the
// Bref returned is what the calling B-tree records for the page.
Bref NodeDatabase::WritePage(PageType type, PageBytes& page) {
  const uint64_t ib = amap_.Allocate(kPageSize, kPageSize);
  const Bid bid{header_.nextPageBid};
  header_.nextPageBid += 4;
  SealPage(*layout_, type, ib, bid, page);
  file_->WriteAt(ib, page.data(), page.size());
  return Bref{bid, ib};
}

void NodeDatabase::FreePage(const Bref& ref) { amap_.Free(ref.ib, kPageSize); }

std::optional<NodeEntry> NodeDatabase::FindNode(Nid nid) { return nbt_.Find(nid.value); }

void NodeDatabase::PutNode(const NodeEntry& entry) { PutNode(entry, {}); }

// The new entry goes in first and only then are the old trees released, so a block in both that is
// listed in `kept` passes from one to the other with its count unchanged. A node that did not
// exist before releases nothing.
void NodeDatabase::PutNode(const NodeEntry& entry, const KeptBlocks& kept) {
  auto old = nbt_.Find(entry.nid.value);
  nbt_.Put(entry);
  pending_ = true;
  if (old) {
    if (!old->data.IsNull()) ReleaseAt(old->data, 0, kept);
    if (!old->sub.IsNull()) ReleaseAt(old->sub, 0, kept);
  }
}

// An unknown NID is ignored. Otherwise each of the node's two trees gives up the reference the
// node held, and any block left held only by the block B-tree is removed and its space freed.
void NodeDatabase::RemoveNode(Nid nid) {
  auto old = nbt_.Find(nid.value);
  if (!old) return;
  nbt_.Remove(nid.value);
  pending_ = true;
  if (!old->data.IsNull()) Release(old->data);
  if (!old->sub.IsNull()) Release(old->sub);
}

// The counter is per NID type and only ever grows. For example, with next at 5 and indexes 5 and 6
// already in the node B-tree, this returns index 7 and leaves next at 8. Indexes from 1 << 27 on
// are refused.
Nid NodeDatabase::AllocateNid(NidType type) {
  uint32_t& next = header_.nextNid[static_cast<size_t>(type)];
  pending_ = true;
  // Files from other writers do not always keep the counters ahead of their nodes; a NID in
  // use is never handed out again.
  while (true) {
    if (next >= (1u << 27)) throw NdbError("The file has no node IDs left of this type.");
    const Nid nid = Nid::Make(type, next++);
    if (!nbt_.Find(nid.value)) return nid;
  }
}

void NodeDatabase::ForEachNode(const std::function<void(const NodeEntry&)>& visit) { nbt_.ForEach(visit); }
void NodeDatabase::ForEachBlock(const std::function<void(const BlockEntry&)>& visit) { bbt_.ForEach(visit); }

// A BID absent from the block B-tree throws instead of returning an empty entry, so every caller
// below can rely on a found block.
BlockEntry NodeDatabase::BlockOf(Bid bid) {
  auto entry = bbt_.Find(bid.Key());
  if (!entry) throw NdbError("Block " + Hex(bid.value) + " is not in the block B-tree.");
  return *entry;
}

// The on-disk image is read whole. CheckBlock returns the data size, and the resize cuts off
// whatever the image holds beyond it. Only external blocks are decoded, keyed by the BID stored in
// the entry, because WriteBlock writes internal blocks with no encoding.
std::vector<uint8_t> NodeDatabase::ReadBlock(Bid bid) {
  const BlockEntry entry = BlockOf(bid);
  const size_t diskSize = layout_->BlockSizeOnDisk(entry.size);
  std::vector<uint8_t> image = file_->ReadAt(entry.ref.ib, diskSize);
  const size_t size = CheckBlock(*layout_, bid, entry.ref.ib, entry.size, image.data(), image.size());
  image.resize(size);
  if (!bid.IsInternal()) DecodeBlockData(header_.crypt, entry.ref.bid.value, image.data(), image.size());
  return image;
}

// The counter moves in steps of 4, so an internal BID only adds 2 to a value no other block gets.
// For example, with nextBlockBid at 0x100 an internal block gets 0x102 and the counter moves to
// 0x104.
Bid NodeDatabase::NextBid(bool internal) {
  const Bid bid{header_.nextBlockBid | (internal ? 2u : 0u)};
  header_.nextBlockBid += 4;
  return bid;
}

// The sealed image is built directly in the buffer returned by file_->Place. The new entry starts
// with two references: the block B-tree's own and the one handed to the caller.
Bid NodeDatabase::WriteBlock(const uint8_t* data, size_t size, bool internal) {
  if (!file_->writable()) throw NdbError("The file is open for reading only.");
  CheckBlockDataSize(*layout_, size);
  const Bid bid = NextBid(internal);
  const size_t imageSize = layout_->BlockSizeOnDisk(size);
  const uint64_t ib = amap_.Allocate(imageSize, kBlockAlign);
  SealBlockInto(*layout_, bid, ib, data, size, internal ? CryptMethod::None : header_.crypt,
                file_->Place(ib, imageSize));
  unstartedBytes_ += imageSize;
  // Writeback is started each time about 1 MiB of block images has built up since the last start,
  // so that Commit's sync has less left to wait for.
  if (unstartedBytes_ >= kWritebackEvery) {
    file_->StartWriteback();
    unstartedBytes_ = 0;
  }
  bbt_.Put(BlockEntry{Bref{bid, ib}, static_cast<uint16_t>(size), kTreeReference + 1});
  pending_ = true;
  return bid;
}

// A count already at 65535 throws rather than wrapping to 0, which would let the block be freed
// while still in use.
void NodeDatabase::AddRef(Bid bid) {
  BlockEntry entry = BlockOf(bid);
  if (entry.refs == UINT16_MAX) throw NdbError("Block " + Hex(bid.value) + " has too many references.");
  ++entry.refs;
  bbt_.Put(entry);
  pending_ = true;
}

void NodeDatabase::Release(Bid bid) { ReleaseAt(bid, 0, {}); }

// The first byte tells a data tree block from a subnode tree block. For a subnode block, the data
// and subnode BIDs of its entries and the blocks of its children all count as children, since each
// is a reference that block holds.
std::vector<Bid> NodeDatabase::InternalChildren(Bid bid) {
  const std::vector<uint8_t> data = ReadBlock(bid);
  if (!data.empty() && data[0] == kDataTreeBlockType) return ParseDataTreeBlock(*layout_, data).children;
  std::vector<Bid> out;
  const SubnodeTreeBlock block = ParseSubnodeTreeBlock(*layout_, data);
  for (const SubnodeEntry& e : block.entries) {
    if (!e.data.IsNull()) out.push_back(e.data);
    if (!e.sub.IsNull()) out.push_back(e.sub);
  }
  for (const auto& child : block.children) out.push_back(child.second);
  return out;
}

// A kept block's reference passes from the old tree to the new one. When an old block that
// holds kept ones stays (someone else holds it too), the new tree needs references of its own.
void NodeDatabase::ReleaseAt(Bid bid, int depth, const KeptBlocks& kept) {
  // A kept block's reference moves to the new tree, so it is neither decremented nor walked.
  if (kept.count(bid.Key())) return;
  // releasing_ holds the internal blocks whose children are being released right now. Meeting one
  // of them again below itself means the trees form a loop.
  if (depth > kMaxNesting || releasing_.count(bid.Key())) {
    throw NdbError("Block " + Hex(bid.value) + " is part of a loop or nested too deep: the file is damaged.");
  }
  BlockEntry entry = BlockOf(bid);
  pending_ = true;
  // Another holder remains, so only one count goes, and the children stay held by this block. For
  // example, an XXBLOCK with refs 3 drops to 2. If it holds a kept XBLOCK, that XBLOCK is now held
  // by both this surviving block and the new tree, so it gets a reference of its own.
  if (entry.refs > kTreeReference + 1) {
    --entry.refs;
    bbt_.Put(entry);
    if (!kept.empty() && bid.IsInternal()) AddRefKeptBelow(bid, depth, kept);
    return;
  }
  // This is the last holder, so each child loses this block's reference before the block itself
  // goes. Done's destructor takes the key out of releasing_ even when a child throws.
  if (bid.IsInternal()) {
    releasing_.insert(bid.Key());
    struct Done {
      std::set<uint64_t>& set;
      uint64_t key;
      ~Done() { set.erase(key); }
    } done{releasing_, bid.Key()};
    for (Bid child : InternalChildren(bid)) ReleaseAt(child, depth + 1, kept);
  }
  // The space freed is the full on-disk image size, the same amount WriteBlock allocated for this
  // data size.
  bbt_.Remove(bid.Key());
  amap_.Free(entry.ref.ib, layout_->BlockSizeOnDisk(entry.size));
}

// Goes down only through internal children that are not kept. A kept child's own children stay
// held by that child, so they need nothing.
void NodeDatabase::AddRefKeptBelow(Bid bid, int depth, const KeptBlocks& kept) {
  if (depth > kMaxNesting) throw NdbError("Block " + Hex(bid.value) + " is nested too deep: the file is damaged.");
  for (Bid child : InternalChildren(bid)) {
    if (kept.count(child.Key())) {
      AddRef(child);
    } else if (child.IsInternal()) {
      AddRefKeptBelow(child, depth + 1, kept);
    }
  }
}

// `depth` is the level this block must have, with 0 for a leaf. Leaves add their bytes to `total`
// and to whichever outputs are given. Internal blocks are checked before and after their children
// are read.
void NodeDatabase::ReadStreamInto(Bid bid, int depth, std::vector<std::vector<uint8_t>>* blocks,
                                  std::vector<uint8_t>* stream, uint64_t& total) {
  std::vector<uint8_t> data = ReadBlock(bid);
  if (!bid.IsInternal()) {
    total += data.size();
    if (stream) stream->insert(stream->end(), data.begin(), data.end());
    if (blocks) blocks->push_back(std::move(data));
    return;
  }
  const DataTreeBlock tree = ParseDataTreeBlock(*layout_, data);
  if (tree.level != depth) {
    throw NdbError("Data tree block " + Hex(bid.value) + " has level " + std::to_string(tree.level) +
                   " where level " + std::to_string(depth) + " belongs.");
  }
  // Bounds the claimed size by what the entries could hold. For example, a level 1 XBLOCK with 3
  // children can hold at most 3 × maxBlockData bytes, and a level 2 block with 2 children at most
  // 2 × fanout × maxBlockData.
  if (tree.totalSize > tree.children.size() * (depth == 2 ? MaxDataTreeEntries(*layout_) : 1) * layout_->maxBlockData) {
    throw NdbError("Data tree block " + Hex(bid.value) + " claims more data than its entries can hold.");
  }
  const uint64_t before = total;
  for (Bid child : tree.children) {
    // Children of a level 2 block must all be XBLOCKs, and children of a level 1 block must all be
    // data blocks.
    if (child.IsInternal() != (depth == 2)) throw NdbError("Data tree block " + Hex(bid.value) + " mixes levels.");
    ReadStreamInto(child, depth - 1, blocks, stream, total);
  }
  // total - before counts only the bytes found below this block, which must equal what the block
  // claims.
  if (total - before != tree.totalSize) {
    throw NdbError("Data tree block " + Hex(bid.value) + " says " + std::to_string(tree.totalSize) +
                   " bytes but its blocks hold " + std::to_string(total - before) + ".");
  }
}

// For a tree, the top block is read once to learn its level. ReadStreamInto then reads it again
// and checks each lower block against that level minus its distance from the top.
std::vector<uint8_t> NodeDatabase::ReadStream(Bid bid) {
  std::vector<uint8_t> out;
  uint64_t total = 0;
  const int depth = bid.IsInternal() ? kMaxTreeDepth : 0;
  if (bid.IsInternal()) {
    // Start from the level the top block says, within what the format allows.
    const std::vector<uint8_t> top = ReadBlock(bid);
    const DataTreeBlock tree = ParseDataTreeBlock(*layout_, top);
    ReadStreamInto(bid, tree.level, nullptr, &out, total);
  } else {
    ReadStreamInto(bid, depth, nullptr, &out, total);
  }
  return out;
}

// The same walk as ReadStream, but each data block's bytes are kept apart, so WriteStreamBlocks
// can write the stream back with the same block boundaries.
std::vector<std::vector<uint8_t>> NodeDatabase::ReadStreamBlocks(Bid bid) {
  std::vector<std::vector<uint8_t>> out;
  uint64_t total = 0;
  int level = 0;
  if (bid.IsInternal()) level = ParseDataTreeBlock(*layout_, ReadBlock(bid)).level;
  ReadStreamInto(bid, level, &out, nullptr, total);
  return out;
}

// Writes one level of internal blocks per pass, each holding up to fanout children and their
// summed size. The level == 1 test makes at least one pass. For example, with fanout F, 2F+1
// leaves give 3 XBLOCKs and then one XXBLOCK, which is returned. With F*F+1 leaves, level 2 yields
// 2 blocks and the third pass throws.
Bid NodeDatabase::WriteTreeLevels(std::vector<Bid> bids, std::vector<uint32_t> sizes) {
  const size_t fanout = MaxDataTreeEntries(*layout_);
  uint8_t level = 1;
  while (bids.size() > 1 || level == 1) {
    if (level > kMaxTreeDepth) throw NdbError("The stream is too large for one node.");
    std::vector<Bid> upper;
    std::vector<uint32_t> upperSizes;
    for (size_t i = 0; i < bids.size(); i += fanout) {
      DataTreeBlock block;
      block.level = level;
      uint64_t total = 0;
      for (size_t j = i; j < std::min(bids.size(), i + fanout); ++j) {
        block.children.push_back(bids[j]);
        total += sizes[j];
      }
      block.totalSize = static_cast<uint32_t>(total);
      const auto bytes = FormatDataTreeBlock(*layout_, block);
      upper.push_back(WriteBlock(bytes.data(), bytes.size(), true));
      upperSizes.push_back(block.totalSize);
    }
    bids = std::move(upper);
    sizes = std::move(upperSizes);
    ++level;
  }
  return bids.front();
}

// The data is cut into maxBlockData chunks and only the last may be shorter. For example, with
// maxBlockData M, a size of 2M+10 gives blocks of M, M and 10 bytes under one XBLOCK, while a size
// of M or less is a single data block with no tree.
Bid NodeDatabase::WriteStream(const uint8_t* data, size_t size) {
  const size_t chunk = layout_->maxBlockData;
  if (size <= chunk) return WriteBlock(data, size, false);
  if (size > UINT32_MAX) throw NdbError("A stream of " + std::to_string(size) + " bytes is too large for one node.");
  std::vector<Bid> bids;
  std::vector<uint32_t> sizes;
  for (size_t offset = 0; offset < size; offset += chunk) {
    const size_t n = std::min(chunk, size - offset);
    bids.push_back(WriteBlock(data + offset, n, false));
    sizes.push_back(static_cast<uint32_t>(n));
  }
  return WriteTreeLevels(std::move(bids), std::move(sizes));
}

// The caller's block boundaries are kept as given. No blocks at all still gives one empty data
// block, and a single block gets no tree.
Bid NodeDatabase::WriteStreamBlocks(const std::vector<std::vector<uint8_t>>& blocks) {
  if (blocks.empty()) return WriteBlock(nullptr, 0, false);
  if (blocks.size() == 1) return WriteBlock(blocks[0].data(), blocks[0].size(), false);
  std::vector<Bid> bids;
  std::vector<uint32_t> sizes;
  for (const auto& b : blocks) {
    bids.push_back(WriteBlock(b.data(), b.size(), false));
    sizes.push_back(static_cast<uint32_t>(b.size()));
  }
  return WriteTreeLevels(std::move(bids), std::move(sizes));
}

// Only the internal blocks are read, and the leaves' sizes are not looked up. A single data block
// gives one leaf, no chunks and its size from the block B-tree. Any top level other than 1 is
// handled as an XXBLOCK whose children must all be level 1 XBLOCKs.
StreamShape NodeDatabase::ReadStreamShape(Bid bid) {
  StreamShape shape;
  if (!bid.IsInternal()) {
    shape.leaves.push_back(bid);
    shape.total = BlockOf(bid).size;
    return shape;
  }
  const DataTreeBlock top = ParseDataTreeBlock(*layout_, ReadBlock(bid));
  shape.total = top.totalSize;
  if (top.level == 1) {
    shape.leaves = top.children;
    shape.chunks.push_back(bid);
    shape.chunkTotals.push_back(top.totalSize);
  } else {
    uint64_t sum = 0;
    for (Bid chunk : top.children) {
      const DataTreeBlock xblock = ParseDataTreeBlock(*layout_, ReadBlock(chunk));
      if (xblock.level != 1 || !chunk.IsInternal()) throw NdbError("Data tree block " + Hex(bid.value) + " mixes levels.");
      // Only the last XBLOCK of a tree may hold fewer leaves than fit.
      if (!shape.chunks.empty() && shape.leaves.size() % MaxDataTreeEntries(*layout_) != 0) {
        throw NdbError("Data tree block " + Hex(bid.value) + " has a short XBLOCK before its last.");
      }
      shape.leaves.insert(shape.leaves.end(), xblock.children.begin(), xblock.children.end());
      shape.chunks.push_back(chunk);
      shape.chunkTotals.push_back(xblock.totalSize);
      sum += xblock.totalSize;
    }
    if (sum != top.totalSize) throw NdbError("Data tree block " + Hex(bid.value) + " miscounts its bytes.");
  }
  for (Bid leaf : shape.leaves) {
    if (leaf.IsInternal()) throw NdbError("Data tree block " + Hex(bid.value) + " mixes levels.");
  }
  return shape;
}

// Writes each given block in index order. Because the map is ordered, appending works one index at
// a time: with 3 old leaves, {3, 4} appends twice, while {5} throws. newSizes stays empty for each
// leaf that is unchanged.
Bid NodeDatabase::RewriteStream(const StreamShape& old, const std::map<size_t, std::vector<uint8_t>>& blocks,
                                KeptBlocks& kept) {
  const size_t fanout = MaxDataTreeEntries(*layout_);
  std::vector<Bid> leaves = old.leaves;
  std::vector<std::optional<uint32_t>> newSizes(leaves.size());
  for (const auto& [index, bytes] : blocks) {
    if (index > leaves.size()) throw NdbError("A stream's blocks can only grow at its end.");
    if (index == leaves.size()) {
      leaves.emplace_back();
      newSizes.emplace_back();
    }
    leaves[index] = WriteBlock(bytes.data(), bytes.size(), false);
    newSizes[index] = static_cast<uint32_t>(bytes.size());
  }
  if (leaves.size() > fanout * fanout) throw NdbError("The stream is too large for one node.");
  // Old leaves that were not replaced pass into the new tree, so they go into `kept`.
  auto keepLeaves = [&](size_t first, size_t end) {
    for (size_t i = first; i < end && i < old.leaves.size(); ++i) {
      if (!newSizes[i]) kept.insert(leaves[i].Key());
    }
  };
  if (leaves.size() == 1) {
    keepLeaves(0, 1);
    return leaves.front();
  }
  std::vector<Bid> chunks;
  uint64_t total = 0;
  for (size_t first = 0; first < leaves.size(); first += fanout) {
    const size_t end = std::min(leaves.size(), first + fanout);
    const size_t c = first / fanout;
    // An old XBLOCK is reused only if it existed, covers exactly the same leaf range and contains
    // no written leaf. For example, appending a sixth leaf to a stream of 5 under one XBLOCK gives
    // end 6 > 5, so that XBLOCK is rewritten.
    const bool sameLeaves = c < old.chunks.size() && end <= old.leaves.size() &&
                            std::min(old.leaves.size(), first + fanout) == end &&
                            std::none_of(newSizes.begin() + static_cast<long>(first),
                                         newSizes.begin() + static_cast<long>(end), [](const auto& s) { return s.has_value(); });
    if (sameLeaves) {
      kept.insert(old.chunks[c].Key());
      chunks.push_back(old.chunks[c]);
      total += old.chunkTotals[c];
      continue;
    }
    // The old XBLOCK's total less what changed, so that unchanged leaves need no look-up.
    const size_t oldEnd = std::min(end, old.leaves.size());
    // An XBLOCK with no old counterpart, such as when a single-block stream grows to two leaves,
    // gets its unchanged old leaves' sizes looked up instead. With an old total of 10000 and a
    // 4000-byte leaf replaced by 3500 bytes, the result is 10000 − 4000 + 3500 = 9500.
    uint64_t chunkTotal = c < old.chunks.size() ? old.chunkTotals[c] : 0;
    for (size_t i = first; i < oldEnd; ++i) {
      if (c < old.chunks.size() && newSizes[i]) chunkTotal -= BlockOf(old.leaves[i]).size;
      if (c >= old.chunks.size() && !newSizes[i]) chunkTotal += BlockOf(old.leaves[i]).size;
    }
    for (size_t i = first; i < end; ++i) chunkTotal += newSizes[i].value_or(0);
    keepLeaves(first, end);
    DataTreeBlock block;
    block.level = 1;
    block.totalSize = static_cast<uint32_t>(chunkTotal);
    block.children.assign(leaves.begin() + static_cast<long>(first), leaves.begin() + static_cast<long>(end));
    const auto bytes = FormatDataTreeBlock(*layout_, block);
    chunks.push_back(WriteBlock(bytes.data(), bytes.size(), true));
    total += chunkTotal;
  }
  // With one XBLOCK, it is the tree's top and no XXBLOCK is written.
  if (chunks.size() == 1) return chunks.front();
  if (total > UINT32_MAX) throw NdbError("The stream is too large for one node.");
  DataTreeBlock top;
  top.level = 2;
  top.totalSize = static_cast<uint32_t>(total);
  top.children = std::move(chunks);
  const auto bytes = FormatDataTreeBlock(*layout_, top);
  return WriteBlock(bytes.data(), bytes.size(), true);
}

// The NID order is checked across the whole walk, not per block, so duplicate NIDs and disorder
// between leaves both throw. Each level down may be one level lower at most.
void NodeDatabase::CollectSubnodes(Bid bid, int depth, std::vector<SubnodeEntry>& out) {
  if (!bid.IsInternal()) throw NdbError("Subnode tree block " + Hex(bid.value) + " is not an internal block.");
  const SubnodeTreeBlock block = ParseSubnodeTreeBlock(*layout_, ReadBlock(bid));
  if (block.level > depth) throw NdbError("Subnode tree block " + Hex(bid.value) + " is nested too deep.");
  for (const SubnodeEntry& e : block.entries) {
    if (!out.empty() && e.nid <= out.back().nid) {
      throw NdbError("Subnode tree block " + Hex(bid.value) + " lists its nodes out of order.");
    }
    out.push_back(e);
  }
  for (const auto& child : block.children) CollectSubnodes(child.second, block.level - 1, out);
}

std::vector<SubnodeEntry> NodeDatabase::ReadSubnodes(Bid bid) {
  std::vector<SubnodeEntry> out;
  // A null BID means no subnodes. Starting at 1 lets the top be at most one SIBLOCK above its
  // SLBLOCKs.
  if (!bid.IsNull()) CollectSubnodes(bid, 1, out);
  return out;
}

// Entries are taken in the order given and cut into SLBLOCKs, each indexed by its first entry's
// NID. For example, with a leaf maximum of L, 2L+1 entries give 3 SLBLOCKs under one SIBLOCK. An
// empty list returns the null BID, which ReadSubnodes reads back as empty.
Bid NodeDatabase::WriteSubnodes(const std::vector<SubnodeEntry>& entries) {
  if (entries.empty()) return Bid{};
  const size_t leafMax = MaxSubnodeLeafEntries(*layout_);
  std::vector<std::pair<Nid, Bid>> leaves;
  for (size_t i = 0; i < entries.size(); i += leafMax) {
    SubnodeTreeBlock leaf;
    leaf.entries.assign(entries.begin() + static_cast<long>(i),
                        entries.begin() + static_cast<long>(std::min(entries.size(), i + leafMax)));
    const auto bytes = FormatSubnodeTreeBlock(*layout_, leaf);
    leaves.emplace_back(leaf.entries.front().nid, WriteBlock(bytes.data(), bytes.size(), true));
  }
  if (leaves.size() == 1) return leaves.front().second;
  if (leaves.size() > MaxSubnodeChildEntries(*layout_)) throw NdbError("Too many subnodes for one node.");
  SubnodeTreeBlock index;
  index.level = 1;
  index.children = std::move(leaves);
  const auto bytes = FormatSubnodeTreeBlock(*layout_, index);
  return WriteBlock(bytes.data(), bytes.size(), true);
}

void NodeDatabase::WriteHeader() {
  const std::vector<uint8_t> bytes = SerializeHeader(header_);
  file_->WriteAt(0, bytes.data(), bytes.size());
}

// The B-trees are sealed first because writing their pages allocates space. The maps can only be
// written, and FileEnd read, after that.
void NodeDatabase::Commit() {
  if (!file_->writable()) throw NdbError("The file is open for reading only.");
  header_.root.nbt = nbt_.Commit();
  header_.root.bbt = bbt_.Commit();
  amap_.WritePages(*file_);
  header_.root.fileEof = amap_.FileEnd();
  header_.root.amapLast = amap_.LastAMap();
  // The maps just written still mark what this commit freed, so that the old header stays
  // covered; the count is what they will say once that space is released below.
  header_.root.amapFree = amap_.FreeBytes() + amap_.FreedBytes();
  header_.root.pmapFree = 0;
  header_.root.amapValid = kAMapValid;
  // Every commit changes unique, so two committed headers of one file differ even when nothing
  // else in them changed.
  ++header_.unique;
  // Everything the new header refers to must be on disk before the header is.
  file_->Sync();
  WriteHeader();
  // The second sync makes the new header itself durable before any space that the old state used
  // is let go.
  file_->Sync();
  // The old header is gone: what only it used can now be marked free. A crash before these
  // pages are out only leaves that space marked in use.
  amap_.ReleaseFreed();
  amap_.WritePages(*file_);
  file_->Flush();
  pending_ = false;
  // Loaded B-tree pages are dropped only every 16 commits, so pages used again soon need not be
  // read back from disk.
  if (++commitsSinceTrim_ >= kCommitsBetweenTrims) {
    commitsSinceTrim_ = 0;
    nbt_.Trim();
    bbt_.Trim();
  }
}

// A read-only database does not reload maps, because it never loaded them.
void NodeDatabase::Rollback() { LoadCommittedState(file_->writable()); }

// Loads the maps if this open skipped them. It then gathers every page and block extent, recounts
// the references that nodes and internal blocks hold, and checks the counts and the space against
// the block B-tree and the maps.
std::vector<std::string> NodeDatabase::Check() {
  std::vector<std::string> problems;
  try {
    if (!mapsLoaded_) {
      amap_.Load(*file_, header_.root.fileEof);
      mapsLoaded_ = true;
    }
    std::vector<std::pair<uint64_t, uint64_t>> extents;  // offset, size
    std::map<uint64_t, BlockEntry> blocks;
    std::map<uint64_t, uint32_t> counted;
    // References with offset 0 are not recorded as space in use.
    auto notePages = [&](const Bref& ref, uint8_t) {
      if (ref.ib != 0) extents.emplace_back(ref.ib, kPageSize);
    };
    nbt_.ForEachPage(notePages);
    bbt_.ForEachPage(notePages);
    bbt_.ForEach([&](const BlockEntry& e) {
      blocks[e.Key()] = e;
      extents.emplace_back(e.ref.ib, layout_->BlockSizeOnDisk(e.size));
    });
    auto reference = [&](Bid bid, const std::string& from) {
      if (bid.IsNull()) return;
      if (!blocks.count(bid.Key())) {
        problems.push_back(from + " refers to missing block " + Hex(bid.value) + ".");
        return;
      }
      ++counted[bid.Key()];
    };
    nbt_.ForEach([&](const NodeEntry& n) {
      reference(n.data, "Node " + Hex(n.nid.value));
      reference(n.sub, "Node " + Hex(n.nid.value));
    });
    // Every block is read, data blocks too, so damage anywhere is reported. A block that fails
    // adds its error and the walk goes on.
    for (const auto& [key, entry] : blocks) {
      try {
        const std::vector<uint8_t> data = ReadBlock(entry.ref.bid);
        if (!entry.ref.bid.IsInternal()) continue;
        const std::string from = "Block " + Hex(entry.ref.bid.value);
        if (!data.empty() && data[0] == kDataTreeBlockType) {
          for (Bid child : ParseDataTreeBlock(*layout_, data).children) reference(child, from);
        } else {
          const SubnodeTreeBlock sub = ParseSubnodeTreeBlock(*layout_, data);
          for (const SubnodeEntry& e : sub.entries) {
            reference(e.data, from);
            reference(e.sub, from);
          }
          for (const auto& child : sub.children) reference(child.second, from);
        }
      } catch (const NdbError& e) {
        problems.push_back(e.what());
      }
    }
    for (const auto& [key, entry] : blocks) {
      // For example, a block referenced by one node must have refs 2: one counted here plus the
      // block B-tree's own.
      if (counted[key] + kTreeReference != entry.refs) {
        problems.push_back("Block " + Hex(entry.ref.bid.value) + " has " + std::to_string(entry.refs) +
                           " references recorded and " + std::to_string(counted[key] + kTreeReference) +
                           " found, counting the block tree's own.");
      }
    }
    std::sort(extents.begin(), extents.end());
    for (size_t i = 0; i < extents.size(); ++i) {
      const auto [ib, size] = extents[i];
      if (!amap_.IsAllocated(ib, size)) problems.push_back("Space at " + Hex(ib) + " is used but free in the AMaps.");
      // Extents are sorted by offset, so overlap shows between neighbours. For example, 512 bytes
      // at 0x4000 followed by an extent at 0x4100 are reported.
      if (i + 1 < extents.size() && ib + size > extents[i + 1].first) {
        problems.push_back("Space at " + Hex(ib) + " is used twice.");
      }
    }
    uint64_t used = amap_.FixedPageBytes();
    for (const auto& extent : extents) used += extent.second;
    // Space the maps mark in use, past the first AMap, must equal the fixed pages plus every
    // extent found. This is checked only with no uncommitted changes.
    if (!pending_ && used != amap_.FileEnd() - kFirstAMapOffset - amap_.FreeBytes()) {
      problems.push_back("The AMaps mark " +
                         std::to_string(amap_.FileEnd() - kFirstAMapOffset - amap_.FreeBytes() - used) +
                         " bytes in use that nothing uses.");
    }
    // A header count above the maps' count is reported as in-use space that nothing uses. Any
    // other difference is reported with both numbers.
    if (!pending_ && header_.root.amapFree > amap_.FreeBytes()) {
      problems.push_back("The header counts " + std::to_string(header_.root.amapFree - amap_.FreeBytes()) +
                         " free bytes more than the AMaps: space in use that nothing uses.");
    } else if (!pending_ && header_.root.amapFree != amap_.FreeBytes()) {
      problems.push_back("The header counts " + std::to_string(header_.root.amapFree) +
                         " free bytes, the AMaps " + std::to_string(amap_.FreeBytes()) + ".");
    }
  } catch (const NdbError& e) {
    problems.push_back(e.what());
  }
  return problems;
}

}  // namespace pst::ndb
