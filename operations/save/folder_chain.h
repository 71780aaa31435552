// Whether a folder the save runs write into lies inside the folder the user chose.
#pragma once

#include <QString>

// folder is base itself or lies below it (both as texts, separators normalised; no link is
// followed).
bool IsInsideFolder(const QString& folder, const QString& base);
