/*
 * Gives named properties ids from kFirstNamedId upward, in the order they are first asked for. The
 * map is written as the name-ID storage's GUID, entry, string and hash-bucket streams, and read
 * back from them. IdFor fills ids_ and names_ together while encoding, and WriteTo walks names_ in
 * id order. ReadFrom rebuilds both maps and skips entries that are damaged or repeated.
 */
#include "formats/msg/named_property_map.h"

#include <algorithm>
#include <cstdio>

#include "common/byte_order.h"
#include "common/crc32.h"
#include "formats/mapi/text.h"
#include "formats/msg/msg_layout.h"

namespace msg {
namespace {

constexpr char kGuidStream[] = "__substg1.0_00020102";
constexpr char kEntryStream[] = "__substg1.0_00030102";
constexpr char kStringStream[] = "__substg1.0_00040102";
// There are 31 buckets.
constexpr uint32_t kBucketCount = 0x1F;
// GUID indexes 1 and 2 stand for PS_MAPI and PS_PUBLIC_STRINGS; the GUID stream starts at 3.
constexpr uint16_t kFirstStreamGuidIndex = 3;
// Ids run from kFirstNamedId to 0xFFFE inclusive.
constexpr size_t kMaxNamedProperties = 0xFFFE - mapi::kFirstNamedId + 1;

std::string BucketName(uint32_t bucket) {
  char text[32];
  // Bucket 5 gives "__substg1.0_10050102".
  std::snprintf(text, sizeof text, "__substg1.0_%04X0102", 0x1000 + bucket);
  return text;
}

// The standard CRC-32 (as zlib computes it) of the name's UTF-16LE bytes.
uint32_t NameCrc(const std::string& utf16le) {
  const auto* data = reinterpret_cast<const uint8_t*>(utf16le.data());
  return ~common::RawCrc32(data, utf16le.size(), 0xFFFFFFFFu);
}

}  // namespace

uint16_t NamedPropertyMap::IdFor(const mapi::PropName& name) {
  auto it = ids_.find(name);
  if (it != ids_.end()) return it->second;
  if (ids_.size() >= kMaxNamedProperties) throw MsgError("too many named properties for one .msg file");
  // Ids are dense: the nth new name gets kFirstNamedId + n.
  auto id = static_cast<uint16_t>(mapi::kFirstNamedId + ids_.size());
  ids_.emplace(name, id);
  names_.emplace(id, name);
  return id;
}

const mapi::PropName* NamedPropertyMap::NameOf(uint16_t id) const {
  auto it = names_.find(id);
  return it == names_.end() ? nullptr : &it->second;
}

void NamedPropertyMap::WriteTo(Storage& root) const {
  Storage& storage = root.AddStorage(layout::kNameIdStorage);
  Bytes guids, entries, strings;
  std::vector<mapi::Guid> guidOrder;
  std::map<uint32_t, Bytes> buckets;
  for (const auto& [id, name] : names_) {
    uint16_t guidIndex;
    if (name.set == mapi::guids::kPsMapi) {
      guidIndex = 1;
    } else if (name.set == mapi::guids::kPsPublicStrings) {
      guidIndex = 2;
    } else {
      auto found = std::find(guidOrder.begin(), guidOrder.end(), name.set);
      if (found == guidOrder.end()) {
        guidOrder.push_back(name.set);
        guids.insert(guids.end(), name.set.bytes.begin(), name.set.bytes.end());
        found = guidOrder.end() - 1;
      }
      guidIndex = static_cast<uint16_t>(kFirstStreamGuidIndex + (found - guidOrder.begin()));
    }
    const uint32_t kind = name.IsString() ? 1 : 0;
    // The property index is in the high 16 bits, the GUID index shifted left by one in the middle,
    // and the kind in bit 0. For example, index 2 with GUID 3 and a string name gives 0x00020007.
    const uint32_t indexAndKind = uint32_t(id - mapi::kFirstNamedId) << 16 | uint32_t(guidIndex) << 1 | kind;
    uint32_t key;
    if (name.IsString()) {
      std::string utf16 = mapi::StringToUtf16LeBytes(std::get<std::u16string>(name.id));
      // A string entry holds the name's offset in the string stream. There the name is a 4-byte
      // length and its UTF-16LE bytes, padded to 4: 5 units take 4 + 10 = 14 bytes, padded to 16.
      common::AppendLe<uint32_t>(entries, static_cast<uint32_t>(strings.size()));
      common::AppendLe<uint32_t>(strings, static_cast<uint32_t>(utf16.size()));
      strings.insert(strings.end(), utf16.begin(), utf16.end());
      strings.resize((strings.size() + 3) / 4 * 4, 0);
      key = NameCrc(utf16);
    } else {
      key = std::get<uint32_t>(name.id);
      common::AppendLe<uint32_t>(entries, key);
    }
    common::AppendLe<uint32_t>(entries, indexAndKind);
    // For example, numeric id 0x8000 with GUID index 2 gives 0x8004, which is 32772; 32772 mod 31
    // is 5, so the entry goes to bucket 5.
    Bytes& bucket = buckets[(key ^ (uint32_t(guidIndex) << 1 | kind)) % kBucketCount];
    common::AppendLe<uint32_t>(bucket, key);
    common::AppendLe<uint32_t>(bucket, indexAndKind);
  }
  storage.streams[kGuidStream] = std::move(guids);
  storage.streams[kEntryStream] = std::move(entries);
  storage.streams[kStringStream] = std::move(strings);
  // Only buckets that received an entry get a stream.
  for (auto& [bucket, bytes] : buckets) storage.streams[BucketName(bucket)] = std::move(bytes);
}

NamedPropertyMap NamedPropertyMap::ReadFrom(const Storage& root) {
  NamedPropertyMap map;
  const Storage* storage = root.FindStorage(layout::kNameIdStorage);
  // Without the storage or the entry stream the map is empty. A missing GUID or string stream
  // reads as empty, so entries needing it are skipped.
  if (!storage) return map;
  const Bytes empty;
  const Bytes* guids = storage->FindStream(kGuidStream);
  const Bytes* entries = storage->FindStream(kEntryStream);
  const Bytes* strings = storage->FindStream(kStringStream);
  if (!guids) guids = &empty;
  if (!entries) return map;
  if (!strings) strings = &empty;
  // A trailing piece shorter than 8 bytes is ignored.
  for (size_t at = 0; at + 8 <= entries->size(); at += 8) {
    const uint32_t idOrOffset = common::ReadLe<uint32_t>(entries->data() + at);
    const uint32_t indexAndKind = common::ReadLe<uint32_t>(entries->data() + at + 4);
    const uint32_t propertyIndex = indexAndKind >> 16;
    const uint32_t guidIndex = (indexAndKind & 0xFFFF) >> 1;
    // An index that would put the id past 0xFFFE is skipped.
    if (propertyIndex >= kMaxNamedProperties) continue;
    mapi::PropName name;
    if (guidIndex == 1) {
      name.set = mapi::guids::kPsMapi;
    } else if (guidIndex == 2) {
      name.set = mapi::guids::kPsPublicStrings;
    } else {
      size_t offset = size_t(guidIndex - kFirstStreamGuidIndex) * 16;
      if (guidIndex < kFirstStreamGuidIndex || offset + 16 > guids->size()) continue;
      std::copy(guids->begin() + offset, guids->begin() + offset + 16, name.set.bytes.begin());
    }
    if (indexAndKind & 1) {
      // The offset and the 4-byte length must lie inside the stream, and the length must fit in
      // what follows.
      if (idOrOffset > strings->size() || strings->size() - idOrOffset < 4) continue;
      uint32_t length = common::ReadLe<uint32_t>(strings->data() + idOrOffset);
      if (length > strings->size() - idOrOffset - 4) continue;
      name.id = mapi::Utf16LeBytesToString(strings->data() + idOrOffset + 4, length);
    } else {
      name.id = idOrOffset;
    }
    auto id = static_cast<uint16_t>(mapi::kFirstNamedId + propertyIndex);
    // The first entry wins on a repeated id or name, which keeps ids_ and names_ inverse to each
    // other.
    if (map.names_.count(id) || map.ids_.count(name)) continue;
    map.names_.emplace(id, name);
    map.ids_.emplace(name, id);
  }
  return map;
}

}  // namespace msg
