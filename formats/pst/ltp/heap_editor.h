// Changes to a heap already in the file that touch only the pages they change: pages are read
// when first used and only changed ones are written again, so that a large table grows by
// rewriting a few blocks instead of all of them.
#pragma once

#include <map>
#include <vector>

#include "formats/pst/ltp/heap.h"
#include "formats/pst/ndb/node_database.h"

namespace pst::ltp {

class HeapEditor {
 public:
  // `data` is the node's data tree, which holds the heap.
  HeapEditor(ndb::NodeDatabase& db, ndb::Bid data);
  Hid userRoot();
  ClientSignature client();
  std::vector<uint8_t> Get(Hid hid);
  // On the last page, or on a new one when it is full.
  Hid Allocate(const std::vector<uint8_t>& bytes);
  // In place when the allocation's page has room; elsewhere otherwise. Returns its HID.
  Hid Replace(Hid hid, const std::vector<uint8_t>& bytes);
  // The allocation keeps its HID with no bytes, as the format frees them.
  void Free(Hid hid);
  // Writes the changed pages and returns the heap's new data tree; what it shares with the
  // old tree is added to `kept`.
  ndb::Bid Finish(ndb::KeptBlocks& kept);

 private:
  struct Page {
    std::vector<uint8_t> header;
    std::vector<std::vector<uint8_t>> allocs;
    bool dirty = false;
    size_t DataBytes() const;
  };
  Page& PageAt(size_t index);
  std::vector<uint8_t>& Allocation(Hid hid, Page*& page);
  bool Fits(size_t index, const Page& page, size_t extraBytes, size_t extraAllocs) const;

  ndb::NodeDatabase& db_;
  ndb::Bid data_;
  ndb::StreamShape shape_;
  size_t pageCount_;
  std::map<size_t, Page> pages_;
};

}  // namespace pst::ltp
