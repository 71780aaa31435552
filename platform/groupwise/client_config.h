// The GroupWise client configuration: the default mailbox and which post office file answers
// at which address and port. An INI file under the user's configuration folder, or the file
// named by KELVARA_GW_CONFIG. Relative file names are taken from the configuration's folder.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace groupwise {

struct PostOfficeAddress {
  QString address;
  int port = 0;
  QString file;
};

struct ClientConfig {
  QString defaultPostOffice;
  QString defaultUserId;
  std::vector<PostOfficeAddress> postOffices;

  // Where the configuration is read from: KELVARA_GW_CONFIG, else the user's configuration folder.
  static QString Path();
  // Reads the file; a missing file gives an empty configuration. File names come back absolute.
  static ClientConfig Load(const QString& path);
  void Save(const QString& path) const;

  // The post office file for "address:port"; the address compared without regard to case.
  std::optional<QString> PostOfficeAt(const QString& address, int port) const;
};

}  // namespace groupwise
