// Makes the Outlook object model available to CreateObject under its ProgID (kProgId).
#pragma once

#include <QString>

#include "platform/members/outlook.h"

namespace outlook {

void Register();

// The version text sessions report ("16.0.0"); tests change it to reach the callers' branches
// for older versions. An empty text restores the default.
void SetVersionText(const QString& text);
QString VersionText();

}  // namespace outlook
