/*
 * Converts automation variants to MAPI property values and back for the generic property member. A
 * 32-bit tag is split into an ID in the high half and a type in the low half. IDs from
 * kFirstNamedId upward are named properties; they are translated through the store's name map
 * before the bag is read or written. Writing raises on values or types it cannot convert. Reading
 * quietly gives an empty variant instead.
 */
#include "platform/outlook/property_values.h"

#include <cmath>

#include "formats/mapi/time.h"
#include "platform/com/exceptions.h"

namespace outlook {
namespace {

using mapi::PropType;
using mapi::PropValue;

std::vector<com::Variant> Elements(const com::Variant& value) {
  // A scalar given for a multi-valued type raises, rather than being taken as a one-element array.
  if (value.type() != com::VarType::VariantArray) Raise(QStringLiteral("A multi-valued property needs an array."));
  return value.ToArray();
}

// The tag goes through an unsigned type first, so IDs of 0x8000 and above, whose tags are
// negative, shift without sign extension. For example, 0x8005001F gives ID 0x8005 and type 0x001F.
uint16_t IdOf(int32_t tag) { return static_cast<uint16_t>(static_cast<uint32_t>(tag) >> 16); }
PropType TypeOf(int32_t tag) { return static_cast<PropType>(static_cast<uint32_t>(tag) & 0xFFFF); }

// Values of the types the callers read back; others read as empty.
com::Variant FromPropValue(const PropValue& value) {
  switch (value.type()) {
    case PropType::Int16: return com::Variant::I2(*value.As<int16_t>());
    case PropType::Int32: return com::Variant::I4(*value.As<int32_t>());
    case PropType::Double: return com::Variant::R8(*value.As<double>());
    case PropType::Boolean: return com::Variant::Bool(*value.As<bool>());
    case PropType::Int64: return com::Variant::I8(*value.As<int64_t>());
    // SysTime values are stored as FILETIME ticks and returned as OLE dates.
    case PropType::SysTime: return com::Variant::Date(mapi::FiletimeToOleDate(*value.As<int64_t>()));
    case PropType::Unicode: return com::Variant::BStr(QString::fromStdU16String(*value.As<std::u16string>()));
    case PropType::Binary: {
      const mapi::Bytes& bytes = *value.As<mapi::Bytes>();
      return com::Variant::Bytes(
          QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
    default: return {};
  }
}

}  // namespace

mapi::PropValue ToPropValue(PropType type, const com::Variant& value) {
  switch (type) {
    case PropType::Int16: return PropValue::Int16(value.ToI2());
    case PropType::Int32: return PropValue::Int32(value.ToI4());
    // Floats are converted through double and narrowed.
    case PropType::Float: return PropValue::Float(static_cast<float>(value.ToR8()));
    case PropType::Double: return PropValue::Double(value.ToR8());
    case PropType::Currency: {
      // Currency is held as a 64-bit count of ten-thousandths: 12.34 becomes 123400. The 9.2e18
      // limit keeps the rounded value inside int64, and non-finite values raise before llround.
      const double units = value.ToR8() * 10000.0;
      if (!std::isfinite(units) || std::fabs(units) >= 9.2e18) Raise(QStringLiteral("The currency value is out of range."));
      return PropValue::Currency(std::llround(units));
    }
    case PropType::AppTime: return PropValue::AppTime(value.ToDate());
    case PropType::Boolean: return PropValue::Boolean(value.ToBool());
    case PropType::Int64: return PropValue::Int64(value.ToI8());
    // 8-bit strings are written in their Unicode form; the multi-valued case below does the same.
    case PropType::String8:
    case PropType::Unicode: return PropValue::Unicode(value.ToString().toStdU16String());
    case PropType::SysTime: {
      const auto filetime = mapi::OleDateToFiletime(value.ToDate());
      // OleDateToFiletime gives no value for dates outside the FILETIME range.
      if (!filetime) Raise(QStringLiteral("The date is out of the range a property can hold."));
      return PropValue::SysTime(*filetime);
    }
    case PropType::Binary: {
      const QByteArray bytes = value.ToBytes();
      return PropValue::Binary(mapi::Bytes(bytes.begin(), bytes.end()));
    }
    case PropType::MultiString8:
    case PropType::MultiUnicode: {
      std::vector<std::u16string> texts;
      for (const auto& element : Elements(value)) texts.push_back(element.ToString().toStdU16String());
      return PropValue::MultiUnicode(std::move(texts));
    }
    case PropType::MultiInt32: {
      std::vector<int32_t> numbers;
      for (const auto& element : Elements(value)) numbers.push_back(element.ToI4());
      return PropValue::MultiInt32(std::move(numbers));
    }
    case PropType::MultiBinary: {
      std::vector<mapi::Bytes> blobs;
      for (const auto& element : Elements(value)) {
        const QByteArray bytes = element.ToBytes();
        blobs.emplace_back(bytes.begin(), bytes.end());
      }
      return PropValue::MultiBinary(std::move(blobs));
    }
    default:
      // The type is shown as four hex digits, for example 0x000D.
      Raise(QStringLiteral("Properties of type 0x%1 cannot be written.").arg(static_cast<uint16_t>(type), 4, 16, QChar('0')));
  }
}

void PutProperty(mapi::PropertyBag& bag, const pst::messaging::NamedProperties& names, int32_t tag,
                 const com::Variant& value) {
  const uint16_t id = IdOf(tag);
  const PropType type = TypeOf(tag);
  // ID 0 raises before any conversion is tried.
  if (id == 0) Raise(QStringLiteral("Property tag 0x%1 names no property.").arg(static_cast<uint32_t>(tag), 8, 16, QChar('0')));
  // The value is converted before the name lookup, so a value that cannot be converted raises even
  // for an unknown named ID.
  PropValue converted = ToPropValue(type, value);
  // IDs below kFirstNamedId are stored under the number itself; higher IDs are stored under the
  // name they map to.
  if (id < mapi::kFirstNamedId) {
    bag.Set(id, std::move(converted));
    return;
  }
  const auto name = names.NameOf(id);
  if (!name) Raise(QStringLiteral("Named property 0x%1 is not known to this store.").arg(id, 4, 16, QChar('0')));
  bag.Set(*name, std::move(converted));
}

com::Variant GetProperty(const mapi::PropertyBag& bag, const pst::messaging::NamedProperties& names, int32_t tag) {
  const uint16_t id = IdOf(tag);
  const mapi::PropValue* value = nullptr;
  if (id < mapi::kFirstNamedId) {
    value = bag.Get(id);
  } else if (const auto name = names.NameOf(id)) {
    value = bag.Get(*name);
  }
  // The stored type must equal the tag's type exactly. An Int32 value read through a Unicode tag
  // gives an empty variant, as does an ID that is not in the map.
  return value && value->type() == TypeOf(tag) ? FromPropValue(*value) : com::Variant();
}

pst::messaging::NamedProperties& NamesFor(SessionState& session, const ItemData& item) {
  // An item without a store uses the default store's map, which raises when the session has no
  // store.
  return (item.store ? *item.store : session.DefaultStore()).names();
}

}  // namespace outlook
