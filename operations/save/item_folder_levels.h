// The folder levels that a save adds for one item (its date, its subject). Each text taken from
// an item becomes exactly one folder name below the folder it starts from, so a subject such as
// "../../x" can never reach outside the save's target.
#pragma once

#include <QString>

// The subject trimmed at both ends; "Unknown" when nothing is left.
QString SubjectFolderName(const QString& subject);

// folder + "/" + the cleaned name, created when missing; folder itself when the name cleans
// to nothing.
QString AddItemFolderLevel(const QString& folder, const QString& name);
