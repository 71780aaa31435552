// How many minutes before an item's start its alarm goes off, as the reminder of an appointment
// holds it; the store keeps both as OLE dates.
#pragma once

#include <cstdint>
#include <optional>

namespace mapi {

// Minutes from the alarm to the start, to the nearest minute, counted between the moments the
// dates name (before 1899-12-30 an OLE date's fraction counts forwards while its days count
// backwards, so the raw values cannot be subtracted); 0 for an alarm at or after the start, none
// when either date names no moment.
std::optional<int32_t> ReminderMinutes(double startOleDate, double alarmOleDate);

}  // namespace mapi
