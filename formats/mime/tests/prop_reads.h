// Reads of message properties that the MIME tests compare.
#pragma once

#include <string>

#include "formats/mapi/prop_value.h"
#include "formats/mapi/text.h"

namespace mime::testing {

inline std::string Str(const mapi::PropertyBag& props, uint16_t propId) {
  return mapi::Utf16ToUtf8(props.GetString(propId));
}

inline std::string BytesOf(const mapi::PropertyBag& props, uint16_t propId) {
  const mapi::PropValue* value = props.Get(propId);
  const auto* bytes = value ? value->As<mapi::Bytes>() : nullptr;
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace mime::testing
