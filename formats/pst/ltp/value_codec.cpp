/*
 * Converts property values to and from their stored bytes for each MAPI type the store handles.
 * EncodeValue writes fixed types little-endian, strings and binaries as their raw bytes, fixed
 * multi-valued types as bare arrays, and variable multi-valued types through EncodeVariableList.
 * DecodeValue reverses this: it first checks the length of fixed types and throws LtpError on any
 * size that cannot hold the value. The two switches must stay paired, so a type handled in one
 * needs the matching layout in the other.
 */
#include "formats/pst/ltp/value_codec.h"

#include <cstring>
#include <string>

#include "formats/mapi/text.h"
#include "formats/pst/ltp/heap.h"
#include "formats/pst/ndb/byte_order.h"

namespace pst::ltp {

using mapi::PropType;
using mapi::PropValue;

namespace {
// Fixed-width multi-valued types carry no count: the number of elements is the byte length divided
// by sizeof(T), so a remainder means a partial value. The guard skips memcpy when there is nothing
// to copy.
template <typename T>
std::vector<T> GetArray(std::span<const uint8_t> bytes) {
  if (bytes.size() % sizeof(T) != 0) throw LtpError("A multi-valued property has a partial value.");
  std::vector<T> out(bytes.size() / sizeof(T));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

std::vector<uint8_t> EncodeVariableList(const std::vector<std::vector<uint8_t>>& items) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.U32(static_cast<uint32_t>(items.size()));
  // Offsets are measured from the start of the whole encoding, so the first item begins right
  // after the count and the offset table. For {"a","bc"} this gives count 2, offsets 12 and 13,
  // then the three item bytes, 15 bytes in all.
  uint32_t offset = static_cast<uint32_t>(4 + 4 * items.size());
  for (const auto& item : items) {
    w.U32(offset);
    offset += static_cast<uint32_t>(item.size());
  }
  for (const auto& item : items) w.Bytes(item.data(), item.size());
  return out;
}

std::vector<std::span<const uint8_t>> DecodeVariableList(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) throw LtpError("A multi-valued property is too short for its count.");
  const uint32_t count = common::ReadLe<uint32_t>(bytes.data());
  // The offset table must fit after the count. Dividing instead of multiplying keeps this test
  // from overflowing when the count is huge.
  if (count > (bytes.size() - 4) / 4) throw LtpError("A multi-valued property counts more values than it holds.");
  std::vector<std::span<const uint8_t>> out;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t start = common::ReadLe<uint32_t>(bytes.data() + 4 + 4 * i);
    // Each item ends where the next begins, and the last ends at the end of the bytes, so items
    // carry no lengths of their own. In the 15-byte example, item 0 spans offsets 12 to 13 and
    // item 1 spans 13 to 15.
    const uint32_t end = i + 1 < count ? common::ReadLe<uint32_t>(bytes.data() + 8 + 4 * i) : static_cast<uint32_t>(bytes.size());
    // Rejects offsets that point into the count or the offset table, offsets that run backwards,
    // and ends past the buffer. An empty item, where start equals end, is allowed.
    if (start < 4 + 4 * count || start > end || end > bytes.size()) {
      throw LtpError("A multi-valued property has a value outside itself.");
    }
    out.push_back(bytes.subspan(start, end - start));
  }
  return out;
}

std::vector<uint8_t> Utf16Bytes(const std::u16string& s) {
  const std::string bytes = mapi::StringToUtf16LeBytes(s);
  return {bytes.begin(), bytes.end()};
}
}  // namespace

// True for any type that mapi::DataIndexFor maps to a positive index, and also for Null, which has
// no data but is still kept.
bool IsStorableType(PropType type) {
  return mapi::DataIndexFor(type) > 0 || type == PropType::Null;
}

std::vector<uint8_t> EncodeValue(const PropValue& value) {
  std::vector<uint8_t> out;
  const auto& d = value.data();
  switch (value.type()) {
    case PropType::Int16: common::AppendLe<int16_t>(out, std::get<int16_t>(d)); break;
    case PropType::Int32:
    // Error shares Int32's four-byte layout, just as AppTime shares Double's and Currency and
    // SysTime share Int64's.
    case PropType::Error: common::AppendLe<int32_t>(out, std::get<int32_t>(d)); break;
    case PropType::Float: common::AppendLe<float>(out, std::get<float>(d)); break;
    case PropType::Double:
    case PropType::AppTime: common::AppendLe<double>(out, std::get<double>(d)); break;
    case PropType::Currency:
    case PropType::Int64:
    case PropType::SysTime: common::AppendLe<int64_t>(out, std::get<int64_t>(d)); break;
    // Booleans take one byte here; DecodeValue treats any nonzero first byte as true.
    case PropType::Boolean: out.push_back(std::get<bool>(d) ? 1 : 0); break;
    case PropType::String8: {
      const auto& s = std::get<std::string>(d);
      // Strings are stored without a terminator, so the byte count alone marks where they end.
      out.assign(s.begin(), s.end());
      break;
    }
    case PropType::Unicode: out = Utf16Bytes(std::get<std::u16string>(d)); break;
    case PropType::Guid: {
      const auto& g = std::get<mapi::Guid>(d);
      out.assign(g.bytes.begin(), g.bytes.end());
      break;
    }
    case PropType::Binary:
    case PropType::Object: out = std::get<mapi::Bytes>(d); break;
    // Fixed multi-valued types are stored as their elements back to back with no count; GetArray
    // recovers the count from the length.
    case PropType::MultiInt16: for (auto v : std::get<std::vector<int16_t>>(d)) common::AppendLe<int16_t>(out, v); break;
    case PropType::MultiInt32: for (auto v : std::get<std::vector<int32_t>>(d)) common::AppendLe<int32_t>(out, v); break;
    case PropType::MultiFloat: for (auto v : std::get<std::vector<float>>(d)) common::AppendLe<float>(out, v); break;
    case PropType::MultiDouble:
    case PropType::MultiAppTime: for (auto v : std::get<std::vector<double>>(d)) common::AppendLe<double>(out, v); break;
    case PropType::MultiCurrency:
    case PropType::MultiInt64:
    case PropType::MultiSysTime: for (auto v : std::get<std::vector<int64_t>>(d)) common::AppendLe<int64_t>(out, v); break;
    case PropType::MultiGuid:
      // GUIDs are 16 bytes each and, likewise, carry no count.
      for (const auto& g : std::get<std::vector<mapi::Guid>>(d)) out.insert(out.end(), g.bytes.begin(), g.bytes.end());
      break;
    case PropType::MultiString8: {
      std::vector<std::vector<uint8_t>> items;
      for (const auto& s : std::get<std::vector<std::string>>(d)) items.emplace_back(s.begin(), s.end());
      out = EncodeVariableList(items);
      break;
    }
    case PropType::MultiUnicode: {
      std::vector<std::vector<uint8_t>> items;
      for (const auto& s : std::get<std::vector<std::u16string>>(d)) items.push_back(Utf16Bytes(s));
      out = EncodeVariableList(items);
      break;
    }
    case PropType::MultiBinary: out = EncodeVariableList(std::get<std::vector<mapi::Bytes>>(d)); break;
    case PropType::Null:
    // Null and Unspecified encode to no bytes.
    case PropType::Unspecified: break;
  }
  return out;
}

