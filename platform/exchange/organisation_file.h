// The organisation file (INI) that ties an Exchange organisation together: the directory's
// address and base DN, the domain, the account the stand-in reads the directory with (optional;
// anonymous without) and the folder of mailbox store files. Relative paths in it are taken from
// the file's own folder.
#pragma once

#include <QString>

#include "platform/directory/password.h"

namespace exchange {

struct OrganisationFile {
  QString path;  // where it was read from or written to
  QString directoryUri;
  QString baseDn;
  QString domain;
  QString readAccount;       // bind name of the read account; empty: anonymous
  QString readPasswordFile;  // absolute; readable by its owner only
  QString storeFolder;       // absolute

  // KELVARA_EXCHANGE_CONFIG, else the user's XDG configuration folder.
  static QString DefaultPath();
  // What the file gives, any of it possibly empty. Throws ExchangeError (BadOrganisationFile)
  // when the file cannot be read, or names a read account without its password file.
  static OrganisationFile Read(const QString& path);
  // Read, and throws as well, naming what is missing, when the file does not name the
  // directory's address, its base DN or the store folder.
  static OrganisationFile Load(const QString& path);
  // Writes the file (paths below its folder are kept relative); throws std::runtime_error.
  void Save(const QString& path) const;

  // The read account's password. Throws ExchangeError when the file is missing or open to
  // other users, as a password anyone can read is no secret.
  directory::Password ReadPassword() const;
};

}  // namespace exchange
