/*
 * Parses login switch text into a LoginSwitch. Empty text gives the default kind,
 * "/ipa-ADDRESS/ipp-PORT" gives the online kind, and "/pc-" or "/pr-" followed by a quoted folder
 * gives the caching or remote kind. Any other text, or any of these with a missing part, gives
 * nothing.
 */
#include "platform/groupwise/login_switch.h"

namespace groupwise {
namespace {

const QString kAddress = QStringLiteral("/ipa-");
const QString kPort = QStringLiteral("/ipp-");
const QString kCaching = QStringLiteral("/pc-");
const QString kRemote = QStringLiteral("/pr-");

// The folder between the quotes that directly follow the switch; the folder itself may hold
// blanks and quotes, so the closing quote is the text's last character.
std::optional<QString> QuotedFolder(const QString& text, qsizetype start) {
  // At least the two quotes must follow the prefix.
  if (text.size() < start + 2 || text[start] != u'"' || !text.endsWith(u'"')) return std::nullopt;
  // For example, "/pc-\"x\"" has size 7 and start 4, so the folder is mid(5, 1), which is "x".
  QString folder = text.mid(start + 1, text.size() - start - 2);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

}  // namespace

std::optional<LoginSwitch> ParseLoginSwitch(const QString& text) {
  LoginSwitch parsed;
  if (text.isEmpty()) return parsed;
  if (text.startsWith(kAddress)) {
    // The last marker is used, so an address that itself contains "/ipp-" keeps it. A position
    // before the prefix's end, including -1 for no marker, is rejected.
    qsizetype portAt = text.lastIndexOf(kPort);
    if (portAt < kAddress.size()) return std::nullopt;
    bool ok = false;
    // Base 10; an empty port or trailing text fails ok. For example, "/ipa-host/ipp-1677" has the
    // marker at 9, so the address is mid(5, 4), which is "host", and the port is 1677.
    parsed.port = text.mid(portAt + kPort.size()).toInt(&ok, 10);
    parsed.address = text.mid(kAddress.size(), portAt - kAddress.size());
    if (!ok || parsed.address.isEmpty()) return std::nullopt;
    parsed.kind = LoginSwitch::Kind::Online;
    return parsed;
  }
  // The prefixes are tried in order, and the first that matches decides the result, even if its
  // folder is malformed.
  for (const auto& [prefix, kind] : {std::pair{kCaching, LoginSwitch::Kind::Caching}, std::pair{kRemote, LoginSwitch::Kind::Remote}}) {
    if (!text.startsWith(prefix)) continue;
    std::optional<QString> folder = QuotedFolder(text, prefix.size());
    if (!folder) return std::nullopt;
    parsed.kind = kind;
    parsed.folder = *folder;
    return parsed;
  }
  return std::nullopt;
}

}  // namespace groupwise
