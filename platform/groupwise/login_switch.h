// The startup switch text of a login: "/ipa-<address>/ipp-<port>" (online),
// "/pc-\"<folder>\"" (caching mailbox), "/pr-\"<folder>\"" (remote mailbox), or empty.
#pragma once

#include <QString>
#include <optional>

namespace groupwise {

struct LoginSwitch {
  enum class Kind { Default, Online, Caching, Remote };
  Kind kind = Kind::Default;
  QString address;
  int port = 0;
  QString folder;
};

// Nothing when the text is not one of the forms above.
std::optional<LoginSwitch> ParseLoginSwitch(const QString& text);

}  // namespace groupwise
