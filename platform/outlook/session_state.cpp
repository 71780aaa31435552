#include "platform/outlook/session_state.h"

#include <exception>
#include <filesystem>

#include "platform/com/exceptions.h"

namespace outlook {

void Raise(const QString& text) { throw com::DispatchException(text); }

void CommitOrTakeBack(pst::messaging::Store& store, const std::function<void()>& takeBack) {
  try {
    store.Commit();
  } catch (const std::exception&) {
    try {
      takeBack();
    } catch (const std::exception&) {
      // The commit's failure is the one to tell.
    }
    throw;
  }
}

void RaiseNotAvailable(const char* what) {
  Raise(QStringLiteral("%1 is not available: this session works on personal folders files only.")
            .arg(QString::fromUtf8(what)));
}

SessionState::~SessionState() {
  try {
    LogOff();
  } catch (const std::exception&) {
    // A session dropped without a log-off keeps what its last save committed.
  }
}

void SessionState::CheckLoggedOn() const {
  if (loggedOn_) return;
  if (everLoggedOn_) Raise(QStringLiteral("The session has been logged off; its objects can no longer be used."));
  // Callers go on after a failed logon; what they show then is the reason.
  const QString notLoggedOn = QStringLiteral("The session is not logged on.");
  Raise(logonFailure_.isEmpty() ? notLoggedOn : notLoggedOn + u' ' + logonFailure_);
}

SessionStore& SessionState::AddFileStore(std::unique_ptr<pst::messaging::Store> store, const std::string& path) {
  return AddStore(std::make_unique<SessionStore>(std::move(store), std::filesystem::weakly_canonical(path).string()), true);
}

SessionStore& SessionState::AddStore(std::unique_ptr<SessionStore> store, bool listed) {
  stores_.push_back(std::move(store));
  if (listed) listed_.push_back(stores_.back().get());
  return *stores_.back();
}

SessionStore& SessionState::DefaultSessionStore() {
  if (listed_.empty()) Raise(QStringLiteral("The session has no store: its profile holds none."));
  listed_.front()->Reserve();
  return *listed_.front();
}

pst::messaging::Store& SessionState::DefaultStore() { return DefaultSessionStore().Open(); }

void SessionState::MarkLoggedOn() {
  loggedOn_ = true;
  everLoggedOn_ = true;
}

SessionStore* SessionState::FindFileStore(const std::string& path) const {
  const std::string wanted = std::filesystem::weakly_canonical(path).string();
  for (const auto& store : stores_) {
    if (!store->inOrganisation() && store->path() == wanted) return store.get();
  }
  return nullptr;
}

SessionStore* SessionState::FindOrganisationStore(exchange::StoreKind kind, const QString& legacyDn) const {
  for (const auto& store : stores_) {
    if (store->inOrganisation() && store->storeKind() == kind &&
        store->user().legacyExchangeDn.compare(legacyDn, Qt::CaseInsensitive) == 0)
      return store.get();
  }
  return nullptr;
}

void SessionState::AbandonLogon() {
  loggedOn_ = false;
  listed_.clear();
  stores_.clear();
  mailbox.reset();
  profile.reset();
  organisation.reset();
}

void SessionState::CommitAfterCopy(pst::messaging::Store& store) {
  const auto last = lastCopyCommit_.find(&store);
  if (last != lastCopyCommit_.end() && std::chrono::steady_clock::now() - last->second < kCopyCommitInterval) return;
  lastCopyCommit_[&store] = std::chrono::steady_clock::now();
  try {
    store.Commit();
  } catch (const std::exception&) {
    // The copy itself is in the store; the failure belongs to every copy this commit held, and
    // the next save of the store, which commits them again, raises it.
  }
}

void SessionState::LogOff() {
  loggedOn_ = false;
  lastCopyCommit_.clear();
  auto stores = std::move(stores_);
  stores_.clear();
  listed_.clear();
  // Every store gets its commit; the first failure is reported once all have had theirs.
  std::exception_ptr failure;
  for (auto& store : stores) {
    try {
      if (pst::messaging::Store* open = store->opened()) open->Commit();
    } catch (const std::exception&) {
      if (!failure) failure = std::current_exception();
    }
  }
  // The stores close, and let go of their locks, before the organisation they belong to.
  stores.clear();
  mailbox.reset();
  profile.reset();
  organisation.reset();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace outlook
