// The names source folders take as folders on disk when their items or attachments are saved as
// files. The folder-items wizards and the list saves name a folder by this one rule, so a folder
// lands in the same disk folder whichever saves it, and no two sibling folders share one.
#pragma once

#include <QString>
#include <QStringList>

// A folder name as one disk folder's name: cleaned as file names are, cut to a file name's most
// (kMaxComponentBytes) on a character's edge, without blanks at either end; "_" for "." and
// "..", and "Unknown" for a name that cleans to nothing.
QString DiskFolderName(const QString& name);

// The disk names of sibling folders, in their order: each one's DiskFolderName, unless a sibling
// holds that name already (letter case not counting, as it does not on every disk); then the name
// numbered as a file of a name taken is, with the first number no sibling holds. A name that is its
// own disk name holds it before one cleaned into it ("Alpha" before "Alpha " and "Al:pha"); among
// the rest the earlier sibling holds it.
QStringList DiskFolderNames(const QStringList& siblings);
