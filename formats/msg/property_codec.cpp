/*
 * Converts MAPI property values to and from the .msg layout. EncodeProperty appends one 16-byte
 * entry (tag, flags, then an 8-byte field) to a caller-owned entry buffer. Any value that does not
 * fit inline goes into a stream of the object's Storage. DecodeProperties walks those entries
 * after a header of a size the caller gives and hands each rebuilt value to a sink. Strings,
 * binaries, GUIDs and multi-valued properties use streams named from the tag; multi-valued strings
 * and binaries are split into a length stream plus one stream per value. Decoding tries the inline
 * form first, falls back to the streams, and skips without notice any entry it cannot rebuild.
 */
#include "formats/msg/property_codec.h"

#include <variant>

#include "common/byte_order.h"
#include "formats/mapi/text.h"

namespace msg {
namespace {

using mapi::PropType;
using mapi::PropValue;

// Only the two Unicode types change, and only in ANSI files. The stored type becomes part of the
// tag, so a Unicode subject written as ANSI gets tag 0037001E instead of 0037001F, and its stream
// is named after that tag.
PropType StoredType(PropType type, MsgFormat format) {
  if (format == MsgFormat::kAnsi) {
    if (type == PropType::Unicode) return PropType::String8;
    if (type == PropType::MultiUnicode) return PropType::MultiString8;
  }
  return type;
}

Bytes StringBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Utf16Bytes(const std::u16string& text) { return StringBytes(mapi::StringToUtf16LeBytes(text)); }

// The bytes of one string as stored; Unicode text in an ANSI file becomes Windows-1252.
Bytes StoredString(const PropValue::Data& data, size_t index, PropType stored) {
  // For single values the index is ignored. Only UTF-16 sources are converted; narrow text is
  // copied byte for byte.
  if (const auto* one = std::get_if<std::u16string>(&data))
    return stored == PropType::Unicode ? Utf16Bytes(*one) : StringBytes(mapi::Utf16ToCp1252(*one));
  if (const auto* one = std::get_if<std::string>(&data)) return StringBytes(*one);
  if (const auto* many = std::get_if<std::vector<std::u16string>>(&data))
    return stored == PropType::MultiUnicode ? Utf16Bytes((*many)[index])
                                            : StringBytes(mapi::Utf16ToCp1252((*many)[index]));
  // The last alternative is taken with std::get, which throws std::bad_variant_access if the data
  // holds none of the four string forms.
  return StringBytes(std::get<std::vector<std::string>>(data)[index]);
}

// This is the entry of a streamed value: the 8-byte value field holds the stream size followed by
// four zero bytes, so with the tag and flags the entry is 16 bytes.
void AppendEntry(Bytes& entries, uint32_t tag, uint32_t size) {
  common::AppendLe<uint32_t>(entries, tag);
  common::AppendLe<uint32_t>(entries, layout::kFlagsReadableWritable);
  common::AppendLe<uint32_t>(entries, size);
  common::AppendLe<uint32_t>(entries, 0);
}

template <typename T>
Bytes PackArray(const std::vector<T>& values) {
  Bytes out;
  for (const T& v : values) common::AppendLe<T>(out, v);
  return out;
}

Bytes PackGuids(const std::vector<mapi::Guid>& values) {
  Bytes out;
  for (const auto& g : values) out.insert(out.end(), g.bytes.begin(), g.bytes.end());
  return out;
}

// Only the variable-size multi-valued forms are counted; any other data yields 0, which leaves an
// empty length stream.
size_t MultiCount(const PropValue::Data& data) {
  if (const auto* v = std::get_if<std::vector<mapi::Bytes>>(&data)) return v->size();
  if (const auto* v = std::get_if<std::vector<std::u16string>>(&data)) return v->size();
  if (const auto* v = std::get_if<std::vector<std::string>>(&data)) return v->size();
  return 0;
}

}  // namespace

void EncodeProperty(uint16_t id, const PropValue& value, MsgFormat format, Storage& storage, Bytes& entries) {
  const PropType stored = StoredType(value.type(), format);
  const uint32_t tag = mapi::PropTag{id, stored}.Raw();
  const auto& data = value.data();
  // putStream hands the bytes to storage.streams. borrowStream records only a span into the
  // value's own memory, so the value must stay alive and unchanged until the storage is written.
  auto putStream = [&](Bytes bytes, uint32_t size) {
    AppendEntry(entries, tag, size);
    storage.streams[layout::SubstgName(tag)] = std::move(bytes);
  };
  auto borrowStream = [&](std::span<const uint8_t> bytes, uint32_t size) {
    AppendEntry(entries, tag, size);
    storage.borrowed[layout::SubstgName(tag)] = bytes;
  };

  switch (stored) {
    case PropType::String8:
    case PropType::Unicode: {
      // The entry size counts a terminator that the single-value stream does not hold. For
      // example, "Attachments" is 11 UTF-16 units, which gives a 22-byte stream and an entry size
      // of 24.
      const uint32_t terminator = stored == PropType::Unicode ? 2 : 1;
      const auto* text = std::get_if<std::u16string>(&data);
      // Borrowing happens only when the value already has the stored form; every conversion ends
      // up in putStream below.
      if (text && stored == PropType::Unicode) {
        // The text is UTF-16 in host order, which is little-endian: its own bytes are the stream.
        borrowStream({reinterpret_cast<const uint8_t*>(text->data()), text->size() * 2},
                     static_cast<uint32_t>(text->size() * 2) + terminator);
        return;
      }
      if (const auto* narrow = std::get_if<std::string>(&data); narrow && stored == PropType::String8) {
        borrowStream({reinterpret_cast<const uint8_t*>(narrow->data()), narrow->size()},
                     static_cast<uint32_t>(narrow->size()) + terminator);
        return;
      }
      // Here UTF-16 text stored as String8 goes through Windows-1252, and the converted bytes are
      // owned by the storage.
      Bytes bytes = StoredString(data, 0, stored);
      const auto size = static_cast<uint32_t>(bytes.size()) + terminator;
      putStream(std::move(bytes), size);
      return;
    }
    case PropType::Binary:
    case PropType::Object: {
      // std::get throws if a Binary or Object value does not hold bytes. The size counts no
      // terminator.
      const auto& bytes = std::get<mapi::Bytes>(data);
      borrowStream(bytes, static_cast<uint32_t>(bytes.size()));
      return;
    }
    case PropType::Guid: {
      const auto& g = std::get<mapi::Guid>(data);
      putStream(Bytes(g.bytes.begin(), g.bytes.end()), 16);
      return;
    }
    // Every other type is either multi-valued or fits in the inline field.
    default: break;
  }

  if (mapi::IsMultiValued(stored)) {
    Bytes packed;
    bool fixed = true;
    // Fixed-size elements are packed end to end in little-endian order, so three Int32 values give
    // a 12-byte stream and an entry size of 12.
    if (const auto* v = std::get_if<std::vector<int16_t>>(&data)) packed = PackArray(*v);
    else if (const auto* v = std::get_if<std::vector<int32_t>>(&data)) packed = PackArray(*v);
    else if (const auto* v = std::get_if<std::vector<float>>(&data)) packed = PackArray(*v);
    else if (const auto* v = std::get_if<std::vector<double>>(&data)) packed = PackArray(*v);
    else if (const auto* v = std::get_if<std::vector<int64_t>>(&data)) packed = PackArray(*v);
    else if (const auto* v = std::get_if<std::vector<mapi::Guid>>(&data)) packed = PackGuids(*v);
    else fixed = false;
    if (fixed) {
      uint32_t size = static_cast<uint32_t>(packed.size());
      return putStream(std::move(packed), size);
    }
    // Strings and binaries: a stream of lengths, then one stream per value.
    const size_t count = MultiCount(data);
    Bytes lengths;
    for (size_t i = 0; i < count; ++i) {
      Bytes one;
      if (stored == PropType::MultiBinary) {
        one = std::get<std::vector<mapi::Bytes>>(data)[i];
        common::AppendLe<uint32_t>(lengths, static_cast<uint32_t>(one.size()));
        common::AppendLe<uint32_t>(lengths, 0);
      } else {
        one = StoredString(data, i, stored);
        // Unlike single strings, each value stream carries its terminator, so the recorded length
        // equals the stream's size.
        one.insert(one.end(), stored == PropType::MultiUnicode ? 2 : 1, 0);
        common::AppendLe<uint32_t>(lengths, static_cast<uint32_t>(one.size()));
      }
      // Each value stream is named from the tag and the index, so the first value of tag 8003101E
      // is stored under a name ending in 8003101E-00000000.
      storage.streams[layout::MultiValueName(tag, static_cast<uint32_t>(i))] = std::move(one);
    }
    uint32_t size = static_cast<uint32_t>(lengths.size());
    return putStream(std::move(lengths), size);
  }

  // Fixed-size values sit in the entry's 8-byte value field.
  Bytes inline_;
  // A bool is written as a 2-byte 0 or 1, and other arithmetic types are written at their own
  // width. monostate and the remaining alternatives write nothing. Zero padding to 8 bytes keeps
  // every entry at 16 bytes, so Int32 2 becomes 02 00 00 00 followed by four zeros.
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, bool>) common::AppendLe<uint16_t>(inline_, v ? 1 : 0);
        else if constexpr (std::is_arithmetic_v<V>) common::AppendLe<V>(inline_, v);
      },
      data);
  inline_.resize(8, 0);
  // There is no size field here: the value takes the whole 8 bytes after the tag and flags.
  common::AppendLe<uint32_t>(entries, tag);
  common::AppendLe<uint32_t>(entries, layout::kFlagsReadableWritable);
  entries.insert(entries.end(), inline_.begin(), inline_.end());
}

