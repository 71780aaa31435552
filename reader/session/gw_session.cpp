/*
 * The constructor opens the diagnostic log once and keeps whether that worked, and every WriteLog
 * variant writes only then. Destruction releases every held GroupWise object under the GroupWise
 * lock. A changed GUI title drops the remembered bridge window so that the next send looks it up
 * again.
 */
#include "reader/session/gw_session.h"

#include "platform/com/error_text.h"

namespace reader {

// Line breaks are removed first and trailing full stops chopped after, so "Class not
// registered.\r\n" becomes "Class not registered. Please Verify Groupwise installed or not" with a
// single stop.
QString GetGroupWiseCreateErrorText(const com::OleException& reason) {
  QString text = com::GetExceptionMessage(&reason);
  text.remove(u'\n');
  text.remove(u'\r');
  while (text.endsWith(u'.')) text.chop(1);
  return text + QStringLiteral(". Please Verify Groupwise installed or not");
}

CQvGWSession::CQvGWSession(const QString& logFolder) : log_(logFolder) { logOn_ = log_.Open(); }

CQvGWSession::~CQvGWSession() { ReleaseAllPointers(); }

void CQvGWSession::ReleaseAllPointers() {
  std::lock_guard lock(groupWiseLock_);
  WriteLog("Start Relse All Pointer");
  for (com::DispatchDriver* driver : {&currentMessage, &currentFolder, &listedFolder, &rootFolder,
                                      &currentAddressBookEntry, &proxyAccount, &account, &groupWiseSession})
    com::SafeReleaseDispatch(*driver);
  proxyAccountName.clear();
  folderPositions_.Clear();
  WriteLog("End Relse All Pointer");
}

void CQvGWSession::WriteLog(const QString& text) {
  if (logOn_) log_.WriteLine(text);
}

void CQvGWSession::WriteLog(const char* text) {
  if (logOn_) log_.WriteLine(QString::fromUtf8(text));
}

void CQvGWSession::WriteLog2(const QString& text) {
  if (logOn_) log_.WriteLine2(text);
}

QString CQvGWSession::guiWindowTitle() const {
  std::lock_guard lock(titleMutex_);
  return guiWindowTitle_;
}

void CQvGWSession::setGuiWindowTitle(const QString& title) {
  std::lock_guard lock(titleMutex_);
  if (title != guiWindowTitle_) guiWindow_ = win::WindowHandle();
  guiWindowTitle_ = title;
}

}  // namespace reader
