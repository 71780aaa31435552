/*
 * Reads and writes property contexts. A property context is a heap whose user root is a B-tree
 * keyed by the two-byte property ID; each record holds a two-byte type and a four-byte value. On
 * reading, a value is decoded from the record itself when its type is fixed and at most four bytes
 * wide, and through the HNID stored there otherwise. Writing does the reverse, with StoreValue
 * choosing by size between a heap allocation and a new subnode.
 */
#include "formats/pst/ltp/property_context.h"

#include "formats/pst/ltp/bth.h"
#include "formats/pst/ltp/value_codec.h"
#include "formats/pst/ndb/byte_order.h"

namespace pst::ltp {

using mapi::PropType;

namespace {
// Values of these types live in the four bytes of the record itself.
bool IsInline(PropType type) {
  // A type with no fixed size, or one wider than four bytes, goes through an HNID instead.
  const auto size = mapi::FixedSize(type);
  return size && *size <= 4;
}
}  // namespace

NodeData NodeData::Read(ndb::NodeDatabase& db, ndb::Bid data, ndb::Bid sub) {
  // The heap's blocks and the subnode list are read up front; ReadHnid and ReadPropertyContext
  // then work only on this copy.
  return {db.ReadStreamBlocks(data), db.ReadSubnodes(sub)};
}

std::vector<uint8_t> NodeData::ReadHnid(ndb::NodeDatabase& db, const HeapReader& heap, Hnid hnid) const {
  // An HNID of 0 yields no bytes rather than an error.
  if (hnid == 0) return {};
  if (IsHid(hnid)) {
    const auto bytes = heap.Get(hnid);
    return {bytes.begin(), bytes.end()};
  }
  // Any other non-HID value is taken as a subnode NID and looked up linearly among this node's
  // subnodes.
  for (const auto& e : subnodes) {
    if (e.nid.value == hnid) return db.ReadStream(e.data);
  }
  throw LtpError("A value refers to subnode " + ndb::Hex(hnid) + ", which its node does not have.");
}

PropertyMap ReadPropertyContext(ndb::NodeDatabase& db, const NodeData& node) {
  HeapReader heap(node.heap);
  if (heap.client() != ClientSignature::PropertyContext) throw LtpError("The node is not a property context.");
  const BthContent bth = ReadBth(heap, heap.userRoot());
  // Records must be a 2-byte property ID followed by 6 bytes of type and value; any other shape is
  // refused.
  if (bth.keySize != 2 || bth.dataSize != 6) throw LtpError("A property context has records of the wrong size.");
  PropertyMap out;
  for (const BthRecord& r : bth.records) {
    const uint16_t id = common::ReadLe<uint16_t>(r.key.data());
    const uint16_t rawType = common::ReadLe<uint16_t>(r.data.data());
    const uint32_t value = common::ReadLe<uint32_t>(r.data.data() + 2);
    if (!mapi::IsKnownPropType(rawType)) continue;  // kept by nobody we serve
    const auto type = static_cast<PropType>(rawType);
    if (IsInline(type)) {
      // An inline value is decoded straight from the record's four value bytes, which are never
      // followed as an HNID.
      out.emplace(id, DecodeValue(type, std::span<const uint8_t>(r.data.data() + 2, 4)));
    } else {
      const auto bytes = node.ReadHnid(db, heap, value);
      // If an ID appears twice, the first record wins, because map emplace does not overwrite.
      out.emplace(id, DecodeValue(type, bytes));
    }
  }
  return out;
}

Hnid StoreValue(ndb::NodeDatabase& db, HeapWriter& heap, SubnodeBuilder& subnodes, const std::vector<uint8_t>& bytes) {
  // A value of exactly kMaxHeapAllocation bytes still goes into the heap.
  if (bytes.size() <= kMaxHeapAllocation) return heap.Allocate(bytes);
  return subnodes.AddValue(db.WriteStream(bytes.data(), bytes.size())).value;
}

PropertyRefs RefsTo(const PropertyMap& props) {
  PropertyRefs refs;
  // props is already in ID order, so hinting at the end each time builds the map in linear time.
  for (const auto& [id, value] : props) refs.emplace_hint(refs.end(), id, &value);
  return refs;
}

std::vector<std::vector<uint8_t>> WritePropertyContext(ndb::NodeDatabase& db, const PropertyMap& props,
                                                       SubnodeBuilder& subnodes) {
  return WritePropertyContext(db, RefsTo(props), subnodes);
}

std::vector<std::vector<uint8_t>> WritePropertyContext(ndb::NodeDatabase& db, const PropertyRefs& props,
                                                       SubnodeBuilder& subnodes) {
  HeapWriter heap(db.layout(), ClientSignature::PropertyContext);
  BthContent bth;
  bth.keySize = 2;
  bth.dataSize = 6;
  std::vector<const mapi::PropValue*> values;
  for (const auto& [id, value] : props) {
    // Null and Unspecified values get no record at all.
    if (value->type() == PropType::Null || value->type() == PropType::Unspecified) continue;
    BthRecord r;
    r.key.resize(2);
    common::WriteLe<uint16_t>(r.key.data(), id);
    bth.records.push_back(std::move(r));
    // values stays parallel to bth.records, so the callback's record index picks the matching
    // value.
    values.push_back(value);
  }
  // Values go after the B-tree, which Outlook puts first.
  heap.SetUserRoot(WriteBth(heap, bth, [&](size_t record) {
    const mapi::PropValue& value = *values[record];
    std::vector<uint8_t> data(6, 0);
    common::WriteLe<uint16_t>(data.data(), static_cast<uint16_t>(value.type()));
    // Binary values are stored as they are, from where they lie: an attachment's can be many
    // megabytes.
    const std::vector<uint8_t>* stored = value.As<std::vector<uint8_t>>();
    // Other types are encoded into a local buffer, and bytes refers to whichever of the two holds
    // the value.
    const std::vector<uint8_t> encoded = stored ? std::vector<uint8_t>() : EncodeValue(value);
    const std::vector<uint8_t>& bytes = stored ? *stored : encoded;
    if (IsInline(value.type())) {
      // The inline value is copied over the zeroed four bytes, so a shorter value leaves the rest
      // zero.
      std::copy(bytes.begin(), bytes.end(), data.begin() + 2);
    } else {
      common::WriteLe<uint32_t>(data.data() + 2, StoreValue(db, heap, subnodes, bytes));
    }
    return data;
  }));
  return heap.Finish();
}

}  // namespace pst::ltp
