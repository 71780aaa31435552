// Appointments, tasks and notes as the iCalendar object (RFC 5545) that an RFC 822 file carries
// beside the readable body, so that mail and calendar programs show the event or the task, and an
// import gets the item back: a VEVENT with start, end, location, busy state and reminder, a VTODO
// with start, due and completion dates, percent complete and status, or a VJOURNAL with the day a
// note lies on. Times are written in UTC, a task's start and due dates as the days they name;
// floating times and days read are local.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/mapi/message.h"

namespace mime {

// The calendar of an appointment (IPM.Appointment), a task (IPM.Task) or a note with a start
// (IPM.Note), UTF-8 with CRLF line ends and METHOD:PUBLISH; nothing for other messages.
std::optional<std::string> WriteCalendar(const mapi::Message& message);

// Gives the message the class and the fields of the calendar's one event, task or journal entry
// when those fields hold all the calendar says: its summary is the message's subject, its
// description the message's text (body), its categories the message's, and it has nothing the
// fields have no place for (a recurrence, an organizer, attendees, a time before 1601). A calendar
// that is not a published one (an invitation, a reply), holds more or other than one item or
// more than its fields hold, or cannot be parsed leaves the message as it is and gives false: it
// is kept as it is.
bool ReadCalendar(std::string_view calendar, std::string_view body, mapi::Message& message);

}  // namespace mime
