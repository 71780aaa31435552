/*
 * Locates the OpenLDAP server programs and folders at fixed Debian paths, raising
 * std::runtime_error with an install hint when one is absent.
 */
#include "platform/directory/slapd_programs.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

namespace directory {
namespace {

QString Program(const QString& name) {
  // The sbin folders are searched first because they need not be on PATH; PATH is only the
  // fallback.
  QString found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
  if (found.isEmpty()) found = QStandardPaths::findExecutable(name);
  if (found.isEmpty())
    throw std::runtime_error(name.toStdString() + " is not installed: scripts/setup installs Debian's slapd package");
  return found;
}

QString Folder(const QString& path) {
  if (!QFileInfo(path).isDir())
    throw std::runtime_error(path.toStdString() + " is missing: scripts/setup installs Debian's slapd package");
  return path;
}

}  // namespace

QString SlapdProgram() { return Program(QStringLiteral("slapd")); }
QString SlapaddProgram() { return Program(QStringLiteral("slapadd")); }
QString SystemSchemaFolder() { return Folder(QStringLiteral("/etc/ldap/schema")); }
QString SlapdModuleFolder() { return Folder(QStringLiteral("/usr/lib/ldap")); }

}  // namespace directory
