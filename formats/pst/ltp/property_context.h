// Property contexts (MS-PST 2.3.3): an object's properties as a heap B-tree of property ID to
// type and value, small values inline or in the heap, large ones in subnodes.
#pragma once

#include <map>
#include <vector>

#include "formats/mapi/prop_value.h"
#include "formats/pst/ltp/heap.h"
#include "formats/pst/ltp/subnode_builder.h"
#include "formats/pst/ndb/node_database.h"

namespace pst::ltp {

using PropertyMap = std::map<uint16_t, mapi::PropValue>;
// Values by property ID that lie elsewhere, for a writer that lends them instead of copying.
using PropertyRefs = std::map<uint16_t, const mapi::PropValue*>;
// The values of props, lent: props must outlive what is returned.
PropertyRefs RefsTo(const PropertyMap& props);

// What a node holds: its heap blocks and its subnodes.
struct NodeData {
  std::vector<std::vector<uint8_t>> heap;
  std::vector<ndb::SubnodeEntry> subnodes;

  static NodeData Read(ndb::NodeDatabase& db, ndb::Bid data, ndb::Bid sub);
  // A value's bytes: a heap allocation or a subnode's stream.
  std::vector<uint8_t> ReadHnid(ndb::NodeDatabase& db, const HeapReader& heap, Hnid hnid) const;
};

PropertyMap ReadPropertyContext(ndb::NodeDatabase& db, const NodeData& node);
// Values too large for the heap go to subnodes listed in `subnodes`.
std::vector<std::vector<uint8_t>> WritePropertyContext(ndb::NodeDatabase& db, const PropertyMap& props,
                                                       SubnodeBuilder& subnodes);
std::vector<std::vector<uint8_t>> WritePropertyContext(ndb::NodeDatabase& db, const PropertyRefs& props,
                                                       SubnodeBuilder& subnodes);

// Stores a variable value in the heap or, when large, in a new subnode.
Hnid StoreValue(ndb::NodeDatabase& db, HeapWriter& heap, SubnodeBuilder& subnodes, const std::vector<uint8_t>& bytes);

}  // namespace pst::ltp
