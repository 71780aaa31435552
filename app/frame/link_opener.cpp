/*
 * Opens a URL through the desktop and, when that fails, shows a message that names where the link
 * leads.
 */
#include "app/frame/link_opener.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/application/app_message_box.h"

namespace {

// The wording depends on the kind of link: a local file shows its local path, a mailto link shows
// only its address part, and anything else shows its display form.
QString NowhereToOpenText(const QUrl& target) {
  if (target.isLocalFile())
    return QStringLiteral("No program on this computer opens this file. Open it with a program of your choice:\n%1")
        .arg(target.toLocalFile());
  if (target.scheme() == QLatin1String("mailto"))
    return QStringLiteral("No e-mail program on this computer opens this address. Write with the program you use "
                          "for e-mail to:\n%1")
        .arg(target.path());
  return QStringLiteral("No program on this computer opens this address. Open it in a web browser:\n%1")
      .arg(target.toDisplayString());
}

}  // namespace

void OpenLink(const QUrl& target) {
  if (!QDesktopServices::openUrl(target)) ShowAppMessage(NowhereToOpenText(target));
}
