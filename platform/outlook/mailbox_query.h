// The query a server's mailbox table answers: a SELECT of DASL property names (the MAPI proptag
// namespace and a string property's tag) from Table. Each column names one text of a mailbox.
#pragma once

#include <QString>
#include <vector>

#include "platform/directory/exchange_directory.h"

namespace outlook {

enum class MailboxColumn { DisplayName, EmailAddress, SmtpAddress, Account };

// The columns in the order selected; throws std::invalid_argument saying what is wrong.
std::vector<MailboxColumn> ParseMailboxQuery(const QString& query);
// The column's text for the user: the e-mail address of an Exchange mailbox is its legacy DN.
QString MailboxField(MailboxColumn column, const directory::MailUser& user);

}  // namespace outlook
