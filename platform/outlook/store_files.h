// Opening and creating personal folders files. A file that is there already protected by a password that the
// caller did not give asks the user for it, as Outlook does: through the dialog service, owned by
// the session's parent window. A wrong password is refused and asked for again; a cancelled
// question fails the open. A password serves the open only: wiped after, never logged or kept.
#pragma once

#include <QString>
#include <memory>

#include "formats/pst/messaging/store.h"

namespace outlook {

std::unique_ptr<pst::messaging::Store> OpenStoreFile(const QString& path, QString password, quint64 parentWindow);
// A new file, committed; named after the file when no display name is given.
std::unique_ptr<pst::messaging::Store> CreateStoreFile(const QString& path, pst::ndb::FileFormat format,
                                                       const QString& displayName, QString password);

}  // namespace outlook
