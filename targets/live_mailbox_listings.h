// The server listing's walk of the mailbox table's recordset, on its own so that a walk that
// fails half-way can be shown to keep what it read.
#pragma once

#include <QString>

#include "platform/com/recordset.h"
#include "targets/mailbox_directory.h"

// Appends a mailbox for each row whose display name (field 0) and e-mail address (field 1) are
// both non-empty texts; true when one was appended. A failing step ends the walk with a text;
// the mailboxes appended before it stay.
bool AppendMailboxesFromRecordset(com::Recordset15& recordset, ST_EXCHANGE& server, QString& errorText);
