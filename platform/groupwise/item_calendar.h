// An appointment, a task or a note in its MIME form carries its fields as the calendar mail
// programs read: the one VEVENT, VTODO or VJOURNAL of formats/mime/calendar_part.h, which our own
// import turns back into the item. So an attached appointment, task or note stays one.
#pragma once

#include <optional>
#include <string>

#include "platform/groupwise/store/records.h"

namespace groupwise {

// The calendar of an appointment (its start, end, place, busy state and alarm), of a task (its
// start and due days, when it was completed and how far it is done) or of a note with a date (the
// day it lies on), each with its subject and text; nothing for messages of other classes.
std::optional<std::string> ItemCalendar(const store::MessageRecord& record);

}  // namespace groupwise
