// The subnodes a node's heap refers to, collected while the heap is written. Each entry
// holds the references of its blocks until the list is written with the node.
#pragma once

#include <algorithm>
#include <vector>

#include "formats/pst/ndb/block.h"

namespace pst::ltp {

class SubnodeBuilder {
 public:
  // A subnode for a value too large for the heap; its NID is local to the node.
  ndb::Nid AddValue(ndb::Bid data) {
    const ndb::Nid nid = ndb::Nid::Make(ndb::NidType::Ltp, nextLtpIndex_++);
    entries_.push_back({nid, data, ndb::Bid{}});
    return nid;
  }
  void Add(const ndb::SubnodeEntry& entry) { entries_.push_back(entry); }
  // Entries in NID order, as the subnode tree keeps them.
  std::vector<ndb::SubnodeEntry> Sorted() const {
    auto out = entries_;
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.nid < b.nid; });
    return out;
  }

 private:
  std::vector<ndb::SubnodeEntry> entries_;
  uint32_t nextLtpIndex_ = 1;
};

}  // namespace pst::ltp
