/*
 * Maps each property type to the variant alternative its values use, and builds on that map both
 * to check values when they are made and to tell whether a raw type is known. PropertyBag lookups
 * return a pointer into one of its two maps, or null when the key is absent. The typed reads build
 * on those lookups: a String8 value is decoded from code page 1252 into UTF-16, and a 16-bit
 * integer widens to 32 bits. Equality of messages compares properties, recipients and attachments,
 * and follows embedded messages by their contents.
 */
#include "formats/mapi/prop_value.h"

#include <stdexcept>

#include "formats/mapi/message.h"
#include "formats/mapi/text.h"

namespace mapi {

// A raw value with no case in DataIndexFor comes back as -1, so 0x0099 is unknown; the cast is
// well-defined because PropType's underlying type is uint16_t.
bool IsKnownPropType(uint16_t raw) { return DataIndexFor(static_cast<PropType>(raw)) >= 0; }

// Unspecified, Null, both string types, Object, Binary and every multi-valued type fall to the
// default.
std::optional<uint32_t> FixedSize(PropType t) {
  switch (t) {
    case PropType::Int16: return 2;
    case PropType::Int32:
    case PropType::Float:
    case PropType::Error: return 4;
    case PropType::Boolean: return 1;
    case PropType::Double:
    case PropType::AppTime:
    case PropType::Currency:
    case PropType::Int64:
    case PropType::SysTime: return 8;
    case PropType::Guid: return 16;
    default: return std::nullopt;
  }
}

// Each number is the position of an alternative in PropValue::Data, in declaration order, so
// reordering Data means changing these in step; types that share a C++ representation share an
// index, as Int32 and Error do at 2.
int DataIndexFor(PropType type) {
  switch (type) {
    case PropType::Unspecified:
    case PropType::Null: return 0;
    case PropType::Int16: return 1;
    case PropType::Int32:
    case PropType::Error: return 2;
    case PropType::Float: return 3;
    case PropType::Double:
    case PropType::AppTime: return 4;
    case PropType::Currency:
    case PropType::Int64:
    case PropType::SysTime: return 5;
    case PropType::Boolean: return 6;
    case PropType::String8: return 7;
    case PropType::Unicode: return 8;
    case PropType::Guid: return 9;
    case PropType::Binary:
    case PropType::Object: return 10;
    case PropType::MultiInt16: return 11;
    case PropType::MultiInt32: return 12;
    case PropType::MultiFloat: return 13;
    case PropType::MultiDouble:
    case PropType::MultiAppTime: return 14;
    case PropType::MultiCurrency:
    case PropType::MultiInt64:
    case PropType::MultiSysTime: return 15;
    case PropType::MultiString8: return 16;
    case PropType::MultiUnicode: return 17;
    case PropType::MultiGuid: return 18;
    case PropType::MultiBinary: return 19;
  }
  // Reached for any raw value outside the enumerators, since the switch has no default.
  return -1;
}

// SysTime maps to index 5, so an int64_t is accepted and an int32_t, at index 2, is refused; an
// unknown type throws whatever the data.
PropValue PropValue::Make(PropType type, Data data) {
  int index = DataIndexFor(type);
  if (index < 0 || static_cast<size_t>(index) != data.index())
    throw std::invalid_argument("property value does not match its type");
  return PropValue(type, std::move(data));
}

const PropValue* PropertyBag::Get(uint16_t id) const {
  auto it = tagged_.find(id);
  return it == tagged_.end() ? nullptr : &it->second;
}

const PropValue* PropertyBag::Get(const PropName& name) const {
  auto it = named_.find(name);
  return it == named_.end() ? nullptr : &it->second;
}

// Unicode values come back as stored, String8 bytes are decoded as code page 1252, and any other
// type gives the fallback.
std::u16string PropertyBag::GetString(uint16_t id, std::u16string fallback) const {
  const PropValue* v = Get(id);
  if (v) {
    if (auto s = v->As<std::u16string>()) return *s;
    if (auto s = v->As<std::string>()) return Cp1252ToUtf16(*s);
  }
  return fallback;
}

// As tests only the variant alternative, not type(), so an Error value, held as int32_t, is
// returned here as well.
int32_t PropertyBag::GetInt32(uint16_t id, int32_t fallback) const {
  const PropValue* v = Get(id);
  if (v) {
    if (auto i = v->As<int32_t>()) return *i;
    if (auto i = v->As<int16_t>()) return *i;
  }
  return fallback;
}

bool PropertyBag::GetBool(uint16_t id, bool fallback) const {
  const PropValue* v = Get(id);
  if (v) {
    if (auto b = v->As<bool>()) return *b;
  }
  return fallback;
}

// Equal only when both attachments lack an embedded message, or both have one with equal contents;
// the pointers themselves are never compared.
bool operator==(const Attachment& a, const Attachment& b) {
  if (!(a.props == b.props)) return false;
  if (!a.embedded || !b.embedded) return !a.embedded && !b.embedded;
  return *a.embedded == *b.embedded;
}

bool operator==(const Message& a, const Message& b) {
  return a.props == b.props && a.recipients == b.recipients && a.attachments == b.attachments;
}

}  // namespace mapi
