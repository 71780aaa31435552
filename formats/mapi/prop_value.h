// One property value of any MAPI type, and the property bags that hold them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "formats/mapi/guid.h"
#include "formats/mapi/prop_type.h"

namespace mapi {

using Bytes = std::vector<uint8_t>;

// Values of PT_SYSTIME are FILETIMEs: 100 ns intervals since 1601-01-01 UTC.
// PT_CURRENCY is a signed 64-bit count of 1/10000 units.
class PropValue {
 public:
  using Data = std::variant<std::monostate,             // PT_NULL / PT_UNSPECIFIED
                            int16_t,                    // PT_SHORT
                            int32_t,                    // PT_LONG, PT_ERROR
                            float,                      // PT_FLOAT
                            double,                     // PT_DOUBLE, PT_APPTIME
                            int64_t,                    // PT_I8, PT_CURRENCY, PT_SYSTIME
                            bool,                       // PT_BOOLEAN
                            std::string,                // PT_STRING8 (bytes in the code page)
                            std::u16string,             // PT_UNICODE
                            Guid,                       // PT_CLSID
                            Bytes,                      // PT_BINARY, PT_OBJECT
                            std::vector<int16_t>,       // PT_MV_SHORT
                            std::vector<int32_t>,       // PT_MV_LONG
                            std::vector<float>,         // PT_MV_FLOAT
                            std::vector<double>,        // PT_MV_DOUBLE, PT_MV_APPTIME
                            std::vector<int64_t>,       // PT_MV_I8, PT_MV_CURRENCY, PT_MV_SYSTIME
                            std::vector<std::string>,   // PT_MV_STRING8
                            std::vector<std::u16string>,  // PT_MV_UNICODE
                            std::vector<Guid>,          // PT_MV_CLSID
                            std::vector<Bytes>>;        // PT_MV_BINARY

  PropValue() = default;
  // The data's alternative must be the one the type uses; Make checks that.
  static PropValue Make(PropType type, Data data);

  static PropValue Int16(int16_t v) { return {PropType::Int16, v}; }
  static PropValue Int32(int32_t v) { return {PropType::Int32, v}; }
  static PropValue Error(int32_t v) { return {PropType::Error, v}; }
  static PropValue Float(float v) { return {PropType::Float, v}; }
  static PropValue Double(double v) { return {PropType::Double, v}; }
  static PropValue AppTime(double v) { return {PropType::AppTime, v}; }
  static PropValue Int64(int64_t v) { return {PropType::Int64, v}; }
  static PropValue Currency(int64_t v) { return {PropType::Currency, v}; }
  static PropValue SysTime(int64_t filetime) { return {PropType::SysTime, filetime}; }
  static PropValue Boolean(bool v) { return {PropType::Boolean, v}; }
  static PropValue String8(std::string v) { return {PropType::String8, std::move(v)}; }
  static PropValue Unicode(std::u16string v) { return {PropType::Unicode, std::move(v)}; }
  static PropValue Clsid(const Guid& v) { return {PropType::Guid, v}; }
  static PropValue Binary(Bytes v) { return {PropType::Binary, std::move(v)}; }
  static PropValue MultiUnicode(std::vector<std::u16string> v) {
    return {PropType::MultiUnicode, std::move(v)};
  }
  static PropValue MultiInt32(std::vector<int32_t> v) { return {PropType::MultiInt32, std::move(v)}; }
  static PropValue MultiBinary(std::vector<Bytes> v) { return {PropType::MultiBinary, std::move(v)}; }

  PropType type() const { return type_; }
  const Data& data() const { return data_; }

  template <typename T>
  const T* As() const { return std::get_if<T>(&data_); }

  friend bool operator==(const PropValue&, const PropValue&) = default;

 private:
  PropValue(PropType type, Data data) : type_(type), data_(std::move(data)) {}
  PropType type_ = PropType::Null;
  Data data_;
};

// The variant alternative index that a type's values use; -1 for types without values here.
int DataIndexFor(PropType type);

// A named property's name: a property set and either a numeric ID (LID) or a string.
struct PropName {
  Guid set;
  std::variant<uint32_t, std::u16string> id;

  bool IsString() const { return std::holds_alternative<std::u16string>(id); }
  friend auto operator<=>(const PropName&, const PropName&) = default;
  friend bool operator==(const PropName&, const PropName&) = default;
};

// Properties of one object. Plain properties are keyed by ID (one value per ID, its type beside
// it); named properties by their name, since numeric IDs of named properties belong to a store.
class PropertyBag {
 public:
  void Set(uint16_t id, PropValue value) { tagged_[id] = std::move(value); }
  void Set(const PropName& name, PropValue value) { named_[name] = std::move(value); }
  const PropValue* Get(uint16_t id) const;
  const PropValue* Get(const PropName& name) const;
  bool Remove(uint16_t id) { return tagged_.erase(id) > 0; }
  bool Remove(const PropName& name) { return named_.erase(name) > 0; }

  // Convenience reads that return the fallback when the property is missing or of another type.
  std::u16string GetString(uint16_t id, std::u16string fallback = {}) const;
  int32_t GetInt32(uint16_t id, int32_t fallback = 0) const;
  bool GetBool(uint16_t id, bool fallback = false) const;

  const std::map<uint16_t, PropValue>& tagged() const { return tagged_; }
  const std::map<PropName, PropValue>& named() const { return named_; }
  bool empty() const { return tagged_.empty() && named_.empty(); }

  friend bool operator==(const PropertyBag&, const PropertyBag&) = default;

 private:
  std::map<uint16_t, PropValue> tagged_;
  std::map<PropName, PropValue> named_;
};

}  // namespace mapi
