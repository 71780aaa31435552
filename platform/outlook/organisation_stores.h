// The stores of a live session's organisation as its members reach them: the public folders,
// an archive, other users' mailboxes. Each is found among the session's stores or added to them
// (unlisted), so that one store file is opened once per session.
#pragma once

#include "platform/com/variant.h"
#include "platform/outlook/session_state.h"

namespace outlook {

// The organisation; raises the "not available" text for a session without one.
exchange::ExchangeOrganisation& OrganisationOf(SessionState& session, const char* what);
// Raises unless the argument is the connection object of this session.
void CheckConnection(const SessionState& session, const com::Variant& connection);

SessionStore& PublicFolderStore(SessionState& session);
// The archive of the mailbox store's owner; raises when there is none.
SessionStore& ArchiveStore(SessionState& session, const SessionStore& mailbox);
// The user's mailbox, opened now so that a store in use fails here.
SessionStore& MailboxStore(SessionState& session, const directory::MailUser& user);

}  // namespace outlook
