// The live logons. Each checks with the organisation (the directory decides), opens the
// mailbox's own store at once, so that a store in use or damaged fails the logon, and lists the
// stores the mailbox brings: its own (kind 3), the profile's other mailboxes (4), its archive
// and the public folders (5). Failures raise with a text that says why; a failed logon leaves
// nothing behind.
#pragma once

#include <QString>

#include "platform/outlook/session_state.h"

namespace outlook {

// The mailbox user (mail address, user principal name or account name) on the named server.
void LogonMailbox(SessionState& session, const QString& user, const QString& server);
// A simple bind as the user with the password, then the user's own mailbox. The password is
// wiped once the bind is done, whatever its outcome.
void LogonHostedMailbox(SessionState& session, const QString& mailbox, const QString& user, QString password);
// The Outlook profile of that name (the default profile when the name is empty): its Exchange
// services' mailboxes and its personal folders files.
void LogonProfile(SessionState& session, const QString& name, quint64 parentWindow);

}  // namespace outlook