namespace {

// Every trailing NUL is stripped, so stored terminators disappear, and text that really ended in
// NUL loses those characters too.
std::string TrimNuls(std::string text) {
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

std::u16string TrimNuls(std::u16string text) {
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

std::u16string Utf16(const Bytes& b) { return TrimNuls(mapi::Utf16LeBytesToString(b.data(), b.size())); }
std::string Narrow(const Bytes& b) { return TrimNuls(std::string(b.begin(), b.end())); }

// A trailing partial element is dropped, so a 10-byte MultiInt32 stream yields two values.
template <typename T>
std::vector<T> UnpackArray(const Bytes& b) {
  std::vector<T> out;
  for (size_t at = 0; at + sizeof(T) <= b.size(); at += sizeof(T)) out.push_back(common::ReadLe<T>(b.data() + at));
  return out;
}

mapi::Guid GuidAt(const uint8_t* p) {
  mapi::Guid g;
  std::copy(p, p + 16, g.bytes.begin());
  return g;
}

// Every type that is not held inline returns nullopt, which tells the caller to look for a stream.
// All reads stay within the 8-byte value field, and Boolean looks at the first byte only.
std::optional<PropValue> DecodeInline(PropType type, const uint8_t* v) {
  switch (type) {
    case PropType::Null:
    case PropType::Unspecified: return PropValue::Make(type, std::monostate{});
    case PropType::Int16: return PropValue::Int16(common::ReadLe<int16_t>(v));
    case PropType::Int32: return PropValue::Int32(common::ReadLe<int32_t>(v));
    case PropType::Error: return PropValue::Error(common::ReadLe<int32_t>(v));
    case PropType::Float: return PropValue::Float(common::ReadLe<float>(v));
    case PropType::Double: return PropValue::Double(common::ReadLe<double>(v));
    case PropType::AppTime: return PropValue::AppTime(common::ReadLe<double>(v));
    case PropType::Currency: return PropValue::Currency(common::ReadLe<int64_t>(v));
    case PropType::Int64: return PropValue::Int64(common::ReadLe<int64_t>(v));
    case PropType::SysTime: return PropValue::SysTime(common::ReadLe<int64_t>(v));
    case PropType::Boolean: return PropValue::Boolean(v[0] != 0);
    default: return std::nullopt;
  }
}

std::optional<PropValue> DecodeMultiStrings(const Storage& storage, uint32_t tag, PropType type,
                                            const Bytes& lengths) {
  // Only the number of slots in the length stream is used, not the lengths written in them; each
  // value is taken at the size of its own stream.
  const size_t step = type == PropType::MultiBinary ? 8 : 4;
  const size_t count = lengths.size() / step;
  std::vector<mapi::Bytes> values;
  for (size_t i = 0; i < count; ++i) {
    const Bytes* one = storage.FindStream(layout::MultiValueName(tag, static_cast<uint32_t>(i)));
    if (!one) return std::nullopt;  // a value is missing: the property cannot be trusted
    values.push_back(*one);
  }
  // Binary values are kept untrimmed, while string values lose their trailing NULs.
  if (type == PropType::MultiBinary) return PropValue::MultiBinary(std::move(values));
  if (type == PropType::MultiUnicode) {
    std::vector<std::u16string> texts;
    for (const auto& v : values) texts.push_back(Utf16(v));
    return PropValue::MultiUnicode(std::move(texts));
  }
  std::vector<std::string> texts;
  for (const auto& v : values) texts.push_back(Narrow(v));
  // MultiString8 is the only type that reaches this line.
  return PropValue::Make(type, std::move(texts));
}

// The stream name comes from the raw tag, so the stored type (001E or 001F) decides which stream
// is read. Binary and Object take the whole stream and ignore the entry's size field. An embedded
// message sits in a storage rather than a stream, so FindStream misses it and this returns
// nullopt.
std::optional<PropValue> DecodeStreamed(const Storage& storage, uint32_t tag, PropType type) {
  const Bytes* stream = storage.FindStream(layout::SubstgName(tag));
  if (!stream) return std::nullopt;
  const Bytes& b = *stream;
  switch (type) {
    case PropType::String8: return PropValue::String8(Narrow(b));
    case PropType::Unicode: return PropValue::Unicode(Utf16(b));
    case PropType::Binary:
    case PropType::Object: return PropValue::Make(type, mapi::Bytes(b));
    case PropType::Guid:
      // A GUID stream shorter than 16 bytes is refused; a longer one is read from its first 16
      // bytes only.
      if (b.size() < 16) return std::nullopt;
      return PropValue::Clsid(GuidAt(b.data()));
    case PropType::MultiInt16: return PropValue::Make(type, UnpackArray<int16_t>(b));
    case PropType::MultiInt32: return PropValue::Make(type, UnpackArray<int32_t>(b));
    case PropType::MultiFloat: return PropValue::Make(type, UnpackArray<float>(b));
    case PropType::MultiDouble:
    case PropType::MultiAppTime: return PropValue::Make(type, UnpackArray<double>(b));
    case PropType::MultiCurrency:
    case PropType::MultiInt64:
    case PropType::MultiSysTime: return PropValue::Make(type, UnpackArray<int64_t>(b));
    case PropType::MultiGuid: {
      std::vector<mapi::Guid> guids;
      // Bytes left over after the last whole 16-byte GUID are ignored.
      for (size_t at = 0; at + 16 <= b.size(); at += 16) guids.push_back(GuidAt(b.data() + at));
      return PropValue::Make(type, std::move(guids));
    }
    case PropType::MultiString8:
    case PropType::MultiUnicode:
    case PropType::MultiBinary: return DecodeMultiStrings(storage, tag, type, b);
    default: return std::nullopt;
  }
}

}  // namespace

// A stream shorter than headerSize yields nothing. Values reach the sink with the type as stored,
// so an ANSI file yields String8 rather than Unicode.
void DecodeProperties(const Storage& storage, size_t headerSize,
                      const std::function<void(uint16_t, PropValue)>& sink) {
  const Bytes* stream = storage.FindStream(layout::kPropertiesStream);
  if (!stream || stream->size() < headerSize) return;
  // The loop bound stops before a trailing partial entry, so stray bytes at the end of the stream
  // are ignored.
  for (size_t at = headerSize; at + layout::kEntrySize <= stream->size(); at += layout::kEntrySize) {
    const uint8_t* entry = stream->data() + at;
    const uint32_t tag = common::ReadLe<uint32_t>(entry);
    const mapi::PropTag parsed = mapi::PropTag::FromRaw(tag);
    // Entries of unknown types are skipped without notice.
    if (!mapi::IsKnownPropType(static_cast<uint16_t>(parsed.type))) continue;
    // The inline form is tried first; only for streamed types, where DecodeInline returns nullopt,
    // is a stream looked up.
    std::optional<PropValue> value = DecodeInline(parsed.type, entry + 8);
    if (!value) value = DecodeStreamed(storage, tag, parsed.type);
    if (value) sink(parsed.id, std::move(*value));
  }
}

}  // namespace msg
