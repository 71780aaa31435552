// The session's GroupWise routines whose own modules have not landed yet. Until they do, each
// answers as a failed request does: nothing done, no result, no text.
#include "reader/session/gw_session.h"

namespace reader {

QString CQvGWSession::SaveSelectedAttachment(const QString&, int, const QString&, QString&) { return {}; }

}  // namespace reader
