// The trash rule of both listing routes: a path of the account and one more segment that names
// the trash, which the folder lookup cannot find because the trash is no folder of the tree.
#include "model/helpers/file_names.h"
#include "model/helpers/folder_paths.h"
#include "reader/session/gw_calls.h"
#include "reader/session/gw_session.h"

namespace reader {

bool CQvGWSession::FillTrashItems(const QString& folderPath, QString& errorText, int route) {
  WriteLog("Start Fill Trash Items");
  if (folderPath.isEmpty()) return false;
  QString segment = folderPath.trimmed();
  const qsizetype separatorAt = segment.indexOf(kFolderPathSeparator);
  const int separators = CountSubstring(segment, kFolderPathSeparator);
  if (separatorAt > 0) segment = segment.mid(separatorAt + kFolderPathSeparator.size());
  segment = segment.trimmed().toUpper();
  if (separators != 1) return false;

  com::DispatchDriver& owner = IsSingleAccountLogin(loginMode) ? account : proxyAccount;
  if (owner.IsEmpty()) {
    WriteLog("End Fill Trash Items");
    return false;
  }
  com::DispatchDriver trash;
  gw::Guarded([&] { trash = gw::GetObject(owner, member::account::kTrash); }, &errorText);
  WriteLog("Start Fill Trash Items-1");
  if (trash.IsEmpty()) {
    WriteLog("End Fill Trash Items");
    return false;
  }
  // Tidemark names the trash by the name its record carried, which need not be "Trash".
  if (segment != QLatin1String("TRASH")) {
    QString trashName;
    gw::Guarded([&] { trashName = gw::GetText(trash, member::trash::kName); }, &errorText);
    trashName = trashName.trimmed().toUpper();
    if (trashName.isEmpty() || trashName != segment) {
      com::SafeReleaseDispatch(trash);
      return false;
    }
  }
  if (route == kTrashRouteRows)
    FillTrashFolder(trash, errorText);
  else
    SendTrashItemsOfFolder(trash, errorText);
  com::SafeReleaseDispatch(trash);
  WriteLog("End Fill Trash Items");
  return true;
}

}  // namespace reader
