#include "platform/directory/directory_connection.h"

#include <lber.h>
#include <ldap.h>

#include <memory>

#include "common/shown_value.h"
#include "platform/directory/broken_pipe_guard.h"
#include "platform/directory/directory_address.h"
#include "platform/directory/directory_error.h"

namespace directory {
namespace {

struct MessageFree {
  void operator()(LDAPMessage* m) const { ldap_msgfree(m); }
};
using Message = std::unique_ptr<LDAPMessage, MessageFree>;

struct ControlFree {
  void operator()(LDAPControl* c) const { ldap_control_free(c); }
};
struct ControlsFree {
  void operator()(LDAPControl** c) const { ldap_controls_free(c); }
};

timeval Timeval(int ms) { return timeval{ms / 1000, static_cast<suseconds_t>((ms % 1000) * 1000)}; }

QString Seconds(int ms) { return QString::number((ms + 999) / 1000); }

// The scheme of a single directory address (ldap, ldaps or ldapi); empty for anything else.
QByteArray KnownScheme(const QString& uri) {
  LDAPURLDesc* parsed = nullptr;
  if (ldap_url_parse(uri.toUtf8().constData(), &parsed) != LDAP_URL_SUCCESS || !parsed) return {};
  QByteArray scheme(parsed->lud_scheme ? parsed->lud_scheme : "");
  bool single = parsed->lud_next == nullptr;
  ldap_free_urldesc(parsed);
  if (!single || (scheme != "ldap" && scheme != "ldaps" && scheme != "ldapi")) return {};
  return scheme;
}

void ApplyOptions(LDAP* ld, const ConnectionOptions& options) {
  int version = LDAP_VERSION3;
  ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
  // A referral would lead to a server we were not told about, possibly without credentials.
  ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
  timeval connect = Timeval(options.connectTimeoutMs);
  ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &connect);
  timeval operation = Timeval(options.operationTimeoutMs);
  ldap_set_option(ld, LDAP_OPT_TIMEOUT, &operation);
}

// The user's TLS settings that say whom to trust and how this side shows itself; a connection's
// own context starts without them. Whether the certificate is checked is not among them.
constexpr int kKeptTlsTexts[] = {LDAP_OPT_X_TLS_CACERTFILE, LDAP_OPT_X_TLS_CACERTDIR, LDAP_OPT_X_TLS_CERTFILE,
                                 LDAP_OPT_X_TLS_KEYFILE,    LDAP_OPT_X_TLS_CIPHER_SUITE, LDAP_OPT_X_TLS_CRLFILE};

// The certificate must name the host the connection was made to, whatever the user's settings
// say: with LDAPTLS_REQSAN=never the library compares no name at all, and a certificate this
// computer trusts, made for another host, would get the bind and the password. A stricter
// setting (a subject alternative name demanded) stays.
bool DemandHostName(LDAP* ld) {
  int requireSan = LDAP_OPT_X_TLS_TRY;
  if (ldap_get_option(ld, LDAP_OPT_X_TLS_REQUIRE_SAN, &requireSan) != LDAP_OPT_SUCCESS ||
      (requireSan != LDAP_OPT_X_TLS_DEMAND && requireSan != LDAP_OPT_X_TLS_HARD))
    requireSan = LDAP_OPT_X_TLS_TRY;
  return ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_SAN, &requireSan) == LDAP_OPT_SUCCESS;
}

// Gives the connection a TLS context of its own with that certificate check, and the host name
// demanded. False when none can be made: the library would then fall back on its shared context,
// which checks as the user's settings say.
bool UseOwnTlsContext(LDAP* ld, int requireCertificate) {
  for (int option : kKeptTlsTexts) {
    char* value = nullptr;
    if (ldap_get_option(nullptr, option, &value) != LDAP_OPT_SUCCESS || !value) continue;
    ldap_set_option(ld, option, value);
    ldap_memfree(value);
  }
  int minimumProtocol = 0;
  if (ldap_get_option(nullptr, LDAP_OPT_X_TLS_PROTOCOL_MIN, &minimumProtocol) == LDAP_OPT_SUCCESS)
    ldap_set_option(ld, LDAP_OPT_X_TLS_PROTOCOL_MIN, &minimumProtocol);
  int client = 0;
  return ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &requireCertificate) == LDAP_OPT_SUCCESS &&
         DemandHostName(ld) && ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &client) == LDAP_OPT_SUCCESS;
}

