// What a GroupWise login needs, as the login dialog collected it.
#pragma once

#include <QString>

namespace reader {

// Login modes as the login dialog offers them.
constexpr int kModeDefault = 0;
constexpr int kModeOnline = 1;
constexpr int kModeCachingMailbox = 2;
constexpr int kModeRemoteMailbox = 3;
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
