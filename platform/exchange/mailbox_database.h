// The organisation's mailbox database: one folder of store files, each a real PST file. A
// mailbox store per user, an archive store per user that has one, one public-folder store. A
// store file is created, with the folders a new store of its kind has, when its content is first
// reached, so that a store opened and given up unused leaves no file. While a session has a store
// open, its lock file keeps every other session out.
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "common/file_lock.h"
#include "formats/pst/messaging/store.h"
#include "platform/directory/exchange_directory.h"

namespace exchange {

enum class StoreKind { Mailbox, Archive, PublicFolders };

// A store file opened for one session; the lock is held for as long as this lives.
class OpenStore {
 public:
  // `store` is the existing file's content, none when the file is still to be created.
  OpenStore(StoreKind kind, QString path, QString displayName, common::FileLock lock, std::unique_ptr<pst::messaging::Store> store);
  ~OpenStore();
  StoreKind kind() const { return kind_; }
  const QString& path() const { return path_; }
  // The content; a store file not there yet is created now. Throws ExchangeError
  // (StoreUnwritable, StoreDamaged).
  pst::messaging::Store& store();
  // The content once reached, else none.
  pst::messaging::Store* reached() const { return store_.get(); }

 private:
  StoreKind kind_;
  QString path_;
  QString displayName_;
  common::FileLock lock_;
  std::unique_ptr<pst::messaging::Store> store_;
};

class MailboxDatabase {
 public:
  explicit MailboxDatabase(QString folder);
  const QString& folder() const { return folder_; }

  // Lock the store and read an existing file at once. Throw ExchangeError: StoreInUse,
  // StoreDamaged, StoreUnwritable; OpenArchive also NoArchive.
  std::unique_ptr<OpenStore> OpenMailbox(const directory::MailUser& user);
  std::unique_ptr<OpenStore> OpenArchive(const directory::MailUser& user);
  std::unique_ptr<OpenStore> OpenPublicFolders();

  QString PathOf(StoreKind kind, const directory::MailUser& user = {}) const;
  static QString DisplayNameOf(StoreKind kind, const directory::MailUser& user = {});

 private:
  std::unique_ptr<OpenStore> Open(StoreKind kind, const QString& path, const QString& displayName);

  QString folder_;
};

}  // namespace exchange
