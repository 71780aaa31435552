#include "platform/directory/directory_address.h"

#include <QUrl>

namespace directory {

QString ShownDirectoryAddress(const QString& uri) { return QUrl::fromPercentEncoding(uri.toUtf8()); }

}  // namespace directory
