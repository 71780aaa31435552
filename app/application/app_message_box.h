// Tidemark's plain error and validation message: OK only, captioned with the application name.
#pragma once

#include <QString>

void ShowAppMessage(const QString& text);
