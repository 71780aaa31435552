#include "operations/export/pst_session_target.h"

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
  // What was placed and never saved went with the file.
  placements_ = FolderPlacements();
}

bool PstSessionTarget::IsOpen() const { return session_.IsOpen(); }

bool PstSessionTarget::CreateFolderPath(const QString& folderPath, const QString& classChain, QString& errorText) {
  return session_.CreateFolderPath(folderPath, classChain, errorText);
}

bool PstSessionTarget::PlaceItem(com::DispatchDriver& item, QString& errorText) {
  return placements_.Place(errorText, item, session_.FolderWriter());
}

int PstSessionTarget::SavePlacedItems(QString& errorText) { return placements_.Save(session_.FolderWriter(), errorText); }
