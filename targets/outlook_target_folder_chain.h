// Target folder chains: a target folder is named by its folder names, each level followed by
// the separator, with a parallel chain of message or folder classes that gives new folders
// their folder class.
#pragma once

#include <QString>
#include <memory>

#include "builder/outlook_target_folder.h"
#include "model/helpers/folder_paths.h"
#include "model/helpers/folder_positions.h"
#include "platform/com/variant.h"

// The folder writer of the target sessions: the current folder is set by walking a folder chain.
class COutlookFolderChainWriter : public COutlookTargetFolder {
 public:
  // Walks the target path (SplitTargetPath) level by level below the sub-folder collection,
  // opening each level that exists and creating each missing one (while creation is allowed) with
  // the folder class of its entry in the class chain. Afterwards the last level is the current
  // folder, or there is none; the collection has been released. With positions (of the
  // collections walked before below the same folder) each level is looked for through them, and
  // they learn the levels walked and added; without, each level's collection is walked.
  void OpenFolderPath(const QString& folderPath, const QString& classChain, com::DispatchDriver& subFolders,
                      FolderPositions* positions = nullptr);
  // Whether the collection holds a folder of that name, compared without case and surrounding
  // blanks; a blank name stands for "Unknown".
  bool HasSubFolder(QString name, com::DispatchDriver& subFolders);
  // Makes the folder of that name the current folder and returns its sub-folder collection;
  // empty when there is none.
  com::DispatchDriver GetSubFolder(QString name, com::DispatchDriver& subFolders);
  // Adds the folder, makes it current and returns its sub-folder collection (empty on failure).
  // The given collection is released.
  com::DispatchDriver CreateSubFolder(QString& name, com::DispatchDriver& subFolders, const com::Variant& folderClass);

  // Whether a walk creates the levels it does not find (the default) or stops at the first.
  void SetCreateMissingFolders(bool create) { m_createMissingFolders = create; }

  // The positions of the collections walked below the root, which hold as long as this writer is
  // the only one that adds folders below it (a session's store is its own); none are kept for a
  // root but the last.
  FolderPositions& PositionsBelow(const com::DispatchDriver& root);

 private:
  // The sub-folder of that name of the collection reached by collectionPath; empty when there is
  // none. A name the positions know is read where they say; one they do not know is missing as
  // long as the collection has the count they knew; otherwise the collection is walked whole.
  com::DispatchDriver FindSubFolder(const QString& name, com::DispatchDriver& subFolders, const QString& collectionPath,
                                    FolderPositions& positions);
  // Makes the folder current and returns its sub-folder collection; empty, with no current
  // folder, when that cannot be read.
  com::DispatchDriver OpenSubFolder(com::DispatchDriver folder);

  bool m_createMissingFolders = true;
  FolderPositions m_positions;
  std::weak_ptr<com::DispatchObject> m_positionsRoot;
};

// The folder class a new folder gets for a level's message or folder class ("IPM.Task" or
// "IPF.Task" give "IPF.Task"); "IPF.Note" for every class the table does not name.
QString GetFolderClass(QString classText);

// Makes the writer's current folder the target folder of the path below the root: the root
// itself when the path is exactly the store's name followed by the separator (letter case
// counts), otherwise the folder the walk from the root's sub-folders opens or creates. A failing
// read of the root's sub-folders writes the error text and leaves no current folder.
void OpenFolderBelowRoot(COutlookFolderChainWriter& writer, com::DispatchDriver& root, const QString& storeName,
                         const QString& folderPath, const QString& classChain, QString& errorText);
