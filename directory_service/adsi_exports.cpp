// The library's four exports. One directory session lives between the listing of the servers
// and the close; every failure comes back as a non-zero result with a text for the user, never
// as an exception across the library's edge.
#include "targets/adsi_exports.h"

#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>

#include "directory_service/adsi_session.h"
#include "directory_service/service_records.h"
#include "platform/directory/password.h"

// Keeps the four entry points visible from outside the shared library even when its other symbols
// are hidden.
#define ADSI_EXPORT __attribute__((visibility("default")))

extern "C" {
ADSI_EXPORT int ADSIGetExchangeName(QString domain, QString userName, QString password, ExchangeList** directory,
                                    QString* errorText);
ADSI_EXPORT int ADSIFillExchangeMailboxsName(ST_EXCHANGE* server, QString* errorText);
ADSI_EXPORT void ADSIReleasePointer(ExchangeList** directory);
ADSI_EXPORT void ADSICloseConnection();
}

// Each export must match the pointer type its callers load it as, so a change of signature on
// either side stops the build here.
static_assert(std::is_same_v<decltype(&ADSIGetExchangeName), adsi::GetExchangeNameFn>);
static_assert(std::is_same_v<decltype(&ADSIFillExchangeMailboxsName), adsi::FillExchangeMailboxsNameFn>);
static_assert(std::is_same_v<decltype(&ADSIReleasePointer), adsi::ReleasePointerFn>);
static_assert(std::is_same_v<decltype(&ADSICloseConnection), adsi::CloseConnectionFn>);

namespace {

// g_lock guards g_session, which outlives single calls: it lasts from a successful server listing
// to ADSICloseConnection or the next listing.
std::mutex g_lock;
std::unique_ptr<adsi::AdsiSession> g_session;

constexpr int kFailed = 1;
const QString kUnexpected = QStringLiteral("The directory could not be read for a reason it did not give.");

int Failed(QString* errorText, const QString& text) {
  if (errorText) *errorText = text;
  return kFailed;
}

// Every failure of ours carries its text as UTF-8.
int Failed(QString* errorText, const std::exception& e) { return Failed(errorText, QString::fromUtf8(e.what())); }

}  // namespace

extern "C" {

int ADSIGetExchangeName(QString domain, QString userName, QString password, ExchangeList** directory,
                        QString* errorText) {
  // The password is taken before the null check, so it passes into a Password on every path, the
  // early failure included.
  directory::Password secret = directory::Password::Take(password);
  if (!directory) return Failed(errorText, QStringLiteral("No place was given for the list of Exchange servers."));
  std::lock_guard lock(g_lock);
  // The earlier session is dropped first. If this logon fails, no session is left, and
  // ADSIFillExchangeMailboxsName then reports that the directory is not connected instead of using
  // the old one.
  g_session.reset();
  try {
    auto session = std::make_unique<adsi::AdsiSession>(domain, userName, std::move(secret), adsi::LdapServiceHosts);
    std::unique_ptr<ExchangeList> servers = session->ListServers();
    // This is reached only once the listing has succeeded, so a failure leaves the caller's
    // earlier list in place. The earlier list is released before the pointer is overwritten.
    DeleteExchangeList(directory);
    *directory = servers.release();
    g_session = std::move(session);
    return 0;
  } catch (const std::exception& e) {
    return Failed(errorText, e);
  } catch (...) {
    return Failed(errorText, kUnexpected);
  }
}

int ADSIFillExchangeMailboxsName(ST_EXCHANGE* server, QString* errorText) {
  if (!server) return Failed(errorText, QStringLiteral("No Exchange server was given to list the mailboxes of."));
  std::lock_guard lock(g_lock);
  if (!g_session)
    return Failed(errorText, QStringLiteral("The directory is not connected: list the Exchange servers first."));
  try {
    g_session->FillMailboxes(*server);
    return 0;
  } catch (const std::exception& e) {
    return Failed(errorText, e);
  } catch (...) {
    return Failed(errorText, kUnexpected);
  }
}

// Takes no lock: it touches only the caller's list, never the session.
void ADSIReleasePointer(ExchangeList** directory) {
  if (directory) DeleteExchangeList(directory);
}

void ADSICloseConnection() {
  std::lock_guard lock(g_lock);
  g_session.reset();
}
}
