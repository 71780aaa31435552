/*
 * Adapts the export run's file-target interface to a session logged on elsewhere. Open always
 * returns false and Close does nothing, while folder creation and item placement go to the
 * session's folder writer through one FolderPlacements member.
 */
#include "operations/live/live_session_target.h"

#include "targets/live_exchange_session.h"

bool LiveSessionTarget::Open(const QString& path, const QString& displayName, QString& errorText, bool unicode,
                             const QString& password, const QString& profileName) {
  Q_UNUSED(path);
  Q_UNUSED(displayName);
  Q_UNUSED(errorText);
  Q_UNUSED(unicode);
  Q_UNUSED(password);
  Q_UNUSED(profileName);
  // A live run never opens a file: its session was logged on by the target page.
  return false;
}

// Open here means a session has been set and its root is open; the folder and item calls below
// check this first and fail when no session is set.
bool LiveSessionTarget::IsOpen() const { return session_ && session_->IsRootOpen(); }

bool LiveSessionTarget::CreateFolderPath(const QString& folderPath, const QString& classChain, QString& errorText) {
  return IsOpen() && session_->OpenTargetFolder(folderPath, classChain, errorText);
}

bool LiveSessionTarget::PlaceItem(com::DispatchDriver& item, QString& errorText) {
  return IsOpen() && placements_.Place(errorText, item, session_->FolderWriter());
}

int LiveSessionTarget::SavePlacedItems(QString& errorText) {
  // Saving needs only a session, not an open root, and returns 0 when none is set.
  return session_ ? placements_.Save(session_->FolderWriter(), errorText) : 0;
}
