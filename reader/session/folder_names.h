// A folder's name as Wellhead sends it in the tree and matches the levels of a path against: cut
// to what one file-name component takes, so that Tidemark's tree, the paths it sends back and the
// folders it writes under the name all fit.
#pragma once

#include <QString>

#include "model/helpers/file_names.h"

namespace reader {

inline QString FolderNameAsSent(const QString& name) { return CutToUtf8Bytes(name, kMaxComponentBytes); }

}  // namespace reader
