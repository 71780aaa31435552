// Appointments and tasks as the iCalendar object (RFC 5545) that an RFC 822 file carries beside
// the readable body, so that mail and calendar programs show the event or the task, and an
// import gets the item back: a VEVENT with start, end, location, busy state and reminder, or a
// VTODO with start, due and completion dates, percent complete and status. Times are written in
// UTC, a task's start and due dates as the days they name; floating times and days read are local.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/mapi/message.h"

namespace mime {

// The calendar of an appointment (IPM.Appointment) or a task (IPM.Task), UTF-8 with CRLF line
// ends and METHOD:PUBLISH; nothing for messages of other classes.
std::optional<std::string> WriteCalendar(const mapi::Message& message);

// Gives the message the class and the fields of the calendar's one event or task. A calendar
// that is not a published one (an invitation, a reply), holds more or other than one event or
// task, or cannot be parsed leaves the message as it is and gives false.
bool ReadCalendar(std::string_view calendar, mapi::Message& message);

}  // namespace mime
