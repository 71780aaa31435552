// The trash rule of both listing routes: a path of the account and the trash's own level
// (TrashPathLevel), which no folder of the tree can have, whatever its name.
#include "model/helpers/folder_paths.h"
#include "reader/session/gw_calls.h"
#include "reader/session/gw_session.h"

namespace reader {

bool CQvGWSession::FillTrashItems(const QString& folderPath, QString& errorText, int route) {
  WriteLog("Start Fill Trash Items");
  if (folderPath.isEmpty()) return false;
  const QList<ReaderLevel> levels = SplitReaderPath(folderPath);
  if (levels.size() != 2 || levels.first().name.trimmed().isEmpty() || !levels.last().trash) return false;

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
  if (route == kTrashRouteRows)
    FillTrashFolder(trash, errorText);
  else
    SendTrashItemsOfFolder(trash, errorText);
  com::SafeReleaseDispatch(trash);
  WriteLog("End Fill Trash Items");
  return true;
}

}  // namespace reader
