// Property values as bytes (MS-PST 2.3.3.x): fixed values little-endian, strings without
// terminators, multi-valued variable types as a count, offsets and the values.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/mapi/prop_value.h"

namespace pst::ltp {

bool IsStorableType(mapi::PropType type);
std::vector<uint8_t> EncodeValue(const mapi::PropValue& value);
// Throws LtpError when the bytes cannot hold a value of the type.
mapi::PropValue DecodeValue(mapi::PropType type, std::span<const uint8_t> bytes);

}  // namespace pst::ltp
