/*
 * A session store either owns a personal folders file from construction or names a store of the
 * mailbox database that it opens only when asked. Reserve fills databaseStore_, Open calls Reserve
 * before returning the content, and opened() only reports what is already reached without opening
 * anything.
 */
#include "platform/outlook/session_store.h"

namespace outlook {

SessionStore::SessionStore(std::unique_ptr<pst::messaging::Store> store, std::string path)
    : kind_(store_kind::kPersonalFolders), file_(std::move(store)), path_(std::move(path)) {}

SessionStore::SessionStore(exchange::MailboxDatabase& database, exchange::StoreKind storeKind, int32_t kind,
                           directory::MailUser user)
    : kind_(kind), database_(&database), storeKind_(storeKind), user_(std::move(user)) {}

SessionStore::~SessionStore() = default;

QString SessionStore::displayName() const {
  if (file_) return QString::fromStdU16String(file_->DisplayName());
  return exchange::MailboxDatabase::DisplayNameOf(storeKind_, user_);
}

void SessionStore::Reserve() {
  // A file store has nothing to reserve, and a second call keeps the store already taken instead
  // of opening it again.
  if (file_ || databaseStore_) return;
  switch (storeKind_) {
    case exchange::StoreKind::Mailbox: databaseStore_ = database_->OpenMailbox(user_); break;
    case exchange::StoreKind::Archive: databaseStore_ = database_->OpenArchive(user_); break;
    case exchange::StoreKind::PublicFolders: databaseStore_ = database_->OpenPublicFolders(); break;
  }
}

pst::messaging::Store& SessionStore::Open() {
  if (file_) return *file_;
  Reserve();
  return databaseStore_->store();
}

pst::messaging::Store* SessionStore::opened() const {
  if (file_) return file_.get();
  return databaseStore_ ? databaseStore_->reached() : nullptr;
}

}  // namespace outlook
