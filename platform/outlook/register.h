// Makes the Outlook object model available to CreateObject under its ProgID.
#pragma once

#include <QString>

namespace outlook {

constexpr const char* kProgId = "Redemption.RDOSession";

void Register();

// The version text sessions report ("16.0.0"); tests change it to reach the callers' branches
// for older versions. An empty text restores the default.
void SetVersionText(const QString& text);
QString VersionText();

}  // namespace outlook
