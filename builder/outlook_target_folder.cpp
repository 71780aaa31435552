/*
 * Releases the folder objects a target folder holds, and turns an Outlook creation exception into
 * the one-line message shown to the user.
 */
#include "builder/outlook_target_folder.h"

#include "platform/com/error_text.h"

COutlookTargetFolder::~COutlookTargetFolder() {
  ReleaseCurrentFolder();
}

void COutlookTargetFolder::ReleaseCurrentFolder() {
  com::SafeReleaseDispatch(m_currentFolder);
  com::SafeReleaseDispatch(m_currentFolderItems);
}

void COutlookTargetFolder::ReleaseCurrentFolderItems() {
  com::SafeReleaseDispatch(m_currentFolderItems);
}

QString GetOutlookCreateErrorText(const com::OleException& exception) {
  // The text is cut to 500 characters before its line breaks are removed, then every trailing
  // period is chopped so that exactly one joins the hint: "Failed.." becomes "Failed. Please
  // Verify outlook installed or not".
  QString text = com::GetExceptionMessage(&exception).left(500);
  text.remove(QLatin1Char('\n'));
  text.remove(QLatin1Char('\r'));
  while (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text + QStringLiteral(". Please Verify outlook installed or not");
}
