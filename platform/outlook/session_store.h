// One store of a session: a personal folders file, open from the start, or a store of the
// Exchange organisation's mailbox database, opened (and locked) the first time its content is
// reached, so that a logon does not keep other sessions out of stores it never uses.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "formats/pst/messaging/store.h"
#include "platform/directory/exchange_directory.h"
#include "platform/exchange/mailbox_database.h"
#include "platform/members/outlook.h"

namespace outlook {

class SessionStore {
 public:
  // A personal folders file; `path` as the session knows it, for finding it again.
  SessionStore(std::unique_ptr<pst::messaging::Store> store, std::string path);
  // A store of the database; the user is the mailbox's or archive's owner (none for public folders).
  SessionStore(exchange::MailboxDatabase& database, exchange::StoreKind storeKind, int32_t kind,
               directory::MailUser user = {});
  ~SessionStore();

  int32_t kind() const { return kind_; }
  QString displayName() const;
  bool inOrganisation() const { return database_ != nullptr; }
  exchange::StoreKind storeKind() const { return storeKind_; }
  const directory::MailUser& user() const { return user_; }
  const std::string& path() const { return path_; }

  // Takes a database store for this session: locked, and an existing file read, so that a store
  // in use or damaged fails now; a missing file is made only once the content is reached.
  // Throws ExchangeError.
  void Reserve();
  // The store's content; reserves a database store on first use. Throws ExchangeError.
  pst::messaging::Store& Open();
  // The store's content once reached, else none.
  pst::messaging::Store* opened() const;

 private:
  int32_t kind_;
  std::unique_ptr<pst::messaging::Store> file_;
  std::string path_;
  exchange::MailboxDatabase* database_ = nullptr;
  exchange::StoreKind storeKind_ = exchange::StoreKind::Mailbox;
  directory::MailUser user_;
  std::unique_ptr<exchange::OpenStore> databaseStore_;
};

}  // namespace outlook
