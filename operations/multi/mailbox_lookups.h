// Finding server and mailbox records of a mailbox directory by name, as the multiple-mailbox
// wizard maps source mailboxes to target mailboxes.
#pragma once

#include <QString>

#include "targets/mailbox_directory.h"

// The first server record whose name equals the name (blanks and letter case aside); without
// one, the last record of the directory; none for no or an empty directory.
ST_EXCHANGE* FindExchangeByName(ExchangeList* directory, const QString& name);

// The first mailbox record of the server whose display name equals the name and, when an address
// is given, whose address equals it (blanks and letter case aside); none otherwise.
ST_MAILBOX_DETAIL* FindMailboxByName(ST_EXCHANGE* server, const QString& name, const QString& address);

// The mailbox of the server that a source or typed target name names: the mailbox of that
// display name, else of that name without "Mailbox - " (the prefix stores show before their
// owner's name), blanks and letter case aside; none when neither matches. Automatic mapping,
// Validate Target, Next and the run all go by this one rule.
ST_MAILBOX_DETAIL* FindMailboxNamed(ST_EXCHANGE* server, const QString& name);
