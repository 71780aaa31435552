// The library's one directory session: connected to the domain's directory and bound as the
// user who typed the name and password, so the directory decides what that user may list. It
// lists the Exchange servers and, per server, the mailboxes whose home server it is.
#pragma once

#include <QString>
#include <memory>

#include "directory_service/directory_place.h"
#include "directory_service/service_records.h"
#include "platform/directory/directory_connection.h"
#include "platform/directory/exchange_directory.h"
#include "platform/directory/password.h"
#include "targets/mailbox_directory.h"

namespace adsi {

class AdsiSession {
 public:
  // Throws directory::DirectoryError, exchange::ExchangeError or std::runtime_error, each with
  // a text for the user. The password is wiped once the bind is done, whatever its outcome.
  AdsiSession(const QString& domain, const QString& userName, directory::Password password,
              const ServiceLookup& lookup, directory::ConnectionOptions options = {});

  // One record per Exchange server, the server name set; throws as above, also when the
  // directory lists no server.
  std::unique_ptr<ExchangeList> ListServers();
  // Appends a record per mailbox of the server (display name, legacy DN, mail), creating the
  // server's mailbox list when it has none. A failure part-way keeps the records appended.
  void FillMailboxes(ST_EXCHANGE& server);

 private:
  void Connect(const DirectoryPlace& place, directory::ConnectionOptions options);

  QString domain_;
  std::unique_ptr<directory::DirectoryConnection> connection_;
  std::unique_ptr<directory::ExchangeDirectory> directory_;
};

}  // namespace adsi
