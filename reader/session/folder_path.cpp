// Folder paths back into GroupWise folders: the account segment chooses the account (in the
// proxy mode), each further segment one folder level below its root.
#include "model/helpers/folder_paths.h"
#include "reader/session/folder_names.h"
#include "reader/session/gw_calls.h"
#include "reader/session/gw_session.h"

namespace reader {
namespace {

// Walks the levels after the account's from the root down; the current folder ends at the last
// folder reached. The trash is no folder of the tree: a path through it reaches none.
bool WalkSegments(CQvGWSession& session, com::DispatchDriver& root, const QString& path, bool result, const char* line,
                  QString& errorText) {
  const QList<ReaderLevel> levels = SplitReaderPath(path);
  com::DispatchDriver folders;
  gw::Guarded([&] { folders = gw::GetObject(root, member::folder::kChildFolders); }, &errorText);
  if (folders.IsEmpty()) session.NoteLookUpFailure(errorText);
  session.WriteLog(QString::fromLatin1(line));
  // The levels up to the one looked for name the collection it is looked for in.
  QString collectionPath = levels.isEmpty() ? QString() : ReaderPathLevel(levels.first().name);
  for (qsizetype step = 1; step < levels.size(); ++step) {
    if (session.StopRequested()) break;
    session.PingGui();
    const ReaderLevel& level = levels.at(step);
    if (level.name.isEmpty() && !level.trash) break;
    if (level.trash) {
      result = false;
      com::SafeReleaseDispatch(session.currentFolder);
      break;
    }
    session.GetFoldersHandle(level, folders, collectionPath);
    collectionPath += kFolderPathSeparator + ReaderPathLevel(level.name, level.occurrence);
    com::SafeReleaseDispatch(folders);
    session.GetChildFolders(folders);
    if (folders.IsEmpty()) {
      result = false;
      // A folder on the way that cannot be opened further must not stand in for the folder
      // the path names: the caller would list or export it instead.
      if (step + 1 < levels.size()) com::SafeReleaseDispatch(session.currentFolder);
      break;
    }
    result = true;
  }
  com::SafeReleaseDispatch(folders);
  return result;
}

}  // namespace

bool CQvGWSession::GetFolderHandle(const QString& folderPath, QString& errorText) {
  WriteLog("Start Get Folder Hendel");
  lookUpFailure_.clear();
  if (folderPath.isEmpty()) return false;
  if (IsSingleAccountLogin(loginMode)) {
    WriteLog("Start Get Folder Hendel-1");
    return GetSingleLoginFolderHandle(folderPath, errorText);
  }
  if (!GetAddressBookInfo(folderPath, errorText)) {
    WriteLog("Start Get Folder Hendel-2");
    return false;
  }
  if (rootFolder.IsEmpty()) {
    WriteLog("Start Get Folder Hendel-3");
    return false;
  }
  if (SplitReaderPath(folderPath).size() < 2) {
    WriteLog("Start Get Folder Hendel-4");
    return true;
  }
  bool result = WalkSegments(*this, rootFolder, folderPath, true, "Start Get Folder Hendel-5", errorText);
  WriteLog("End Get Folder Hendel");
  return result;
}

bool CQvGWSession::GetSingleLoginFolderHandle(const QString& folderPath, QString& errorText) {
  WriteLog("Start Get Single Login Folder Hendel");
  if (folderPath.isEmpty()) return false;
  if (!account.IsEmpty() && rootFolder.IsEmpty())
    gw::Guarded([&] { rootFolder = gw::GetObject(account, member::account::kRootFolder); }, &errorText);
  WriteLog("Start Get Single Login Folder Hendel-1");
  if (rootFolder.IsEmpty()) {
    NoteLookUpFailure(errorText);
    return false;
  }
  if (SplitReaderPath(folderPath).size() < 2) return true;
  bool result = WalkSegments(*this, rootFolder, folderPath, false,
                             "Start Get Single Login Folder Hendel-2", errorText);
  WriteLog("End Get Single Login Folder Hendel");
  return result;
}

bool CQvGWSession::GetAddressBookInfo(const QString& folderPath, QString& errorText) {
  WriteLog("Start Get Address Book Info");
  if (account.IsEmpty()) return false;
  const QList<ReaderLevel> levels = SplitReaderPath(folderPath);
  const QString accountName = levels.isEmpty() ? QString() : levels.first().name.trimmed().toUpper();
  if (!proxyAccountName.isEmpty() && proxyAccountName.trimmed().toUpper() == accountName) return true;

  com::SafeReleaseDispatch(rootFolder);
  com::SafeReleaseDispatch(proxyAccount);
  proxyAccountName.clear();

  const std::vector<ProxyEntry> entries = ReadProxyEntries(*this, account, errorText);
  WriteLog("Start Get Address Book Info-3");

  bool result = false;
  for (const ProxyEntry& entry : entries) {
    if (StopRequested()) break;
    PingGui();
    proxyAccount = OpenProxyAccount(account, entry, errorText);
    if (!proxyAccount.IsEmpty()) GetRootFolders(proxyAccount, rootFolder, errorText);
    QString rootName;
    if (!rootFolder.IsEmpty())
      gw::Guarded([&] {
        rootName = FolderNameAsSent(ProxyAccountName(gw::GetText(rootFolder, member::folder::kName), entry));
      }, &errorText);
    else
      WriteLog2("Start Get Address Book Info Folders NULL");
    if (!rootName.isEmpty() && rootName.trimmed().toUpper() == accountName) {
      proxyAccountName = accountName;
      result = true;
      break;
    }
    if (rootName.isEmpty()) WriteLog2("Start Get Address Book Info Root Folders Name = NULL");
    com::SafeReleaseDispatch(rootFolder);
    com::SafeReleaseDispatch(proxyAccount);
  }
  // The account tried last is not the one the path names: keeping it open would let the trash
  // rule announce that account's trash under this path.
  if (!result) com::SafeReleaseDispatch(proxyAccount);
  WriteLog("End Get Address Book Info");
  return result;
}

bool CQvGWSession::GetFoldersHandle(const ReaderLevel& level, com::DispatchDriver& folders,
                                    const QString& collectionPath) {
  WriteLog("Start Get Folders Handle");
  // Levels and the folders' own names go through the same form, so a name that begins with a
  // blank still resolves; a level says which of the sub-folders of that name it means.
  const QString folderName = ComparableFolderName(level.name);
  if (folders.IsEmpty()) return false;
  // What failed among the sub-folders is why the folder was not found, if it was not.
  QString failure;
  const com::CollectionWalk walk = gw::Items(folders, member::folders::kCount, gw::Guarded, &failure);
  WriteLog("Start Get Folders Handle-1");
  com::SafeReleaseDispatch(currentFolder);
  // The comparable name of a sub-folder; empty when it cannot be read or has none.
  auto childName = [&failure](com::DispatchDriver& folder) {
    QString name;
    if (!folder.IsEmpty())
      gw::Guarded([&] { name = FolderNameAsSent(gw::GetText(folder, member::folder::kName)); }, &failure);
    return name.isEmpty() ? QString() : ComparableFolderName(name);
  };
  // A name the positions do not know is looked for again: another GroupWise client may have
  // renamed a folder to it.
  currentFolder = folderPositions_.FindChild(collectionPath, walk, folderName, level.occurrence, false, childName, [this] {
    if (StopRequested()) return false;
    PingGui();
    return true;
  });
  if (!currentFolder.IsEmpty()) return true;
  NoteLookUpFailure(failure);
  WriteLog("Start GetFoldHandel");
  return false;
}

void CQvGWSession::GetChildFolders(com::DispatchDriver& folders) {
  if (currentFolder.IsEmpty()) return;
  QString failure;
  gw::Guarded([&] { folders = gw::GetObject(currentFolder, member::folder::kChildFolders); }, &failure);
  if (folders.IsEmpty()) NoteLookUpFailure(failure);
}

void CQvGWSession::NoteLookUpFailure(const QString& failure) {
  if (lookUpFailure_.isEmpty()) lookUpFailure_ = failure;
}

bool CQvGWSession::GetRootFolders(com::DispatchDriver& fromAccount, com::DispatchDriver& root, QString& errorText) {
  WriteLog("Start Get Root Folders");
  if (fromAccount.IsEmpty()) return false;
  gw::Guarded([&] { root = gw::GetObject(fromAccount, member::account::kRootFolder); }, &errorText);
  WriteLog("Start Get Root Folders-1");
  const bool result = !root.IsEmpty();
  if (!result) WriteLog2("Start Get Root Folders NULL Folder-1");
  WriteLog("End Get Root Folders");
  return result;
}

}  // namespace reader
