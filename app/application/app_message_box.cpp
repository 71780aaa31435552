/*
 * Shows an OK-only message box, without owner window, captioned with the application name.
 */
#include "app/application/app_message_box.h"

#include <QCoreApplication>

#include "platform/ui/dialog_service.h"

void ShowAppMessage(const QString& text) {
  ui::Dialogs().MessageBox({nullptr, text, QCoreApplication::applicationName(), ui::MessageButtons::Ok});
}
