/*
 * Builds .msg stream and storage names from property tags and indexes as fixed-width upper-case
 * hex, and parses the message storage class ID once on first use.
 */
#include "formats/msg/msg_layout.h"

#include <cstdio>

namespace msg::layout {
namespace {

std::string Hex8(uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

}  // namespace

// For example, tag 0x0037001F gives "__substg1.0_0037001F".
std::string SubstgName(uint32_t tag) { return "__substg1.0_" + Hex8(tag); }
std::string MultiValueName(uint32_t tag, uint32_t index) { return SubstgName(tag) + "-" + Hex8(index); }
std::string RecipientStorageName(uint32_t index) { return kRecipientPrefix + Hex8(index); }
std::string AttachmentStorageName(uint32_t index) { return kAttachmentPrefix + Hex8(index); }

const mapi::Guid& MessageClassId() {
  static const mapi::Guid id = *mapi::Guid::Parse(std::string_view("{00020D0B-0000-0000-C000-000000000046}"));
  return id;
}

}  // namespace msg::layout
