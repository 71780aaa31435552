// What every object of one session shares: the lock that serialises its calls, the logged-on
// state and the open stores. Objects check the state before each call, so none outlives the
// stores it reaches.
#pragma once

#include <QString>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "formats/pst/messaging/store.h"

namespace outlook {

class SessionState {
 public:
  ~SessionState();

  // Serialises the calls of every object of the session, from whichever thread they come.
  std::recursive_mutex mutex;

  bool loggedOn() const { return loggedOn_; }

  // The native id of the window the session's questions belong to, as the caller put it; 0 none.
  quint64 parentWindow = 0;
  // The profile the last profile logon named, whether or not that logon succeeded: a new
  // profile's logon is where it gets configured.
  QString profileName;
  // Raises a DispatchException unless the session is logged on; before any logon succeeded, its
  // text says why the last one failed.
  void CheckLoggedOn() const;
  void NoteLogonFailure(const QString& reason) { logonFailure_ = reason; }

  // The first store added is the session's default store.
  pst::messaging::Store& AddStore(std::unique_ptr<pst::messaging::Store> store, const std::string& path);
  const std::vector<std::unique_ptr<pst::messaging::Store>>& stores() const { return stores_; }
  // The open store of that file, if any.
  pst::messaging::Store* FindStore(const std::string& path) const;

  // Commits the store after a copy into one of its folders, unless a copy committed it less
  // than kCopyCommitInterval ago. Copies come in long runs, and every commit rewrites the
  // tables of the changed folders and syncs the file twice; a crash loses at most the copies of
  // that last interval, and the file stays as last committed. Log-off commits the rest.
  void CommitAfterCopy(pst::messaging::Store& store);
  static constexpr std::chrono::milliseconds kCopyCommitInterval{1000};

  // Commits every store and closes them; the session is logged off after, also when a commit
  // raised.
  void LogOff();

 private:
  bool loggedOn_ = false;
  bool everLoggedOn_ = false;
  QString logonFailure_;
  std::vector<std::unique_ptr<pst::messaging::Store>> stores_;
  std::vector<std::string> paths_;
  std::map<const pst::messaging::Store*, std::chrono::steady_clock::time_point> lastCopyCommit_;
};

// A DispatchException with the text, as every member raises it.
[[noreturn]] void Raise(const QString& text);
// Members of Exchange servers, profiles and the directory: none with personal folders files.
[[noreturn]] void RaiseNotAvailable(const char* what);

}  // namespace outlook
