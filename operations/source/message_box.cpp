/*
 * Shows text in an OK-only box owned by owner and titled with the application display name.
 */
#include "operations/source/message_box.h"

#include <QGuiApplication>

#include "platform/ui/dialog_service.h"

void ShowMessage(QWidget* owner, const QString& text) {
  ui::Dialogs().MessageBox({owner, text, QGuiApplication::applicationDisplayName(), ui::MessageButtons::Ok});
}
