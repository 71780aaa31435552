// The logins a session knows, by the numbers it keeps them under.
#pragma once

namespace reader {

// The login that opened the session's account, as the session keeps it: the four logins into one
// account, whose numbers the login dialog's modes share, and the online login with proxies.
namespace login_mode {
constexpr int kDefault = 0;
constexpr int kOnline = 1;
constexpr int kCachingMailbox = 2;
constexpr int kRemoteMailbox = 3;
constexpr int kProxies = 5;
}  // namespace login_mode

// Whether the login opened the user's own account alone: its folders and messages are the
// account's, not a proxy account's.
constexpr bool IsSingleAccountLogin(int loginMode) {
  return loginMode >= login_mode::kDefault && loginMode <= login_mode::kRemoteMailbox;
}

}  // namespace reader
