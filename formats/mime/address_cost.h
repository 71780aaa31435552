// What the value of one address field (From, To, Cc...) costs GMime's address parser, told
// without building anything. The parser reads a run of words and commas up to the character that
// tells what the run is; when that is no angle bracket, colon or at sign it keeps only the run's
// first word and reads the rest of the run again from the next comma, so a long list of names
// without domains costs time in the square of its length. And it reads a group's members on its
// stack, so groups nested tens of thousands deep overflow it.
#pragma once

#include <cstdint>
#include <string_view>

namespace mime {

// Groups nest in no sound message; this many levels take the parser a few kilobytes of stack.
constexpr int kMaxAddressGroupNesting = 100;

struct AddressFieldCost {
  // The mailboxes and groups the parser makes, the members of groups included.
  int64_t addresses = 0;
  // The characters the parser looks at, each time it looks at one.
  int64_t steps = 0;
  // The longest name or address of a mailbox or group, in bytes as it stands in the field.
  int64_t longestText = 0;
  // How deep the groups nest.
  int deepestGroup = 0;
};

// The value as it stands in the header, folds and line ends included. The walk stops once its
// steps pass stepLimit or its groups nest beyond kMaxAddressGroupNesting: the counts are then
// those so far.
AddressFieldCost MeasureAddressField(std::string_view value, int64_t stepLimit);

}  // namespace mime
