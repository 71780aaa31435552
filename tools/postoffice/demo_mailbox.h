// The demo mailbox that scripts/run starts Tidemark on: a post office with three users, a
// caching and a remote mailbox folder, and the client configuration that points at them.
#pragma once

#include <QString>

namespace postoffice {

// The password of every demo user.
constexpr const char* kDemoPassword = "demo";
// Where the configuration says the demo post office answers.
constexpr const char* kDemoAddress = "127.0.0.1";
constexpr int kDemoPort = 1677;

// Writes postoffice.db, caching/gwmailbox.db, remote/gwmailbox.db and client.conf into the
// folder, replacing earlier demo files of those names. Same content on every run.
void WriteDemo(const QString& folder);

}  // namespace postoffice
