// One property of an item or attachment: the 16-bit MAPI property ID, the MAPI type beside
// it, and the value in the member the type selects (see below). A value too large for the
// record lives in a value file, which the record owns until its keep-file flag is set.
#pragma once

#include <QString>
#include <cstdint>

#include "formats/mapi/prop_type.h"

// The value file is read as raw bytes, as text in text mode (the RTF body), or as UTF-8 text
// (the HTML body).
inline constexpr int32_t kFileModeBinary = 0x8000;
inline constexpr int32_t kFileModeText = 0x4000;
inline constexpr int32_t kFileModeUtf8 = 50;

// IDs from here on are named-property IDs.
inline constexpr int32_t kFirstNamedPropertyId = 0x8000;
// The ID under which a property named by a string is stored; it is never found by ID.
inline constexpr uint16_t kStringNamedPropertyId = 0xEEEE;

// Where the value lives, by MAPI type: 2 shortValue; 3 and 4 longValue; 5 doubleValue; 6 and
// 64 dateValue; 11 boolValue; 20 int64Value; 30, 31 textValue; 0x101E, 0x101F textValue with
// the values joined by "<<TAG_SEP>>"; 258 the value file, read according to fileMode.
class CQvGWPropertyData {
 public:
  CQvGWPropertyData() = default;
  ~CQvGWPropertyData();
  CQvGWPropertyData(const CQvGWPropertyData&) = delete;
  CQvGWPropertyData& operator=(const CQvGWPropertyData&) = delete;

  // The type as MAPI names it; a value beyond 16 bits names none.
  mapi::PropType GetPropType() const {
    return type >= 0 && type <= 0xFFFF ? static_cast<mapi::PropType>(type) : mapi::PropType::Unspecified;
  }
  void SetPropType(mapi::PropType propType) { type = static_cast<int32_t>(propType); }
  bool HasSingleTextType() const {
    return GetPropType() == mapi::PropType::String8 || GetPropType() == mapi::PropType::Unicode;
  }

  void SetText(const QString& text) { textValue = text; }
  QString GetText() const { return textValue; }

  // date receives the date value whatever it holds; TRUE only when it converts to a calendar
  // date after the year 1900 (earlier dates stand for "no date").
  bool GetPropertyDate(double& date) const;

  int32_t tag = 0;
  int32_t type = 0;
  QString displayName;
  uint8_t keepFile = 0;
  QString valueFilePath;
  int32_t fileMode = kFileModeBinary;
  QString textValue;
  int32_t longValue = -1;
  int32_t reservedInt = -1;  // carried by the transfer file, never used
  uint8_t boolValue = 1;
  double dateValue = 0;
  double doubleValue = -1.0;
  int64_t int64Value = -1;
  int16_t shortValue = -1;
};
