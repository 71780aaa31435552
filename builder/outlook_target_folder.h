// The Outlook folder writer: the folder into which built items go, its item collection and
// whether a folder chain walk creates missing levels. The builder derives its mail creator from
// it and uses none of that; the target sessions hold one each and walk folder chains with it.
// The chain members are defined by the targets module (targets/outlook_target_folder_chain.cpp),
// which whoever walks chains links.
#pragma once

#include <QString>

#include "platform/com/dispatch_driver.h"
#include "platform/com/exceptions.h"
#include "platform/com/variant.h"

class COutlookTargetFolder {
 public:
  COutlookTargetFolder() = default;
  COutlookTargetFolder(const COutlookTargetFolder&) = delete;
  COutlookTargetFolder& operator=(const COutlookTargetFolder&) = delete;
  virtual ~COutlookTargetFolder();

  // Walks the separator-joined folder path level by level below the sub-folder collection,
  // opening each level that exists and creating each missing one (while creation is allowed) with
  // the folder class of its entry in the class chain. Afterwards the last level is the current
  // folder, or there is none; the collection has been released.
  void OpenFolderPath(QString folderPath, QString classChain, QString separator, com::DispatchDriver& subFolders);
  // Whether the collection holds a folder of that name, compared without case and surrounding
  // blanks; a blank name stands for "Unknown".
  bool HasSubFolder(QString name, com::DispatchDriver& subFolders);
  // Makes the folder of that name the current folder and returns its sub-folder collection;
  // empty when there is none.
  com::DispatchDriver GetSubFolder(QString name, com::DispatchDriver& subFolders);
  // Adds the folder, makes it current and returns its sub-folder collection (empty on failure).
  // The given collection is released.
  com::DispatchDriver CreateSubFolder(QString& name, com::DispatchDriver& subFolders, const com::Variant& folderClass);

  // The folder items are placed into, and its item collection once a placement has read it.
  com::DispatchDriver& CurrentFolder() { return m_currentFolder; }
  com::DispatchDriver& CurrentFolderItems() { return m_currentFolderItems; }
  bool HasCurrentFolder() const { return !m_currentFolder.IsEmpty(); }
  // Drops the current folder and its item collection, whatever their release raises.
  void ReleaseCurrentFolder();
  // Drops only the item collection, as when the current folder is set anew.
  void ReleaseCurrentFolderItems();

  // Whether a walk creates the levels it does not find (the default) or stops at the first.
  void SetCreateMissingFolders(bool create) { m_createMissingFolders = create; }

 protected:
  com::DispatchDriver m_currentFolder;
  com::DispatchDriver m_currentFolderItems;
  bool m_createMissingFolders = true;
};

// The user's message for an Outlook object that could not be created: the exception's text on
// one line, its closing periods replaced by one, then the installation hint.
QString GetOutlookCreateErrorText(const com::OleException& exception);
