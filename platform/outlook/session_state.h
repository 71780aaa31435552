// What every object of one session shares: the lock that serialises its calls, the logged-on
// state and the open stores. Objects check the state before each call, so none outlives the
// stores it reaches.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "formats/pst/messaging/store.h"
#include "platform/exchange/exchange_organisation.h"
#include "platform/outlook/session_store.h"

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

  // A personal folders file, listed in the stores collection.
  SessionStore& AddFileStore(std::unique_ptr<pst::messaging::Store> store, const std::string& path);
  // A store of the organisation. Listed ones are the stores collection, in the order added;
  // others are mailboxes opened by address or entry ID.
  SessionStore& AddStore(std::unique_ptr<SessionStore> store, bool listed);
  // The stores collection; the first is the session's default store.
  const std::vector<SessionStore*>& stores() const { return listed_; }
  // The default store, reserved but its content not reached; raises when the session has none.
  SessionStore& DefaultSessionStore();
  // The default store's content; raises when the session has no store.
  pst::messaging::Store& DefaultStore();
  // The open store of that file, if any.
  SessionStore* FindFileStore(const std::string& path) const;
  // The session's store of that kind and owner (its legacy DN; empty for public folders), if any.
  SessionStore* FindOrganisationStore(exchange::StoreKind kind, const QString& legacyDn) const;

  // A live logon: the organisation, the mailbox it logged on to, and the profile it came from.
  // Set by the logon, dropped at log-off.
  struct Profile {
    QString name;
    QString file;  // the profiles file it was read from
  };
  std::unique_ptr<exchange::ExchangeOrganisation> organisation;
  std::optional<directory::MailUser> mailbox;
  std::optional<Profile> profile;
  // A logon that found every store it needed.
  void MarkLoggedOn();
  // Drops what a failed logon set up, committing nothing.
  void AbandonLogon();

  // Commits the store after a copy into one of its folders, unless a copy committed it less
  // than kCopyCommitInterval ago. Copies come in long runs, and every commit rewrites the
  // tables of the changed folders and syncs the file twice; a crash loses at most the copies of
  // that last interval, and the file stays as last committed. A failed commit (a full disk) is
  // not the copy's: the next commit writes what it held, and the folder's save raises it (taking
  // back that folder's copies) as the log-off does.
  void CommitAfterCopy(pst::messaging::Store& store);
  static constexpr std::chrono::milliseconds kCopyCommitInterval{1000};

  // Commits every store and closes them; the session is logged off after, also when a commit
  // raised.
  void LogOff();

 private:
  bool loggedOn_ = false;
  bool everLoggedOn_ = false;
  QString logonFailure_;
  std::vector<std::unique_ptr<SessionStore>> stores_;
  std::vector<SessionStore*> listed_;
  std::map<const pst::messaging::Store*, std::chrono::steady_clock::time_point> lastCopyCommit_;
};

// A DispatchException with the text, as every member raises it.
[[noreturn]] void Raise(const QString& text);
// Commits the store; when that fails, takes back what the failure is about before raising it.
// Taking back only changes the store in memory; should it fail as well (a file too damaged to
// read), the commit's failure is still the one raised.
void CommitOrTakeBack(pst::messaging::Store& store, const std::function<void()>& takeBack);
// Members of Exchange servers, profiles and the directory: none with personal folders files.
[[noreturn]] void RaiseNotAvailable(const char* what);

}  // namespace outlook