// Whether the directory sets up an encrypted connection when its certificate goes unchecked, which
// tells a certificate this computer does not trust from a directory that cannot encrypt at all.
// Only the handshake goes out, never a bind.
bool EncryptsUnchecked(const QString& uri, const ConnectionOptions& options, bool startTls) {
  LDAP* ld = nullptr;
  if (ldap_initialize(&ld, uri.toUtf8().constData()) != LDAP_SUCCESS || !ld) return false;
  ApplyOptions(ld, options);
  BrokenPipeGuard guard;
  const bool encrypted = UseOwnTlsContext(ld, LDAP_OPT_X_TLS_NEVER) &&
                         (startTls ? ldap_start_tls_s(ld, nullptr, nullptr) : ldap_connect(ld)) == LDAP_SUCCESS;
  ldap_unbind_ext_s(ld, nullptr, nullptr);
  return encrypted;
}

[[noreturn]] void FailUntrusted(const QString& uri) {
  throw DirectoryError(DirectoryFailure::UntrustedCertificate,
                       QStringLiteral("The directory at %1 shows a certificate this computer does not trust, so "
                                      "nothing was sent to it. Ask for the directory to be given a certificate this "
                                      "computer trusts.")
                           .arg(ShownDirectoryAddress(uri)));
}

}  // namespace

QString DirectoryEntry::value(const char* attribute) const {
  QByteArray wanted = QByteArray(attribute).toLower();
  for (const auto& [name, values] : attributes_)
    if (name == wanted) return values.isEmpty() ? QString() : values.front();
  return {};
}

QStringList DirectoryEntry::values(const char* attribute) const {
  QByteArray wanted = QByteArray(attribute).toLower();
  for (const auto& [name, values] : attributes_)
    if (name == wanted) return values;
  return {};
}

void DirectoryEntry::Add(const QByteArray& lowerCaseName, QStringList values) {
  attributes_.emplace_back(lowerCaseName, std::move(values));
}

DirectoryConnection::DirectoryConnection(const QString& uri, ConnectionOptions options)
    : uri_(uri), options_(options) {
  const QByteArray scheme = KnownScheme(uri);
  // ldaps:// is encrypted from the start and ldapi:// never leaves this computer.
  inClear_ = scheme == "ldap";
  tlsUnproven_ = scheme == "ldaps";
  if (scheme.isEmpty() || ldap_initialize(&ld_, uri.toUtf8().constData()) != LDAP_SUCCESS || !ld_) {
    ld_ = nullptr;
    throw DirectoryError(DirectoryFailure::BadAddress,
                         QStringLiteral("\"%1\" is not a directory address: the organisation file must name one as "
                                        "ldap://host:port or ldapi://socket.")
                             .arg(ShownValue(uri)));
  }
  ApplyOptions(ld_, options_);
  if (scheme != "ldapi" && !UseOwnTlsContext(ld_, LDAP_OPT_X_TLS_DEMAND)) {
    ldap_unbind_ext_s(ld_, nullptr, nullptr);
    ld_ = nullptr;
    throw DirectoryError(DirectoryFailure::Refused,
                         QStringLiteral("No encrypted connection to the directory at %1 can be set up: the trusted "
                                        "certificates that this computer's LDAP settings name cannot be loaded.")
                             .arg(ShownDirectoryAddress(uri)));
  }
}

DirectoryConnection::~DirectoryConnection() {
  BrokenPipeGuard guard;
  if (ld_) ldap_unbind_ext_s(ld_, nullptr, nullptr);
}

void DirectoryConnection::Fail(int code, const QString& doing, bool withDiagnostic) const {
  switch (code) {
    case LDAP_SERVER_DOWN:
    case LDAP_CONNECT_ERROR:
      throw DirectoryError(DirectoryFailure::Unreachable,
                           QStringLiteral("The directory at %1 cannot be reached (%2). Check that the directory "
                                          "server is running and that the organisation file names its address.")
                               .arg(ShownDirectoryAddress(uri_), QString::fromUtf8(ldap_err2string(code))));
    case LDAP_TIMEOUT:
    case LDAP_TIMELIMIT_EXCEEDED:
      throw DirectoryError(DirectoryFailure::TimedOut,
                           QStringLiteral("The directory at %1 did not answer within %2 seconds.")
                               .arg(ShownDirectoryAddress(uri_), Seconds(options_.operationTimeoutMs)));
    case LDAP_INVALID_CREDENTIALS:
      throw DirectoryError(DirectoryFailure::WrongPassword,
                           QStringLiteral("The directory refused the user name or password: check both and try again."));
    default: {
      QString detail = QString::fromUtf8(ldap_err2string(code));
      char* diagnostic = nullptr;
      if (withDiagnostic && ld_ && ldap_get_option(ld_, LDAP_OPT_DIAGNOSTIC_MESSAGE, &diagnostic) == LDAP_OPT_SUCCESS &&
          diagnostic) {
        if (*diagnostic) detail += QStringLiteral(" (%1)").arg(ShownValue(QString::fromUtf8(diagnostic)));
        ldap_memfree(diagnostic);
      }
      throw DirectoryError(DirectoryFailure::Refused,
                           QStringLiteral("The directory at %1 refused to %2: %3.").arg(ShownDirectoryAddress(uri_), doing, detail));
    }
  }
}

