/*
 * Implements the automation variant: a type code paired with a std::variant payload, built by
 * static factories and read back through ConvertTo. ConvertTo branches on the requested type, then
 * on the held one, and raises OleException for a type mismatch or an overflow. Integer, Date and
 * Bool targets mostly go through the double (R8) form, so text, Bool and Empty reach them by way
 * of a number. The To* shorthands call ConvertTo and read the matching alternative.
 */
#include "platform/com/variant.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <limits>

#include "formats/mapi/time.h"
#include "platform/com/dispatch_object.h"
#include "platform/com/exceptions.h"

namespace com {
namespace {

[[noreturn]] void Mismatch() { throw OleException(status::kTypeMismatch); }
[[noreturn]] void Overflow() { throw OleException(status::kOverflow); }

// Dates as text in the form the platform's default locale writes them.
QString DateToText(double ole) {
  // An OLE date the helper cannot express as Unix milliseconds gives nullopt, which is reported as
  // an overflow.
  const std::optional<int64_t> ms = mapi::OleDateToUnixMs(ole);
  if (!ms) Overflow();
  const QDateTime dt = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
  // A value at exactly midnight is written as a date alone; any other time adds h:mm:ss with
  // AM/PM.
  if (dt.time() == QTime(0, 0)) return QLocale::c().toString(dt.date(), QStringLiteral("M/d/yyyy"));
  return QLocale::c().toString(dt, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

bool TextToDate(const QString& text, double* ole) {
  // The forms are tried in order on the trimmed text, and the first one that gives a valid value
  // is taken as UTC. When no form matches, the function returns false and leaves *ole untouched.
  static const char* kForms[] = {"M/d/yyyy h:mm:ss AP", "M/d/yyyy h:mm AP", "M/d/yyyy H:mm:ss",
                                 "M/d/yyyy H:mm", "M/d/yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"};
  QString t = text.trimmed();
  for (const char* form : kForms) {
    QDateTime dt = QLocale::c().toDateTime(t, QString::fromLatin1(form));
    if (!dt.isValid()) continue;
    dt.setTimeSpec(Qt::UTC);
    *ole = mapi::UnixMsToOleDate(dt.toMSecsSinceEpoch());
    return true;
  }
  return false;
}

// Rounds half to even as the automation library does.
int64_t RoundToInteger(double v, int64_t lo, int64_t hi) {
  if (!std::isfinite(v)) Overflow();
  // With the default rounding mode, nearbyint rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
  double r = std::nearbyint(v);
  // The range is checked after rounding. For I2, 32767.4 rounds to 32767 and passes, while 32767.5
  // rounds to 32768 and overflows.
  if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) Overflow();
  return static_cast<int64_t>(r);
}

}  // namespace

Variant Variant::Null() { return Variant(VarType::Null, std::monostate{}); }
Variant Variant::I2(int16_t v) { return Variant(VarType::I2, v); }
Variant Variant::I4(int32_t v) { return Variant(VarType::I4, v); }
Variant Variant::I8(int64_t v) { return Variant(VarType::I8, v); }
Variant Variant::R8(double v) { return Variant(VarType::R8, v); }
Variant Variant::Bool(bool v) { return Variant(VarType::Bool, v); }
// Date and R8 both store a double, so only type_ tells them apart.
Variant Variant::Date(double oleDate) { return Variant(VarType::Date, oleDate); }
Variant Variant::BStr(const QString& v) { return Variant(VarType::BStr, v); }
Variant Variant::Dispatch(DispatchPtr v) { return Variant(VarType::Dispatch, std::move(v)); }
Variant Variant::Bytes(const QByteArray& v) { return Variant(VarType::ByteArray, v); }
Variant Variant::Array(std::vector<Variant> v) { return Variant(VarType::VariantArray, std::move(v)); }

bool Variant::IsNoObject() const {
  if (type_ == VarType::Empty || type_ == VarType::Null) return true;
  // A dispatch variant that holds a null pointer also counts as no object.
  if (type_ == VarType::Dispatch) return std::get<DispatchPtr>(data_) == nullptr;
  return false;
}

Variant Variant::ConvertTo(VarType target) const {
  // Asking for Variant, or for the type already held, returns an unchanged copy.
  if (target == VarType::Variant || target == type_) return *this;
  switch (target) {
    case VarType::Empty: return {};
    // Text reaches I2 through its numeric parse, so "3.5" gives 4, True gives -1 and Empty gives
    // 0. Null fails with a type mismatch.
    case VarType::I2: return I2(static_cast<int16_t>(RoundToInteger(ToR8(), INT16_MIN, INT16_MAX)));
    case VarType::I4: {
      // An I8 is range-checked directly rather than through a double, so no rounding is involved.
      if (type_ == VarType::I8) {
        int64_t v = std::get<int64_t>(data_);
        if (v < INT32_MIN || v > INT32_MAX) Overflow();
        return I4(static_cast<int32_t>(v));
      }
      return I4(static_cast<int32_t>(RoundToInteger(ToR8(), INT32_MIN, INT32_MAX)));
    }
    case VarType::I8: {
      switch (type_) {
        case VarType::I2: return I8(std::get<int16_t>(data_));
        case VarType::I4: return I8(std::get<int32_t>(data_));
        case VarType::BStr: {
          bool ok = false;
          // The integer parse comes first so that large integers stay exact, which a double cannot
          // guarantee above 2^53. Text such as "12.5" falls through to the rounding path and gives
          // 12.
          qlonglong v = std::get<QString>(data_).trimmed().toLongLong(&ok);
          if (ok) return I8(v);
          break;
        }
        default: break;
      }
      return I8(RoundToInteger(ToR8(), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
    }
    case VarType::R8: {
      switch (type_) {
        case VarType::Empty: return R8(0);
        case VarType::I2: return R8(std::get<int16_t>(data_));
        case VarType::I4: return R8(std::get<int32_t>(data_));
        case VarType::I8: return R8(static_cast<double>(std::get<int64_t>(data_)));
        case VarType::Date: return R8(std::get<double>(data_));
        // Automation true is -1, so Bool true becomes -1.0.
        case VarType::Bool: return R8(std::get<bool>(data_) ? -1 : 0);
        case VarType::BStr: {
          bool ok = false;
          double v = QLocale::c().toDouble(std::get<QString>(data_).trimmed(), &ok);
          if (!ok) Mismatch();
          return R8(v);
        }
        default: Mismatch();
      }
    }
    case VarType::Date: {
      if (type_ == VarType::BStr) {
        double ole = 0;
        if (!TextToDate(std::get<QString>(data_), &ole)) Mismatch();
        return Date(ole);
      }
      // Any held type other than text is read as a day number through R8, so an I4 of 2 becomes
      // the OLE date 2.0.
      return Date(ConvertTo(VarType::R8).ToR8());
    }
    case VarType::Bool: {
      // Only "true" and "false", in any letter case, are taken as words. Other text must parse as
      // a number: "0" gives false, and "abc" is a type mismatch.
      if (type_ == VarType::BStr) {
        QString t = std::get<QString>(data_).trimmed();
        if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return Bool(true);
        if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) return Bool(false);
      }
      return Bool(ConvertTo(VarType::R8).ToR8() != 0);
    }
    case VarType::BStr: {
      switch (type_) {
        case VarType::Empty: return BStr({});
        case VarType::I2: return BStr(QString::number(std::get<int16_t>(data_)));
        case VarType::I4: return BStr(QString::number(std::get<int32_t>(data_)));
        case VarType::I8: return BStr(QString::number(std::get<int64_t>(data_)));
        // Fifteen significant digits are used, so 0.1 is written as "0.1" and not with its binary
        // tail.
        case VarType::R8: return BStr(QString::number(std::get<double>(data_), 'g', 15));
        case VarType::Date: return BStr(DateToText(std::get<double>(data_)));
        case VarType::Bool: return BStr(std::get<bool>(data_) ? QStringLiteral("True") : QStringLiteral("False"));
        default: Mismatch();
      }
    }
    case VarType::Dispatch:
      // Empty and Null convert to a dispatch variant that holds no object. Every other held type
      // is a mismatch.
      if (type_ == VarType::Empty || type_ == VarType::Null) return Dispatch(nullptr);
      Mismatch();
    case VarType::ByteArray:
      if (type_ == VarType::Empty) return Bytes({});
      Mismatch();
    default: Mismatch();
  }
}

// ConvertTo always returns the alternative that matches its target, so each std::get here finds
// its type.
int16_t Variant::ToI2() const { return std::get<int16_t>(ConvertTo(VarType::I2).data_); }
int32_t Variant::ToI4() const { return std::get<int32_t>(ConvertTo(VarType::I4).data_); }
int64_t Variant::ToI8() const { return std::get<int64_t>(ConvertTo(VarType::I8).data_); }
double Variant::ToR8() const {
  // R8 and Date already hold a double and are read directly, without making a converted copy.
  if (type_ == VarType::R8 || type_ == VarType::Date) return std::get<double>(data_);
  return std::get<double>(ConvertTo(VarType::R8).data_);
}
double Variant::ToDate() const { return std::get<double>(ConvertTo(VarType::Date).data_); }
bool Variant::ToBool() const { return std::get<bool>(ConvertTo(VarType::Bool).data_); }
QString Variant::ToString() const { return std::get<QString>(ConvertTo(VarType::BStr).data_); }
DispatchPtr Variant::ToDispatch() const { return std::get<DispatchPtr>(ConvertTo(VarType::Dispatch).data_); }
QByteArray Variant::ToBytes() const { return std::get<QByteArray>(ConvertTo(VarType::ByteArray).data_); }

// An array is never coerced, and the returned reference lives only as long as this variant.
const std::vector<Variant>& Variant::ToArray() const {
  if (type_ != VarType::VariantArray) Mismatch();
  return std::get<std::vector<Variant>>(data_);
}

// The type codes must match as well as the payloads, so I4(1) differs from I8(1), and Empty
// differs from Null although both hold monostate.
bool Variant::operator==(const Variant& other) const { return type_ == other.type_ && data_ == other.data_; }

}  // namespace com
