// The system address book's entries as the proxy walk and the folder-path look-up open them. An
// entry is opened by the user ID of its mailbox where it has one, so that two users of one display
// name each open their own; their accounts are named apart by their user IDs.
#pragma once

#include <QString>
#include <vector>

#include "platform/com/dispatch_driver.h"

namespace reader {

class CQvGWSession;

struct ProxyEntry {
  QString text;    // the entry's display text
  QString userId;  // its "User ID" field; empty when it has none
  bool textShared = false;  // another entry's display text compares equal
};

// Every entry of the system address book of the account, in its order; an entry that cannot be
// read is left out. Each read is preceded by a keep-alive; a stop ends the walk.
std::vector<ProxyEntry> ReadProxyEntries(CQvGWSession& session, com::DispatchDriver& account, QString& errorText);

// The entry's mailbox opened as a proxy account; empty when it is no mailbox or is refused.
com::DispatchDriver OpenProxyAccount(com::DispatchDriver& account, const ProxyEntry& entry, QString& errorText);

// The name an account's root goes by: its own, with the user ID behind it where another entry
// has the same display text.
QString ProxyAccountName(const QString& rootName, const ProxyEntry& entry);

}  // namespace reader
