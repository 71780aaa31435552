#include "platform/outlook/session_state.h"

#include <exception>
#include <filesystem>

#include "platform/com/exceptions.h"

namespace outlook {

void Raise(const QString& text) { throw com::DispatchException(text); }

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

pst::messaging::Store& SessionState::AddStore(std::unique_ptr<pst::messaging::Store> store, const std::string& path) {
  stores_.push_back(std::move(store));
  paths_.push_back(std::filesystem::weakly_canonical(path).string());
  loggedOn_ = true;
  everLoggedOn_ = true;
  return *stores_.back();
}

pst::messaging::Store* SessionState::FindStore(const std::string& path) const {
  const std::string wanted = std::filesystem::weakly_canonical(path).string();
  for (size_t i = 0; i < stores_.size(); ++i) {
    if (paths_[i] == wanted) return stores_[i].get();
  }
  return nullptr;
}

void SessionState::CommitAfterCopy(pst::messaging::Store& store) {
  const auto last = lastCopyCommit_.find(&store);
  if (last != lastCopyCommit_.end() && std::chrono::steady_clock::now() - last->second < kCopyCommitInterval) return;
  store.Commit();
  lastCopyCommit_[&store] = std::chrono::steady_clock::now();
}

void SessionState::LogOff() {
  loggedOn_ = false;
  lastCopyCommit_.clear();
  auto stores = std::move(stores_);
  stores_.clear();
  paths_.clear();
  // Every store gets its commit; the first failure is reported once all have had theirs.
  std::exception_ptr failure;
  for (auto& store : stores) {
    try {
      store->Commit();
    } catch (const std::exception&) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace outlook