PropValue DecodeValue(PropType type, std::span<const uint8_t> bytes) {
  // Fixed types must have at least their size in bytes. Longer input is accepted, and only the
  // leading bytes are read.
  if (auto fixed = mapi::FixedSize(type); fixed && bytes.size() < *fixed) {
    throw LtpError("A property of type " + ndb::Hex(static_cast<uint16_t>(type)) + " has only " +
                   std::to_string(bytes.size()) + " bytes.");
  }
  const uint8_t* p = bytes.data();
  switch (type) {
    case PropType::Int16: return PropValue::Int16(common::ReadLe<int16_t>(p));
    case PropType::Int32: return PropValue::Int32(common::ReadLe<int32_t>(p));
    case PropType::Error: return PropValue::Error(common::ReadLe<int32_t>(p));
    case PropType::Float: return PropValue::Float(common::ReadLe<float>(p));
    case PropType::Double: return PropValue::Double(common::ReadLe<double>(p));
    case PropType::AppTime: return PropValue::AppTime(common::ReadLe<double>(p));
    case PropType::Currency: return PropValue::Currency(common::ReadLe<int64_t>(p));
    case PropType::Int64: return PropValue::Int64(common::ReadLe<int64_t>(p));
    case PropType::SysTime: return PropValue::SysTime(common::ReadLe<int64_t>(p));
    case PropType::Boolean: return PropValue::Boolean(p[0] != 0);
    case PropType::String8: return PropValue::String8(std::string(bytes.begin(), bytes.end()));
    case PropType::Unicode: return PropValue::Unicode(mapi::Utf16LeBytesToString(p, bytes.size()));
    case PropType::Guid: {
      mapi::Guid g;
      std::memcpy(g.bytes.data(), p, 16);
      return PropValue::Clsid(g);
    }
    case PropType::Binary:
    case PropType::Object: return PropValue::Make(type, mapi::Bytes(bytes.begin(), bytes.end()));
    case PropType::MultiInt16: return PropValue::Make(type, GetArray<int16_t>(bytes));
    case PropType::MultiInt32: return PropValue::Make(type, GetArray<int32_t>(bytes));
    case PropType::MultiFloat: return PropValue::Make(type, GetArray<float>(bytes));
    case PropType::MultiDouble:
    case PropType::MultiAppTime: return PropValue::Make(type, GetArray<double>(bytes));
    case PropType::MultiCurrency:
    case PropType::MultiInt64:
    case PropType::MultiSysTime: return PropValue::Make(type, GetArray<int64_t>(bytes));
    case PropType::MultiGuid: {
      if (bytes.size() % 16 != 0) throw LtpError("A multi-valued GUID property has a partial value.");
      std::vector<mapi::Guid> out(bytes.size() / 16);
      for (size_t i = 0; i < out.size(); ++i) std::memcpy(out[i].bytes.data(), p + 16 * i, 16);
      return PropValue::Make(type, out);
    }
    case PropType::MultiString8: {
      std::vector<std::string> out;
      // Variable multi-valued types go through DecodeVariableList, which throws on a damaged
      // offset table.
      for (auto item : DecodeVariableList(bytes)) out.emplace_back(item.begin(), item.end());
      return PropValue::Make(type, out);
    }
    case PropType::MultiUnicode: {
      std::vector<std::u16string> out;
      for (auto item : DecodeVariableList(bytes)) out.push_back(mapi::Utf16LeBytesToString(item.data(), item.size()));
      return PropValue::Make(type, out);
    }
    case PropType::MultiBinary: {
      std::vector<mapi::Bytes> out;
      for (auto item : DecodeVariableList(bytes)) out.emplace_back(item.begin(), item.end());
      return PropValue::Make(type, out);
    }
    case PropType::Null:
    case PropType::Unspecified: return PropValue::Make(type, std::monostate{});
  }
  // Reached only for a type value that the switch does not name.
  throw LtpError("Property type " + ndb::Hex(static_cast<uint16_t>(type)) + " is not one this engine stores.");
}

}  // namespace pst::ltp