void DirectoryConnection::Connect() {
  if (!tlsUnproven_) return;
  BrokenPipeGuard guard;
  const int code = ldap_connect(ld_);
  if (code != LDAP_SUCCESS) {
    if (code == LDAP_SERVER_DOWN && EncryptsUnchecked(uri_, options_, false)) FailUntrusted(uri_);
    Fail(code, QStringLiteral("connect"));
  }
  tlsUnproven_ = false;
}

void DirectoryConnection::SimpleBind(const QByteArray& name, const QByteArray& password) {
  // No bind crosses the network in clear, whoever asks for it.
  if (inClear_) StartTls();
  Connect();
  berval credentials{static_cast<ber_len_t>(password.size()), const_cast<char*>(password.constData())};
  BrokenPipeGuard guard;
  int code = ldap_sasl_bind_s(ld_, name.isEmpty() ? nullptr : name.constData(), LDAP_SASL_SIMPLE, &credentials,
                              nullptr, nullptr, nullptr);
  // The directory's own words on a refused bind could repeat what it was sent: the password.
  if (code != LDAP_SUCCESS) Fail(code, QStringLiteral("log on"), false);
}

void DirectoryConnection::StartTls() {
  BrokenPipeGuard guard;
  int code = ldap_start_tls_s(ld_, nullptr, nullptr);
  if (code == LDAP_SUCCESS) {
    inClear_ = false;
    return;
  }
  // The directory took the request and the handshake failed on this side.
  if (code == LDAP_CONNECT_ERROR && EncryptsUnchecked(uri_, options_, true)) FailUntrusted(uri_);
  if (code == LDAP_SERVER_DOWN || code == LDAP_TIMEOUT) Fail(code, QStringLiteral("encrypt the connection"));
  throw DirectoryError(DirectoryFailure::Refused,
                       QStringLiteral("The directory at %1 offers no encrypted connection (%2), and passwords are never "
                                      "sent to it in clear. Ask for the directory to be given a certificate this "
                                      "computer trusts.")
                           .arg(ShownDirectoryAddress(uri_), QString::fromUtf8(ldap_err2string(code))));
}

void DirectoryConnection::BindAnonymous() { SimpleBind({}, {}); }

void DirectoryConnection::Bind(const QString& name, Password password) {
  // LDAP takes a name with an empty password as an anonymous logon that succeeds; that must
  // never pass for the user's own.
  if (name.isEmpty() || password.isEmpty())
    throw DirectoryError(DirectoryFailure::PasswordMissing,
                         QStringLiteral("A user name and a password are needed to log on to the directory."));
  SimpleBind(name.toUtf8(), password.utf8());
}

int DirectoryConnection::Search(const QString& base, SearchScope scope, const QString& filter,
                                const QStringList& attributes,
                                const std::function<void(const DirectoryEntry&)>& visit) {
  Connect();
  QByteArray baseUtf8 = base.toUtf8(), filterUtf8 = filter.toUtf8();
  std::vector<QByteArray> names;
  for (const QString& a : attributes) names.push_back(a.toUtf8());
  std::vector<char*> attributePointers;
  for (QByteArray& n : names) attributePointers.push_back(n.data());
  attributePointers.push_back(nullptr);
  int ldapScope = scope == SearchScope::Base       ? LDAP_SCOPE_BASE
                  : scope == SearchScope::OneLevel ? LDAP_SCOPE_ONELEVEL
                                                   : LDAP_SCOPE_SUBTREE;
  QByteArray cookie;
  int pages = 0;
  do {
    SearchPage(baseUtf8, ldapScope, filterUtf8, attributePointers, cookie, visit);
    ++pages;
  } while (!cookie.isEmpty());
  return pages;
}

