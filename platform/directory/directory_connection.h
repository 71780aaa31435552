// One connection to an LDAP directory: binds (simple or anonymous) and searches that walk the
// result page by page (RFC 2696), handing each entry to the caller as it arrives so that memory
// stays flat however many entries match. Every call is bounded in time: an unreachable or
// silent directory gives a DirectoryError within the configured timeouts, never a hang.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "platform/directory/password.h"

typedef struct ldap LDAP;

namespace directory {

struct ConnectionOptions {
  int connectTimeoutMs = 5000;     // to open the connection
  int operationTimeoutMs = 15000;  // for each answer of a bind or a search page
  int pageSize = 500;              // entries the directory sends per page
};

enum class SearchScope { Base, OneLevel, Subtree };

// One entry of a search result; attribute names are matched without regard to letter case.
class DirectoryEntry {
 public:
  QString dn;
  QString value(const char* attribute) const;  // first value, empty when absent
  QStringList values(const char* attribute) const;
  void Add(const QByteArray& lowerCaseName, QStringList values);

 private:
  std::vector<std::pair<QByteArray, QStringList>> attributes_;
};

class DirectoryConnection {
 public:
  // Checks the address (ldap://, ldaps:// or ldapi://); connects on the first bind or search.
  // Encrypted connections demand a certificate this computer trusts, whatever the user's own
  // LDAP settings (ldaprc, LDAPTLS_REQCERT) allow.
  explicit DirectoryConnection(const QString& uri, ConnectionOptions options = {});
  ~DirectoryConnection();
  DirectoryConnection(const DirectoryConnection&) = delete;
  DirectoryConnection& operator=(const DirectoryConnection&) = delete;

  const QString& uri() const { return uri_; }
  const ConnectionOptions& options() const { return options_; }

  // Connects and encrypts the connection (StartTLS) with the directory's certificate checked,
  // so that a bind over ldap:// does not cross the network in clear. An encryption the directory
  // cannot give is Refused, never a fall-back to clear text.
  void StartTls();

  // Every bind over ldap:// encrypts the connection first (StartTls) and is refused like it.
  void BindAnonymous();
  // A simple bind; the password is wiped when the call returns, whatever the outcome.
  void Bind(const QString& name, Password password);

  // Calls `visit` for each matching entry; returns the number of pages the directory sent.
  int Search(const QString& base, SearchScope scope, const QString& filter, const QStringList& attributes,
             const std::function<void(const DirectoryEntry&)>& visit);

 private:
  // Opens an ldaps:// connection before its first bind or search, so that a certificate this
  // computer does not trust is told apart from a directory that is not there.
  void Connect();
  // withDiagnostic: the directory's own words are added to the text.
  [[noreturn]] void Fail(int code, const QString& doing, bool withDiagnostic = true) const;
  void SimpleBind(const QByteArray& name, const QByteArray& password);
  int SearchPage(const QByteArray& base, int scope, const QByteArray& filter, std::vector<char*>& attributes,
                 QByteArray& cookie, const std::function<void(const DirectoryEntry&)>& visit);

  QString uri_;
  ConnectionOptions options_;
  LDAP* ld_ = nullptr;
  bool inClear_ = false;      // ldap:// not yet encrypted
  bool tlsUnproven_ = false;  // ldaps:// not yet connected
};

}  // namespace directory
