// An appointment or a task in its MIME form carries its fields as the calendar mail programs
// read: the one VEVENT or VTODO of formats/mime/calendar_part.h, which our own import turns back
// into the item. So an attached appointment or task stays one.
#pragma once

#include <optional>
#include <string>

#include "platform/groupwise/store/records.h"

namespace groupwise {

// The calendar of an appointment (its start, end, place, busy state and alarm) or of a task (its
// start and due days, when it was completed and how far it is done), each with its subject and
// text; nothing for messages of other classes.
std::optional<std::string> ItemCalendar(const store::MessageRecord& record);

}  // namespace groupwise
