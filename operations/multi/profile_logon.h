// The logon through an Outlook profile that both listing paths of the multiple-mailbox wizard
// make: only an online profile is taken, and every refusal is shown on the page.
#pragma once

class CLiveExchangeSession;
class QString;
class QWidget;

// False, after a message box owned by the page, when the profile is not online or the logon fails.
bool LogonOnlineProfile(CLiveExchangeSession& session, const QString& profileName, QWidget& page);
