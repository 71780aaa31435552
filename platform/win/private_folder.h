// The user's private runtime folder, standing in for the system's temporary folder: nobody but
// the user can read or write in it.
#pragma once

#include <QString>

namespace win {

// $XDG_RUNTIME_DIR/kelvara when that variable is set, else ${TMPDIR:-/tmp}/kelvara-<uid>;
// created with mode 0700. Refused (empty result, reason in *error) unless it is a real folder,
// not a link, owned by the user and closed to everyone else.
QString PrivateRuntimeFolder(QString* error = nullptr);

// A sub-folder of the private folder, created 0700 with the same checks.
QString PrivateSubFolder(const QString& name, QString* error = nullptr);

}  // namespace win
