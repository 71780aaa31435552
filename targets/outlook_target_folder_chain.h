// Target folder chains: a target folder is named by its folder names, each level followed by
// the separator, with a parallel chain of message or folder classes that gives new folders
// their folder class. The walk itself is COutlookTargetFolder::OpenFolderPath.
#pragma once

#include <QString>

#include "builder/outlook_target_folder.h"
#include "model/helpers/folder_paths.h"

// The folder class a new folder gets for a level's message or folder class ("IPM.Task" or
// "IPF.Task" give "IPF.Task"); "IPF.Note" for every class the table does not name.
QString GetFolderClass(QString classText);
