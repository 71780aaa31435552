// The login that the folder progress dialog drives: the routine of the chosen mode with its walk
// of the folder trees, then what the user must read about it.
#pragma once

#include <QString>

#include "reader/session/progress_windows.h"
#include "reader/ui/login_request.h"

namespace reader {

class CQvGWSession;

// Called on the login's thread. The status text gets the name of each folder the walk sends.
class FolderLoginObserver : public StatusLabel {
 public:
  // Why the login failed, or which folders the walk could not read; returns once the user has
  // read it.
  virtual void Report(const QString& text) = 0;
};

class FolderLogin {
 public:
  explicit FolderLogin(LoginRequest request);
  ~FolderLogin();
  FolderLogin(const FolderLogin&) = delete;
  FolderLogin& operator=(const FolderLogin&) = delete;

  // Logs in once; false when the login failed, the mode has none or the session was busy with
  // another request. The password is wiped once the routine has had it.
  bool Run(CQvGWSession& session, FolderLoginObserver& observer);

 private:
  bool Login(CQvGWSession& session, QString& errorText);

  LoginRequest request_;
};

}  // namespace reader
