// What a GroupWise login needs, as the login dialog collected it.
#pragma once

#include <QString>

#include "reader/session/login_modes.h"

namespace reader {

// Login modes as the login dialog offers them: the session's single-account logins, and one
// more that has no login of its own.
constexpr int kModeDefault = login_mode::kDefault;
constexpr int kModeOnline = login_mode::kOnline;
constexpr int kModeCachingMailbox = login_mode::kCachingMailbox;
constexpr int kModeRemoteMailbox = login_mode::kRemoteMailbox;
constexpr int kModeOnlineMultiple = 4;

struct LoginRequest {
  int mode = kModeDefault;
  int includeProxy = 0;  // 1: the online login walks the proxy accounts as well
  int sendTree = 0;      // non-zero: the folder trees go to Tidemark
  QString cachingMailboxPath;
  QString remoteMailboxPath;
  QString userId;
  QString password;
  QString serverAddress;
  QString port;  // as typed; the login reads the number from it
};

}  // namespace reader
