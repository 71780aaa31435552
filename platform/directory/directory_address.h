// A directory address as the texts that name it show it: with its percent escapes decoded, so
// that a local socket reads as the path it is ("ldapi:///run/user/1000/demo/ldapi").
#pragma once

#include <QString>

namespace directory {

QString ShownDirectoryAddress(const QString& uri);

}  // namespace directory
