/*
 * Decodes an address's percent escapes as UTF-8, then passes the text to ShownValue.
 */
#include "platform/directory/directory_address.h"

#include <QUrl>

#include "common/shown_value.h"

namespace directory {

QString ShownDirectoryAddress(const QString& uri) { return ShownValue(QUrl::fromPercentEncoding(uri.toUtf8())); }

}  // namespace directory
