// The wizards' plain message boxes (OK), captioned with the application's name.
#pragma once

#include <QString>

class QWidget;

void ShowMessage(QWidget* owner, const QString& text);
