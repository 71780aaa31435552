// An event's UID kept in the binary global object ID that Outlook gives every
// calendar item, so that an event read from a calendar and written again names
// the same event. Outlook's own IDs travel as their hex text; any other UID is
// wrapped whole in the ID's "vCal-Uid" form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mime {

std::vector<uint8_t> GlobalObjectIdOfUid(std::string_view uid);

// Nothing for bytes that are no global object ID or whose sizes disagree.
std::optional<std::string> UidOfGlobalObjectId(const std::vector<uint8_t> &id);

}  // namespace mime
