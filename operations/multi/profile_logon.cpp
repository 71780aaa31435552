/*
 * Logs a session on an Outlook profile on behalf of a page, refusing any profile that
 * IsOnlineProfile rejects. Each refusal or failed logon puts a message box on the page. When the
 * session gives no reason, a fixed text is shown instead.
 */
#include "operations/multi/profile_logon.h"

#include <QString>
#include <QWidget>

#include "operations/source/message_box.h"
#include "targets/live_exchange_session.h"
#include "targets/outlook_profiles.h"

bool LogonOnlineProfile(CLiveExchangeSession& session, const QString& profileName, QWidget& page) {
  if (!IsOnlineProfile(profileName)) {
    // The <<>> marker in the message is replaced with the profile name before it is shown.
    QString text = QStringLiteral("Selected Profile \"<<>>\" is not a online profile. Please select anather Profile");
    ShowMessage(&page, text.replace(QStringLiteral("<<>>"), profileName));
    return false;
  }
  QString errorText;
  if (session.LogonProfile(profileName, errorText, page.winId())) return true;
  if (errorText.isEmpty())
    errorText = QStringLiteral("Can not logon selected profile. Please verify the profile. or logon in outlook");
  ShowMessage(&page, errorText);
  return false;
}
