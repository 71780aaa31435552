// One PST file as the target of an export: a session logged on to a new file (Unicode or ANSI,
// with display name and password) or an existing one, or to a profile that the file is added
// to; the store's root folder; and the folder writer whose current folder receives the items.
#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/com/dispatch_driver.h"
#include "targets/outlook_target_folder_chain.h"

class CPstTargetSession {
 public:
  CPstTargetSession() = default;
  CPstTargetSession(const CPstTargetSession&) = delete;
  CPstTargetSession& operator=(const CPstTargetSession&) = delete;
  ~CPstTargetSession();

  // Opens the file at the path, closing any earlier one first; true when its root folder is
  // open. An empty profile name logs on to the file directly. The parent window is the native
  // id of the window that owns the session's prompts (0 for none). The password is used for a
  // new file (or for adding it to a profile) and is not kept once the open returns.
  bool Open(const QString& path, const QString& displayName, QString& errorText, quintptr parentWindow, bool unicode,
            const QString& password, const QString& profileName);
  // Logs the session off and releases it; harmless when nothing is open.
  void Close();
  // Makes the writer's current folder the target folder of a "<<GWTAG>>"-joined path below the
  // root, creating missing levels with the folder classes of the class chain. A path equal to the
  // store's display name followed by the separator means the root itself.
  bool CreateFolderPath(const QString& folderPath, const QString& classChain, QString& errorText);

  // Opens store and root when they are not open yet.
  void OpenRootFolder(QString& errorText);
  // The major number of the version text the session reported; 0 when it has none.
  int GetOutlookMajorVersion() const;
  // The session options applied after each logon.
  void SetSessionOptions(quintptr parentWindow);

  // The writer whose current folder receives the placed items.
  COutlookFolderChainWriter& FolderWriter() { return m_writer; }
  bool IsOpen() const { return !m_root.IsEmpty(); }
  // The store's own name once a file is open.
  const QString& DisplayName() const { return m_displayName; }

 private:
  QString m_versionText;
  COutlookFolderChainWriter m_writer;
  com::DispatchDriver m_session;
  com::DispatchDriver m_store;
  com::DispatchDriver m_root;
  bool m_addedToProfile = false;
  QString m_path;
  QString m_displayName;
  QString m_password;
};
