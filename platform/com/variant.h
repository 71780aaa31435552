// The automation variant: the argument and result type of every late-bound call.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace com {

class DispatchObject;
using DispatchPtr = std::shared_ptr<DispatchObject>;

// Values as the automation type codes number them.
enum class VarType : uint16_t {
  Empty = 0,
  Null = 1,
  I2 = 2,
  I4 = 3,
  R8 = 5,
  Date = 7,
  BStr = 8,
  Dispatch = 9,
  Bool = 11,
  Variant = 12,  // as a requested result type: take whatever the call returns
  I8 = 20,
  ByteArray = 0x2011,     // VT_ARRAY | VT_UI1
  VariantArray = 0x200C,  // VT_ARRAY | VT_VARIANT
};

class Variant {
 public:
  Variant() = default;
  static Variant Null();
  static Variant I2(int16_t v);
  static Variant I4(int32_t v);
  static Variant I8(int64_t v);
  static Variant R8(double v);
  static Variant Bool(bool v);
  static Variant Date(double oleDate);
  static Variant BStr(const QString& v);
  static Variant Dispatch(DispatchPtr v);
  static Variant Bytes(const QByteArray& v);
  static Variant Array(std::vector<Variant> v);

  VarType type() const { return type_; }
  bool IsEmpty() const { return type_ == VarType::Empty; }
  // Empty, null or a dispatch variant without an object: the callers' "no object".
  bool IsNoObject() const;

  // Coercion as the automation library does it; raises OleException (type mismatch or
  // overflow) when the value has no form of the requested type. Variant returns a copy.
  Variant ConvertTo(VarType target) const;

  // Shorthands that coerce (and so may raise).
  int32_t ToI4() const;
  int64_t ToI8() const;
  int16_t ToI2() const;
  double ToR8() const;
  double ToDate() const;
  bool ToBool() const;
  QString ToString() const;
  DispatchPtr ToDispatch() const;
  QByteArray ToBytes() const;
  const std::vector<Variant>& ToArray() const;

  bool operator==(const Variant& other) const;

 private:
  using Data = std::variant<std::monostate, int16_t, int32_t, int64_t, double, bool, QString,
                            DispatchPtr, QByteArray, std::vector<Variant>>;
  Variant(VarType type, Data data) : type_(type), data_(std::move(data)) {}

  VarType type_ = VarType::Empty;
  Data data_;
};

}  // namespace com
