/*
 * Reads and writes the client configuration as an INI file through QSettings: a DefaultMailbox
 * group with the post office file and user ID, and a PostOffices array of address, port and file
 * entries. Load resolves every file name against the configuration file's folder into a cleaned
 * absolute path. Save writes the names back relative to the folder of the path it is given.
 * PostOfficeAt is the lookup by address and port.
 */
#include "platform/groupwise/client_config.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace groupwise {
namespace {

QString Absolute(const QDir& base, const QString& file) {
  // An empty name stays empty, so an unset default post office still reads as unset to callers
  // that test isEmpty.
  if (file.isEmpty()) return file;
  // For example, with base /home/a/cfg, "../po/main.db" becomes /home/a/po/main.db.
  return QDir::cleanPath(base.absoluteFilePath(file));
}

}  // namespace

QString ClientConfig::Path() {
  // A variable that is set but empty counts as unset.
  QString named = qEnvironmentVariable("KELVARA_GW_CONFIG");
  if (!named.isEmpty()) return named;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/kelvara/groupwise-client.conf");
}

ClientConfig ClientConfig::Load(const QString& path) {
  ClientConfig config;
  // A missing path, or one naming a folder, gives a configuration with every field empty.
  if (!QFileInfo(path).isFile()) return config;
  QDir base = QFileInfo(path).absoluteDir();
  QSettings settings(path, QSettings::IniFormat);
  config.defaultPostOffice = Absolute(base, settings.value(QStringLiteral("DefaultMailbox/PostOffice")).toString());
  config.defaultUserId = settings.value(QStringLiteral("DefaultMailbox/UserID")).toString();
  int count = settings.beginReadArray(QStringLiteral("PostOffices"));
  for (int i = 0; i < count; ++i) {
    settings.setArrayIndex(i);
    bool portOk = false;
    int port = settings.value(QStringLiteral("Port")).toInt(&portOk);
    QString file = settings.value(QStringLiteral("File")).toString();
    // An entry whose port is not an integer, or that has no file, is skipped without a message. An
    // empty address is kept, and the port's range is not checked.
    if (!portOk || file.isEmpty()) continue;
    config.postOffices.push_back({settings.value(QStringLiteral("Address")).toString(), port, Absolute(base, file)});
  }
  settings.endArray();
  return config;
}

void ClientConfig::Save(const QString& path) const {
  QDir base = QFileInfo(path).absoluteDir();
  QSettings settings(path, QSettings::IniFormat);
  // Clearing first drops keys that the writes below no longer cover, such as post offices removed
  // from the list.
  settings.clear();
  // For example, with base /home/a/cfg, /home/a/cfg/po/main.db is stored as "po/main.db".
  settings.setValue(QStringLiteral("DefaultMailbox/PostOffice"), base.relativeFilePath(defaultPostOffice));
  settings.setValue(QStringLiteral("DefaultMailbox/UserID"), defaultUserId);
  settings.beginWriteArray(QStringLiteral("PostOffices"), static_cast<int>(postOffices.size()));
  for (size_t i = 0; i < postOffices.size(); ++i) {
    settings.setArrayIndex(static_cast<int>(i));
    settings.setValue(QStringLiteral("Address"), postOffices[i].address);
    settings.setValue(QStringLiteral("Port"), postOffices[i].port);
    settings.setValue(QStringLiteral("File"), base.relativeFilePath(postOffices[i].file));
  }
  settings.endArray();
  settings.sync();
}

std::optional<QString> ClientConfig::PostOfficeAt(const QString& address, int port) const {
  for (const PostOfficeAddress& office : postOffices)
    if (office.port == port && office.address.compare(address, Qt::CaseInsensitive) == 0) return office.file;
  return std::nullopt;
}

}  // namespace groupwise
