// Which member table a message answers with, by its class name.
#pragma once

#include <QString>

namespace groupwise {

enum class MessageClass { Mail, DiscussionNote, Appointment, Note, Task, DocumentReference };

// Trimmed and upper-cased, the first prefix that matches decides; anything else is mail.
MessageClass ClassifyMessage(const QString& className);

}  // namespace groupwise
