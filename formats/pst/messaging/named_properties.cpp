/*
 * Loads and saves the name-to-ID map node. Load rebuilds three structures from the node's GUID,
 * entry and string streams: guids_ for the property sets the file lists, names_ indexed by ID
 * minus 0x8000, and ids_ for the reverse lookup. IdFor appends a new name and sets dirty_. Save
 * rewrites the whole node from names_, rebuilding the streams and hash buckets. IDs allocated
 * without a prior Load start at 0x8000, whatever the store's node already holds.
 */
#include "formats/pst/messaging/named_properties.h"

#include <cstring>

#include "common/crc32.h"
#include "formats/mapi/text.h"
#include "formats/pst/ltp/property_context.h"
#include "formats/pst/messaging/messaging_error.h"
#include "formats/pst/ndb/byte_order.h"

namespace pst::messaging {

namespace {
const ndb::Nid kNameToIdMap{0x61};
constexpr uint16_t kBucketCountProp = 0x0001;
constexpr uint16_t kGuidStreamProp = 0x0002;
constexpr uint16_t kEntryStreamProp = 0x0003;
constexpr uint16_t kStringStreamProp = 0x0004;
constexpr uint16_t kFirstBucketProp = 0x1000;
constexpr uint32_t kBucketCount = 251;
constexpr uint16_t kGuidMapi = 1;
constexpr uint16_t kGuidPublicStrings = 2;
constexpr size_t kMaxNames = 0x7FFF;

const mapi::Bytes* BinaryOf(const ltp::PropertyMap& props, uint16_t id) {
  auto it = props.find(id);
  return it == props.end() ? nullptr : it->second.As<mapi::Bytes>();
}
}  // namespace

void NamedProperties::Load(ndb::NodeDatabase& db) {
  guids_.clear();
  names_.clear();
  ids_.clear();
  dirty_ = false;
  const auto node = db.FindNode(kNameToIdMap);
  if (!node) return;
  const ltp::PropertyMap props = ltp::ReadPropertyContext(db, ltp::NodeData::Read(db, node->data, node->sub));
  if (const auto* g = BinaryOf(props, kGuidStreamProp)) {
    // The GUID stream holds 16-byte GUIDs; trailing bytes shorter than one GUID are ignored.
    for (size_t i = 0; i + 16 <= g->size(); i += 16) {
      mapi::Guid guid;
      std::memcpy(guid.bytes.data(), g->data() + i, 16);
      guids_.push_back(guid);
    }
  }
  const auto* entries = BinaryOf(props, kEntryStreamProp);
  const auto* strings = BinaryOf(props, kStringStreamProp);
  if (!entries) return;
  // Each 8-byte entry holds a value (a LID, or an offset into the string stream), then the GUID
  // index shifted left one bit with the string-kind bit, then the index that gives ID 0x8000 +
  // index. For example, a guidAndKind of 7 is GUID index 3, which is guids_[0], with a string
  // name.
  for (size_t i = 0; i + 8 <= entries->size(); i += 8) {
    const uint8_t* e = entries->data() + i;
    const uint32_t value = common::ReadLe<uint32_t>(e);
    const uint16_t guidAndKind = common::ReadLe<uint16_t>(e + 4);
    const uint16_t index = common::ReadLe<uint16_t>(e + 6);
    const uint16_t guidIndex = guidAndKind >> 1;
    mapi::PropName name;
    if (guidIndex == kGuidMapi) {
      name.set = mapi::guids::kPsMapi;
    } else if (guidIndex == kGuidPublicStrings) {
      name.set = mapi::guids::kPsPublicStrings;
    } else if (guidIndex >= 3 && guidIndex - 3u < guids_.size()) {
      name.set = guids_[guidIndex - 3];
    } else {
      throw MessagingError("The name-to-ID map names a property set it does not list.");
    }
    if (guidAndKind & 1) {
      // The checks run in this order: the offset is within the stream, then 4 length bytes fit,
      // then the length fits after them. Each subtraction therefore stays non-negative.
      if (!strings || value > strings->size() || strings->size() - value < 4 ||
          common::ReadLe<uint32_t>(strings->data() + value) > strings->size() - value - 4) {
        throw MessagingError("The name-to-ID map has a string name outside its string stream.");
      }
      name.id = mapi::Utf16LeBytesToString(strings->data() + value + 4, common::ReadLe<uint32_t>(strings->data() + value));
    } else {
      name.id = value;
    }
    if (index >= kMaxNames) throw MessagingError("The name-to-ID map has an ID out of range.");
    // Entries may arrive in any order and leave gaps. A gap holds a default name with no matching
    // ids_ entry, and a duplicated name ends up in ids_ under its last index.
    if (names_.size() <= index) names_.resize(index + 1);
    names_[index] = name;
    ids_[name] = static_cast<uint16_t>(0x8000 + index);
  }
}

std::optional<uint16_t> NamedProperties::Find(const mapi::PropName& name) const {
  auto it = ids_.find(name);
  if (it == ids_.end()) return std::nullopt;
  return it->second;
}

// A new ID is 0x8000 plus the name's position, so the order of calls fixes the IDs. With
// kMaxNames, the last ID possible is 0xFFFE.
uint16_t NamedProperties::IdFor(const mapi::PropName& name) {
  if (auto id = Find(name)) return *id;
  if (names_.size() >= kMaxNames) throw MessagingError("The store has no named property IDs left.");
  names_.push_back(name);
  const auto id = static_cast<uint16_t>(0x8000 + names_.size() - 1);
  ids_[name] = id;
  dirty_ = true;
  return id;
}

std::optional<mapi::PropName> NamedProperties::NameOf(uint16_t id) const {
  if (id < 0x8000 || id - 0x8000u >= names_.size()) return std::nullopt;
  const mapi::PropName& name = names_[id - 0x8000];
  // A slot whose name ids_ maps to another ID (a gap or a duplicate) names nothing for this ID.
  if (ids_.find(name) == ids_.end() || ids_.at(name) != id) return std::nullopt;
  return name;
}

void NamedProperties::Save(ndb::NodeDatabase& db) {
  // A store that has no node yet always gets one written, even with nothing added.
  if (!dirty_ && db.FindNode(kNameToIdMap)) return;
  mapi::Bytes guidStream, entryStream, stringStream;
  std::vector<mapi::Bytes> buckets(kBucketCount);
  // Index 1 and index 2 stand for the two well-known sets, and 3 upward for guids_. A set that is
  // not yet listed is appended, which is why the GUID stream is built only after the loop.
  auto guidIndexOf = [&](const mapi::Guid& g) -> uint16_t {
    if (g == mapi::guids::kPsMapi) return kGuidMapi;
    if (g == mapi::guids::kPsPublicStrings) return kGuidPublicStrings;
    for (size_t i = 0; i < guids_.size(); ++i) {
      if (guids_[i] == g) return static_cast<uint16_t>(i + 3);
    }
    guids_.push_back(g);
    return static_cast<uint16_t>(guids_.size() + 2);
  };
  for (size_t i = 0; i < names_.size(); ++i) {
    const mapi::PropName& name = names_[i];
    if (ids_.find(name) == ids_.end()) continue;  // a gap left by a damaged map
    const uint16_t guidIndex = guidIndexOf(name.set);
    uint32_t value = 0, hash = 0;
    uint16_t kind = 0;
    if (name.IsString()) {
      const std::string bytes = mapi::StringToUtf16LeBytes(std::get<std::u16string>(name.id));
      value = static_cast<uint32_t>(stringStream.size());
      ByteWriter(stringStream).U32(static_cast<uint32_t>(bytes.size()));
      stringStream.insert(stringStream.end(), bytes.begin(), bytes.end());
      while (stringStream.size() % 4) stringStream.push_back(0);
      // The CRC32 of the UTF-16LE bytes is the bucket hash for a string name; a numeric name's
      // hash is its LID.
      hash = common::RawCrc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      kind = 1;
    } else {
      value = std::get<uint32_t>(name.id);
      hash = value;
    }
    const auto guidAndKind = static_cast<uint16_t>((guidIndex << 1) | kind);
    ByteWriter entry(entryStream);
    entry.U32(value);
    entry.U16(guidAndKind);
    entry.U16(static_cast<uint16_t>(i));
    // The bucket follows the entry's own value (a string's offset, not its hash), as Outlook
    // places it; the bucket entry then carries the hash.
    ByteWriter bucket(buckets[(value ^ guidAndKind) % kBucketCount]);
    bucket.U32(hash);
    bucket.U16(guidAndKind);
    bucket.U16(static_cast<uint16_t>(i));
  }
  for (const mapi::Guid& g : guids_) guidStream.insert(guidStream.end(), g.bytes.begin(), g.bytes.end());
  ltp::PropertyMap props;
  props[kBucketCountProp] = mapi::PropValue::Int32(kBucketCount);
  props[kGuidStreamProp] = mapi::PropValue::Binary(guidStream);
  props[kEntryStreamProp] = mapi::PropValue::Binary(entryStream);
  props[kStringStreamProp] = mapi::PropValue::Binary(stringStream);
  // Only non-empty buckets become properties. For example, LID 0x8552 in guids_[0] has a
  // guidAndKind of 6, giving 0x8554 % 251 = 247 and so property 0x10F7.
  for (uint32_t b = 0; b < kBucketCount; ++b) {
    if (!buckets[b].empty()) props[static_cast<uint16_t>(kFirstBucketProp + b)] = mapi::PropValue::Binary(buckets[b]);
  }
  ltp::SubnodeBuilder subnodes;
  const auto heap = ltp::WritePropertyContext(db, props, subnodes);
  db.PutNode({kNameToIdMap, db.WriteStreamBlocks(heap), db.WriteSubnodes(subnodes.Sorted()), ndb::Nid{}});
  // Cleared only after the node is stored, so a throw while writing leaves the map still marked
  // dirty.
  dirty_ = false;
}

}  // namespace pst::messaging
