// What every object of one session shares: the lock that serialises its calls, the logged-on
// state and the open stores. Objects check the state before each call, so none outlives the
// stores it reaches.
#pragma once

#include <QString>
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
  // Raises a DispatchException unless the session is logged on.
  void CheckLoggedOn() const;

  // The first store added is the session's default store.
  pst::messaging::Store& AddStore(std::unique_ptr<pst::messaging::Store> store, const std::string& path);
  const std::vector<std::unique_ptr<pst::messaging::Store>>& stores() const { return stores_; }
  // The open store of that file, if any.
  pst::messaging::Store* FindStore(const std::string& path) const;

  // Commits every store and closes them; the session is logged off after, also when a commit
  // raised.
  void LogOff();

 private:
  bool loggedOn_ = false;
  bool everLoggedOn_ = false;
  std::vector<std::unique_ptr<pst::messaging::Store>> stores_;
  std::vector<std::string> paths_;
};

// A DispatchException with the text, as every member raises it.
[[noreturn]] void Raise(const QString& text);
// Members of Exchange servers, profiles and the directory: none with personal folders files.
[[noreturn]] void RaiseNotAvailable(const char* what);

}  // namespace outlook