int DirectoryConnection::SearchPage(const QByteArray& base, int scope, const QByteArray& filter,
                                    std::vector<char*>& attributes, QByteArray& cookie,
                                    const std::function<void(const DirectoryEntry&)>& visit) {
  // Before the abandon below, which writes to the connection too.
  BrokenPipeGuard guard;
  berval cookieValue{static_cast<ber_len_t>(cookie.size()), cookie.data()};
  LDAPControl* rawPage = nullptr;
  int code = ldap_create_page_control(ld_, options_.pageSize, &cookieValue, 1, &rawPage);
  if (code != LDAP_SUCCESS) Fail(code, QStringLiteral("search"));
  std::unique_ptr<LDAPControl, ControlFree> page(rawPage);
  LDAPControl* serverControls[] = {page.get(), nullptr};
  timeval limit = Timeval(options_.operationTimeoutMs);
  int messageId = 0;
  code = ldap_search_ext(ld_, base.constData(), scope, filter.constData(), attributes.data(), 0, serverControls,
                         nullptr, &limit, LDAP_NO_LIMIT, &messageId);
  if (code != LDAP_SUCCESS) Fail(code, QStringLiteral("search"));
  // An exception (ours or the visitor's) leaves the search abandoned, not pending.
  struct Abandon {
    LDAP* ld;
    int id;
    bool done = false;
    ~Abandon() {
      if (!done) ldap_abandon_ext(ld, id, nullptr, nullptr);
    }
  } abandon{ld_, messageId};

  int entries = 0;
  for (;;) {
    LDAPMessage* raw = nullptr;
    timeval wait = Timeval(options_.operationTimeoutMs);
    int kind = ldap_result(ld_, messageId, LDAP_MSG_ONE, &wait, &raw);
    Message message(raw);
    if (kind == 0) Fail(LDAP_TIMEOUT, QStringLiteral("search"));
    if (kind < 0) {
      int error = LDAP_OTHER;
      ldap_get_option(ld_, LDAP_OPT_RESULT_CODE, &error);
      Fail(error, QStringLiteral("search"));
    }
    if (kind == LDAP_RES_SEARCH_ENTRY) {
      DirectoryEntry entry;
      BerElement* ber = nullptr;
      berval text{0, nullptr};
      if (ldap_get_dn_ber(ld_, message.get(), &ber, &text) != LDAP_SUCCESS) Fail(LDAP_DECODING_ERROR, QStringLiteral("search"));
      std::unique_ptr<BerElement, void (*)(BerElement*)> keep(ber, [](BerElement* b) { ber_free(b, 0); });
      entry.dn = QString::fromUtf8(text.bv_val, static_cast<qsizetype>(text.bv_len));
      berval* values = nullptr;
      while (ldap_get_attribute_ber(ld_, message.get(), ber, &text, &values) == LDAP_SUCCESS && text.bv_val) {
        QStringList list;
        for (berval* v = values; v && v->bv_val; ++v) list.append(QString::fromUtf8(v->bv_val, static_cast<qsizetype>(v->bv_len)));
        if (values) ber_memfree(values);
        values = nullptr;
        entry.Add(QByteArray(text.bv_val, static_cast<qsizetype>(text.bv_len)).toLower(), std::move(list));
      }
      ++entries;
      visit(entry);
      continue;
    }
    if (kind != LDAP_RES_SEARCH_RESULT) continue;  // references lead elsewhere; we follow none
    abandon.done = true;
    int result = LDAP_SUCCESS;
    LDAPControl** rawControls = nullptr;
    code = ldap_parse_result(ld_, message.get(), &result, nullptr, nullptr, nullptr, &rawControls, 0);
    std::unique_ptr<LDAPControl*, ControlsFree> controls(rawControls);
    if (code != LDAP_SUCCESS) Fail(code, QStringLiteral("search"));
    if (result != LDAP_SUCCESS) {
      ldap_set_option(ld_, LDAP_OPT_RESULT_CODE, &result);
      Fail(result, QStringLiteral("search"));
    }
    cookie.clear();
    LDAPControl* response = ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, controls.get(), nullptr);
    if (response) {
      ber_int_t estimate = 0;
      berval next{0, nullptr};
      if (ldap_parse_pageresponse_control(ld_, response, &estimate, &next) == LDAP_SUCCESS && next.bv_val) {
        cookie = QByteArray(next.bv_val, static_cast<qsizetype>(next.bv_len));
        ber_memfree(next.bv_val);
      }
    }
    return entries;
  }
}

}  // namespace directory
