// The folder tree walk: one RDN_ADDFOLDER record per node of an account, numbered as Tidemark
// expects them (the account root, its folders depth first, then its trash).
#include <utility>
#include <vector>

#include "reader/session/gw_calls.h"
#include "reader/session/gw_session.h"

namespace reader {
namespace {

constexpr int kAccountRootKind = 12;
constexpr int kTrashKind = 9;
constexpr int kAccountRootDisplay = 16;
constexpr int kFolderDisplay = 18;
constexpr int kAccountRootParent = 10;
constexpr int kRootFolderId = 11;
constexpr int kMailboxFolderType = 4;
constexpr int kMailboxKind = 6;

struct FolderRecord {
  QString name;
  int kind;
  int displayCode;
  int parentId;
  int ownId;
};

void SendFolderRecord(CQvGWSession& session, const FolderRecord& record) {
  if (StatusLabel* label = session.statusLabel()) label->SetWindowText(record.name);
  ST_GW_FOLDER_MSG message;
  InitFolderRecord(message);
  session.StringToCHAR(message.name, record.name);
  message.kind = record.kind;
  message.displayCode = record.displayCode;
  message.parentId = record.parentId;
  message.ownId = record.ownId;
  message.accountId = session.accountId;
  session.SendNotification(RDN_ADDFOLDER, PayloadBytes(message));
}

// One level of the walk: a folder whose sub-folders are being sent.
struct WalkLevel {
  com::DispatchDriver folder;  // empty for the walk's first folder, which stays the caller's
  com::DispatchDriver children;
  int count = 0;
  int nextIndex = 1;
  int ownId = 0;  // the parent id of its sub-folders
  QString shownPath;
  bool result = false;
};

WalkLevel OpenWalkLevel(CQvGWSession& session, com::DispatchDriver& folder, int ownId, const QString& shownPath) {
  session.WriteLog("Start Fill All Chiled Folders");
  WalkLevel level;
  level.ownId = ownId;
  level.shownPath = shownPath;
  QString errorText;
  bool read = gw::Guarded([&] { level.children = gw::GetObject(folder, member::folder::kChildFolders); }, &errorText);
  session.WriteLog("Start Fill All Chiled Folders-1");
  if (!level.children.IsEmpty()) {
    level.result = true;
    read = gw::Guarded([&] { level.count = gw::GetLong(level.children, member::folders::kCount); }, &errorText) && read;
    session.WriteLog("Start Fill All Chiled Folders-2");
  }
  if (!read) session.NoteUnreadFolder(shownPath, QStringLiteral("its sub-folders"), errorText);
  return level;
}

}  // namespace

int MapGWFolderType(int folderType) {
  switch (folderType) {
    case 1: return 3;
    case 2: return 6;
    case 3: return 10;
    case 5: return 13;
    case 6: return 1;
    case 7: return 2;
    case 8: return 10;
    case 12: return 7;
    case 13: return 8;
    case 14: return 11;
    case 16: return 11;
    default: return -1;
  }
}

bool CQvGWSession::FillAllAccountFolder(com::DispatchDriver& account, int sendTree, QString& errorText) {
  WriteLog("Start Fill All Account Folder");
  if (account.IsEmpty() || sendTree == 0) return false;

  com::DispatchDriver root;
  bool result = GetRootFolders(account, root, errorText);
  QString rootName;
  if (!root.IsEmpty())
    gw::Guarded([&] { rootName = gw::GetText(root, member::folder::kName); }, &errorText);
  else
    WriteLog2("Start Fill All Account Root Folder NULL Folder-1");
  WriteLog("Start Fill All Account Folder-1");

  const bool rootSent = !rootName.isEmpty();
  if (rootSent) {
    folderIdCounter = kRootFolderId;
    SendFolderRecord(*this, {rootName, kAccountRootKind, kAccountRootDisplay, kAccountRootParent, accountId});
    FillAllChildFolders(root, kRootFolderId, rootName);
  } else {
    WriteLog2("Start Fill All Account Root Folder name == NULL Folder-1");
  }
  com::SafeReleaseDispatch(root);

  com::DispatchDriver trash;
  gw::Guarded([&] { trash = gw::GetObject(account, member::account::kTrash); }, &errorText);
  WriteLog("Start Fill All Account Folder-3");
  if (trash.IsEmpty()) return result;
  // Tidemark hangs a trash record under the account node last started: without this account's
  // root it would land in another account's tree.
  if (!rootSent) {
    com::SafeReleaseDispatch(trash);
    return result;
  }
  QString trashName;
  gw::Guarded([&] { trashName = gw::GetText(trash, member::trash::kName); }, &errorText);
  WriteLog("Start Fill All Account Folder-4");
  if (!trashName.isEmpty()) {
    ++folderIdCounter;
    SendFolderRecord(*this, {trashName, kTrashKind, kFolderDisplay, kRootFolderId, folderIdCounter});
  }
  com::SafeReleaseDispatch(trash);
  WriteLog("End Fill All Account Folder");
  return true;
}

void CQvGWSession::NoteUnreadFolder(const QString& shownPath, const QString& what, const QString& reason) {
  QString note = shownPath + QStringLiteral(": ") + what;
  if (!reason.isEmpty()) note += QStringLiteral(" (") + reason + QStringLiteral(")");
  unreadFolders_.append(note);
}

QStringList CQvGWSession::TakeUnreadFolders() { return std::exchange(unreadFolders_, {}); }

bool CQvGWSession::FillAllChildFolders(com::DispatchDriver& folder, int parentId, const QString& shownPath) {
  if (folder.IsEmpty()) {
    WriteLog("Start Fill All Chiled Folders");
    return false;
  }
  // Depth first over a stack of its own: a tree nested deep enough must not exhaust the thread's.
  std::vector<WalkLevel> levels;
  levels.push_back(OpenWalkLevel(*this, folder, parentId, shownPath));
  bool result = false;
  while (!levels.empty()) {
    WalkLevel& level = levels.back();
    if (level.nextIndex > level.count || StopRequested()) {
      com::SafeReleaseDispatch(level.children);
      WriteLog("End Fill All Chiled Folders");
      result = level.result;
      com::SafeReleaseDispatch(level.folder);
      levels.pop_back();
      // A folder's result is that of its last sub-folder walked, as each level returns it.
      if (!levels.empty()) levels.back().result = result;
      continue;
    }
    const int index = level.nextIndex++;
    PingGui();
    QString ignoredText;
    com::DispatchDriver child;
    gw::Guarded([&] { child = gw::ItemAt(level.children, index); }, &ignoredText);
    QString name;
    int kind = -1;
    if (!child.IsEmpty()) {
      gw::Guarded([&] { name = gw::GetText(child, member::folder::kName); }, &ignoredText);
      gw::Guarded([&] {
        int type = gw::GetLong(child, member::folder::kType);
        kind = type == kMailboxFolderType ? kMailboxKind : MapGWFolderType(type);
      }, &ignoredText);
    }
    if (name.isEmpty()) {
      // Skipped with everything below it: the user is told which one.
      NoteUnreadFolder(level.shownPath, QStringLiteral("sub-folder %1").arg(index), ignoredText);
      com::SafeReleaseDispatch(child);
      continue;
    }
    const int ownId = ++folderIdCounter;
    SendFolderRecord(*this, {name, kind, kFolderDisplay, level.ownId, ownId});
    WalkLevel below = OpenWalkLevel(*this, child, ownId, level.shownPath + QStringLiteral("\\") + name);
    below.folder = std::move(child);
    levels.push_back(std::move(below));
  }
  return result;
}

}  // namespace reader
