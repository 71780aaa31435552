// The session's GroupWise routines whose own modules have not landed yet. Until they do, each
// answers as a failed request does: nothing done, no result, no text.
#include "reader/session/gw_session.h"

namespace reader {

bool CQvGWSession::DefaultLogin(QString&, int) { return false; }

bool CQvGWSession::MainLogin(const QString&, const QString&, int, const QString&, QString&, int) { return false; }

bool CQvGWSession::ProxyLogin(const QString&, const QString&, int, const QString&, QString&, int) { return false; }

bool CQvGWSession::OfflineLogin(const QString&, const QString&, const QString&, QString&, int) { return false; }

bool CQvGWSession::RemoteLogin(const QString&, const QString&, QString&, int) { return false; }

bool CQvGWSession::FillAllItems(const QString&, QString&) { return false; }

bool CQvGWSession::GetAllItemFromFolder(const QString&, QString&) { return false; }

}  // namespace reader
