// The session's GroupWise routines whose own modules have not landed yet. Until they do, each
// answers as a failed request does: nothing done, no result, no text.
#include "reader/session/gw_session.h"

namespace reader {

bool CQvGWSession::FillPreviewMessageProperty(const QString&, CQvGWItem*, QString&) { return false; }

bool CQvGWSession::FillPreviewContactProperty(const QString&, CQvGWItem*, QString&) { return false; }

bool CQvGWSession::FillMessageProperty2(const QString&, CQvGWItem*, QString&) { return false; }

bool CQvGWSession::FillContactProperty2(const QString&, CQvGWItem*, QString&) { return false; }

bool CQvGWSession::FillMessageProperty3(CQvGWItem*, QString&) { return false; }

bool CQvGWSession::FillCurrentContactProperty(CQvGWItem*, QString&) { return false; }

QString CQvGWSession::SaveSelectedAttachment(const QString&, int, const QString&, QString&) { return {}; }

}  // namespace reader
