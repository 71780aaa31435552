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

// Makes the writer's current folder the target folder of the path below the root: the root
// itself when the path is exactly the store's name followed by the separator (letter case
// counts), otherwise the folder the walk from the root's sub-folders opens or creates. A failing
// read of the root's sub-folders writes the error text and leaves no current folder.
void OpenFolderBelowRoot(COutlookTargetFolder& writer, com::DispatchDriver& root, const QString& storeName,
                         const QString& folderPath, const QString& classChain, QString& errorText);
