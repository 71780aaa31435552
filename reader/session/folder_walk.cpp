// The folder tree walk: one RDN_ADDFOLDER record per node of an account, numbered as Tidemark
// expects them (the account root, its folders depth first, then its trash).
#include <optional>
#include <utility>
#include <vector>

#include "common/shown_value.h"
#include "platform/members/groupwise_values.h"
#include "reader/protocol/folder_kind.h"
#include "reader/session/folder_names.h"
#include "reader/session/gw_calls.h"
#include "reader/session/gw_session.h"

namespace reader {
namespace {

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

// A name that holds a NUL character would reach Tidemark cut short there, most often empty, and
// would name no folder when Tidemark asks for it.
const QString kNulNameText = QStringLiteral("its name holds a NUL character");

bool HoldsNul(const QString& name) { return name.contains(QChar(u'\0')); }

// One level of the walk: a folder whose sub-folders are being sent.
struct WalkLevel {
  com::DispatchDriver folder;  // empty for the walk's first folder, which stays the caller's
  com::DispatchDriver children;
  int count = 0;
  int nextIndex = 1;
  int ownId = 0;  // the parent id of its sub-folders
  // The folder's name, the walk's first folder's whole path: each level holding its whole path
  // would take memory in the square of the depth.
  QString shownName;
  bool result = false;
};

// The path of the deepest level, as notes show it.
QString ShownPath(const std::vector<WalkLevel>& levels) {
  QStringList names;
  for (const WalkLevel& level : levels) names.append(level.shownName);
  return names.join(u'\\');
}

WalkLevel OpenWalkLevel(CQvGWSession& session, com::DispatchDriver& folder, int ownId, const QString& shownName,
                        std::optional<QString>& unreadReason) {
  session.WriteLog("Start Fill All Chiled Folders");
  WalkLevel level;
  level.ownId = ownId;
  level.shownName = shownName;
  QString errorText;
  bool read = gw::Guarded([&] { level.children = gw::GetObject(folder, member::folder::kChildFolders); }, &errorText);
  session.WriteLog("Start Fill All Chiled Folders-1");
  if (!level.children.IsEmpty()) {
    level.result = true;
    read = gw::Guarded([&] { level.count = gw::GetLong(level.children, member::folders::kCount); }, &errorText) && read;
    session.WriteLog("Start Fill All Chiled Folders-2");
  }
  if (!read) unreadReason = errorText;
  return level;
}

// A level whose sub-folders cannot be read is noted once it is on the stack, where its path is known.
void PushWalkLevel(CQvGWSession& session, std::vector<WalkLevel>& levels, com::DispatchDriver& folder, int ownId,
                   const QString& shownName) {
  std::optional<QString> unreadReason;
  levels.push_back(OpenWalkLevel(session, folder, ownId, shownName, unreadReason));
  if (unreadReason) session.NoteUnreadFolder(ShownPath(levels), QStringLiteral("its sub-folders"), *unreadReason);
}

}  // namespace

int MapGWFolderType(int folderType) {
  namespace folder_type = groupwise::folder_type;
  switch (folderType) {
    case folder_type::kMailbox: return folder_kind::kMailbox;
    case folder_type::kRoot: return folder_kind::kFolder;
    case folder_type::kQuery: return folder_kind::kQuery;
    case folder_type::kCabinet: return folder_kind::kCabinet;
    case folder_type::kCalendar: return folder_kind::kCalendar;
    case folder_type::kWorkInProgress: return folder_kind::kWorkInProgress;
    case folder_type::kDocuments: return folder_kind::kQuery;
    case folder_type::kSentItems: return folder_kind::kSentItems;
    case folder_type::kChecklist: return folder_kind::kChecklist;
    case folder_type::kContacts: return folder_kind::kContacts;
    case folder_type::kUserContacts: return folder_kind::kContacts;
    default: return folder_kind::kNone;
  }
}

bool CQvGWSession::FillAllAccountFolder(com::DispatchDriver& account, int sendTree, QString& errorText,
                                        const ProxyEntry* entry) {
  WriteLog("Start Fill All Account Folder");
  if (account.IsEmpty() || sendTree == 0) return false;
  NotePostOfficeDamage(account);

  com::DispatchDriver root;
  bool result = GetRootFolders(account, root, errorText);
  QString rootName;
  if (!root.IsEmpty())
    gw::Guarded([&] { rootName = gw::GetText(root, member::folder::kName); }, &errorText);
  else
    WriteLog2("Start Fill All Account Root Folder NULL Folder-1");
  WriteLog("Start Fill All Account Folder-1");

  const bool nulName = HoldsNul(rootName);
  if (nulName) rootName.clear();
  rootName = FolderNameAsSent(entry ? ProxyAccountName(rootName, *entry) : rootName);
  const bool rootSent = !rootName.isEmpty();
  if (rootSent) {
    folderIdCounter = folder_numbering::kRootFolderId;
    SendFolderRecord(*this, {rootName, folder_kind::kAccountRoot, folder_display::kAccountRoot,
                             folder_numbering::kAccountRootParent, accountId});
    FillAllChildFolders(root, folder_numbering::kRootFolderId, rootName);
  } else {
    WriteLog2("Start Fill All Account Root Folder name == NULL Folder-1");
    // The login itself went through; without this the user would see an empty tree and no reason.
    NoteUnreadFolder(QStringLiteral("The mailbox"), QStringLiteral("its root folder"),
                     nulName ? kNulNameText : errorText);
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
  gw::Guarded([&] { trashName = FolderNameAsSent(gw::GetText(trash, member::trash::kName)); }, &errorText);
  WriteLog("Start Fill All Account Folder-4");
  if (!trashName.isEmpty()) {
    ++folderIdCounter;
    SendFolderRecord(*this, {trashName, folder_kind::kTrash, folder_display::kFolder, folder_numbering::kRootFolderId,
                             folderIdCounter});
  }
  com::SafeReleaseDispatch(trash);
  WriteLog("End Fill All Account Folder");
  return true;
}

void CQvGWSession::NoteUnreadFolder(const QString& shownPath, const QString& what, const QString& reason) {
  QString detail = what;
  if (!reason.isEmpty()) detail += QStringLiteral(" (") + reason + QStringLiteral(")");
  unreadFolders_.append(ShownValue(shownPath) + QStringLiteral(": ") + detail);
  // Tidemark counts it as failed in every run over this tree: its items reach no output.
  auto message = ZeroedPayload<ST_GW_LEFTOUT_FOLDER_MSG>();
  StringToCHAR(message.path, shownPath);
  StringToCHAR(message.detail, detail);
  SendNotification(RDN_LEFTOUTFOLDER, PayloadBytes(message));
}

QStringList CQvGWSession::TakeUnreadFolders() { return std::exchange(unreadFolders_, {}); }

void CQvGWSession::NotePostOfficeDamage(com::DispatchDriver& account) {
  // A GroupWise without the member has nothing to tell.
  QString notes;
  gw::Guarded([&] { notes = gw::GetText(account, member::account::kDamageNotes); });
  for (const QString& note : notes.split(u'\n', Qt::SkipEmptyParts)) {
    // Accounts of one post office share the damage found in its file.
    if (postOfficeDamage_.contains(note)) continue;
    WriteLog(note);
    postOfficeDamage_.append(note);
  }
}

QStringList CQvGWSession::TakePostOfficeDamage() { return std::exchange(postOfficeDamage_, {}); }

bool CQvGWSession::FillAllChildFolders(com::DispatchDriver& folder, int parentId, const QString& shownPath) {
  if (folder.IsEmpty()) {
    WriteLog("Start Fill All Chiled Folders");
    return false;
  }
  // Depth first over a stack of its own: a tree nested deep enough must not exhaust the thread's.
  std::vector<WalkLevel> levels;
  PushWalkLevel(*this, levels, folder, parentId, shownPath);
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
    int kind = folder_kind::kNone;
    if (!child.IsEmpty()) {
      gw::Guarded([&] { name = gw::GetText(child, member::folder::kName); }, &ignoredText);
      gw::Guarded([&] {
        int type = gw::GetLong(child, member::folder::kType);
        // The user's own folders show as plain folders in the tree only: the type has no kind.
        kind = type == groupwise::folder_type::kPersonal ? folder_kind::kFolder : MapGWFolderType(type);
      }, &ignoredText);
    }
    if (HoldsNul(name)) {
      ignoredText = kNulNameText;
      name.clear();
    }
    name = FolderNameAsSent(name);
    if (name.isEmpty()) {
      // Skipped with everything below it: the user is told which one.
      NoteUnreadFolder(ShownPath(levels), QStringLiteral("sub-folder %1").arg(index), ignoredText);
      com::SafeReleaseDispatch(child);
      continue;
    }
    const int ownId = ++folderIdCounter;
    SendFolderRecord(*this, {name, kind, folder_display::kFolder, level.ownId, ownId});
    PushWalkLevel(*this, levels, child, ownId, name);
    levels.back().folder = std::move(child);
  }
  return result;
}

}  // namespace reader
