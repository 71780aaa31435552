// A task in its MIME form carries its fields as the calendar mail programs read: the one VTODO
// of formats/mime/calendar_part.h, which our own import turns back into a task. So an attached
// task stays a task.
#pragma once

#include <optional>
#include <string>

#include "platform/groupwise/store/records.h"

namespace groupwise {

// The calendar of a task message: its start and due days, when it was completed and how far it
// is done, with its subject and text; nothing for messages of other classes.
std::optional<std::string> TaskCalendar(const store::MessageRecord& record);

}  // namespace groupwise
