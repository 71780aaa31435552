// The Outlook folder writer's base: the folder into which built items go, its item collection
// and whether a folder chain walk creates missing levels. The builder derives its mail creator
// from it; the target sessions hold it and add the chain and placement members.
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

 protected:
  com::DispatchDriver m_currentFolder;
  com::DispatchDriver m_currentFolderItems;
  bool m_createMissingFolders = true;
};

// The user's message for an Outlook object that could not be created: the exception's text on
// one line, its closing periods replaced by one, then the installation hint.
QString GetOutlookCreateErrorText(const com::OleException& exception);
