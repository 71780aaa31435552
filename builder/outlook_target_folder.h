// The Outlook folder writer's base: the folder into which built items go and its item
// collection. The builder derives its mail creator from it; the target sessions hold the folder
// chain writer of the targets module, which walks folder chains to set the current folder.
#pragma once

#include <QString>

#include "platform/com/dispatch_driver.h"
#include "platform/com/exceptions.h"

class COutlookTargetFolder {
 public:
  COutlookTargetFolder() = default;
  COutlookTargetFolder(const COutlookTargetFolder&) = delete;
  COutlookTargetFolder& operator=(const COutlookTargetFolder&) = delete;
  virtual ~COutlookTargetFolder();

  // The folder items are placed into, and its item collection once a placement has read it.
  com::DispatchDriver& CurrentFolder() { return m_currentFolder; }
  com::DispatchDriver& CurrentFolderItems() { return m_currentFolderItems; }
  bool HasCurrentFolder() const { return !m_currentFolder.IsEmpty(); }
  // Drops the current folder and its item collection, whatever their release raises.
  void ReleaseCurrentFolder();
  // Drops only the item collection, as when the current folder is set anew.
  void ReleaseCurrentFolderItems();

 protected:
  com::DispatchDriver m_currentFolder;
  com::DispatchDriver m_currentFolderItems;
};

// The user's message for an Outlook object that could not be created: the exception's text on
// one line, its closing periods replaced by one, then the installation hint.
QString GetOutlookCreateErrorText(const com::OleException& exception);
