// The node database (MS-PST 2.2.2, 2.6.1): a PST file as nodes, each a data stream and a
// tree of subnodes, stored in blocks found through the node and block B-trees.
//
// Changes collect until Commit. Blocks and pages go to free space only; Commit writes the
// B-trees' changed pages, then the AMaps, then - after flushing all of it - the header. A
// process that dies before the header is written leaves the file exactly as it was.
//
// Reference counts: the block B-tree holds one reference to each block, and whoever stores a
// BID holds one more. Write* hands the caller
// one reference; PutNode and WriteSubnodes take over the references they are given; AddRef
// lets a caller keep a block it does not own in a new structure.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/pst/ndb/allocation_map.h"
#include "formats/pst/ndb/block.h"
#include "formats/pst/ndb/btree.h"
#include "formats/pst/ndb/header.h"
#include "formats/pst/ndb/page.h"
#include "formats/pst/ndb/pst_file.h"

namespace pst::ndb {

// A data tree's leaves and the XBLOCKs right above them, which is what rewriting a few of its
// leaves needs: the leaves themselves are not read.
struct StreamShape {
  std::vector<Bid> leaves;
  // One per run of MaxDataTreeEntries leaves (the tree's top itself when it has one level),
  // none when the stream is a single block.
  std::vector<Bid> chunks;
  std::vector<uint32_t> chunkTotals;
  uint64_t total = 0;
};

// Blocks that pass from a node's old trees to its new ones: their counts stay as they are.
using KeptBlocks = std::set<uint64_t>;

struct NdbOptions {
  // The file never grows past this many bytes (and never past what its format can address).
  uint64_t sizeLimit = UINT64_MAX;
};

class NodeDatabase final : private PageStore {
 public:
  static std::unique_ptr<NodeDatabase> Create(const std::string& path, FileFormat format, NdbOptions options = {});
  static std::unique_ptr<NodeDatabase> Open(const std::string& path, bool writable, NdbOptions options = {});
  ~NodeDatabase() override;

  const Layout& layout() const { return *layout_; }
  const Header& header() const { return header_; }
  bool writable() const { return file_->writable(); }
  const std::string& path() const { return file_->path(); }
  // Bytes the file takes, with everything written so far (committed or not).
  uint64_t FileSize() const;

  // Nodes.
  std::optional<NodeEntry> FindNode(Nid nid);
  void PutNode(const NodeEntry& entry);
  // The same, for new trees that share blocks with the node's old ones (`kept`, see
  // RewriteStream): those keep their counts when nothing else holds the old trees.
  void PutNode(const NodeEntry& entry, const KeptBlocks& kept);
  void RemoveNode(Nid nid);
  Nid AllocateNid(NidType type);
  void ForEachNode(const std::function<void(const NodeEntry&)>& visit);
  void ForEachBlock(const std::function<void(const BlockEntry&)>& visit);

  // Blocks. ReadBlock returns the data decoded.
  std::vector<uint8_t> ReadBlock(Bid bid);
  Bid WriteBlock(const uint8_t* data, size_t size, bool internal);
  void AddRef(Bid bid);
  void Release(Bid bid);

  // Data trees: one stream across data blocks, through XBLOCKs and XXBLOCKs when large.
  std::vector<uint8_t> ReadStream(Bid bid);
  std::vector<std::vector<uint8_t>> ReadStreamBlocks(Bid bid);
  Bid WriteStream(const uint8_t* data, size_t size);
  Bid WriteStreamBlocks(const std::vector<std::vector<uint8_t>>& blocks);
  StreamShape ReadStreamShape(Bid bid);
  // A new data tree of the old one's leaves with `blocks` in place of the leaves at their
  // indexes (the index after the last leaf appends). XBLOCKs holding no changed leaf are
  // reused; the old blocks the new tree holds are added to `kept`, for PutNode. The caller
  // holds one reference to what it returns.
  Bid RewriteStream(const StreamShape& old, const std::map<size_t, std::vector<uint8_t>>& blocks, KeptBlocks& kept);

  // Subnode trees, entries sorted by NID.
  std::vector<SubnodeEntry> ReadSubnodes(Bid bid);
  Bid WriteSubnodes(const std::vector<SubnodeEntry>& entries);

  void Commit();
  // Forgets every change since the last commit.
  void Rollback();

  // Walks the whole file and lists every inconsistency found: unreadable pages or blocks,
  // reference counts that do not match, space used but not marked, overlapping space.
  std::vector<std::string> Check();

 private:
  NodeDatabase(std::unique_ptr<PstFile> file, const Layout& layout, NdbOptions options);
  void LoadCommittedState(bool loadMaps);
  void WriteHeader();

  PageBytes ReadPage(uint64_t ib, PageType type) override;
  Bref WritePage(PageType type, PageBytes& page) override;
  void FreePage(const Bref& ref) override;

  BlockEntry BlockOf(Bid bid);
  void ReadStreamInto(Bid bid, int depth, std::vector<std::vector<uint8_t>>* blocks, std::vector<uint8_t>* stream,
                      uint64_t& total);
  void CollectSubnodes(Bid bid, int depth, std::vector<SubnodeEntry>& out);
  Bid WriteTreeLevels(std::vector<Bid> bids, std::vector<uint32_t> sizes);
  Bid NextBid(bool internal);
  void ReleaseAt(Bid bid, int depth, const KeptBlocks& kept);
  void AddRefKeptBelow(Bid bid, int depth, const KeptBlocks& kept);
  std::vector<Bid> InternalChildren(Bid bid);

  std::unique_ptr<PstFile> file_;
  const Layout* layout_;
  NdbOptions options_;
  Header header_;
  AllocationMap amap_;
  bool mapsLoaded_ = false;
  BTree<NodeEntry> nbt_;
  BTree<BlockEntry> bbt_;
  bool pending_ = false;
  int commitsSinceTrim_ = 0;
  uint64_t unstartedBytes_ = 0;
  std::set<uint64_t> releasing_;
};

}  // namespace pst::ndb
