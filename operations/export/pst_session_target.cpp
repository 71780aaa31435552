#include "operations/export/pst_session_target.h"

#include "targets/outlook_target_placement.h"

bool PstSessionTarget::Open(const QString& path, const QString& displayName, QString& errorText, bool unicode,
                            const QString& password, const QString& profileName) {
  if (session_.Open(path, displayName, errorText, parentWindow_, unicode, password, profileName)) return true;
  // The session closed the earlier file; no folder of it may receive items any more.
  Close();
  return false;
}

void PstSessionTarget::Close() {
  session_.Close();
  session_.FolderWriter().ReleaseCurrentFolder();
}

bool PstSessionTarget::IsOpen() const { return session_.IsOpen(); }

bool PstSessionTarget::CreateFolderPath(const QString& folderPath, const QString& classChain, QString& errorText) {
  return session_.CreateFolderPath(folderPath, classChain, errorText);
}

bool PstSessionTarget::PlaceItem(com::DispatchDriver& item, QString& errorText) {
  return PlaceItemInFolder(errorText, item, session_.FolderWriter());
}

bool PstSessionTarget::SavePlacedItems(QString& errorText) { return ::SavePlacedItems(session_.FolderWriter(), errorText); }
