// Encrypted connections demand a certificate this computer trusts, made for the host connected
// to, even when the user's own LDAP settings say to check neither (LDAPTLS_REQCERT=never,
// LDAPTLS_REQSAN=never): a directory that shows another gets no bind and no password, and the
// failure says that its certificate is not trusted. A directory whose certificate the settings
// trust is reached as before.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/directory/directory_connection.h"
#include "platform/directory/directory_error.h"
#include "platform/directory/testing/tls_directory.h"
#include "tools/organisation/testing/qt_printing.h"
#include "tools/organisation/testing/thrown.h"

namespace directory {
namespace {

using organisation::testing::ThrownBy;

// The LDAP library reads the user's settings once, at its first use in the process: they are set
// before any case runs.
class UserTlsSettings : public ::testing::Environment {
 public:
  void SetUp() override {
    trusted = std::make_unique<TlsDirectory>();
    untrusted = std::make_unique<TlsDirectory>();
    // Its certificate is trusted as well, but names another host than the one connected to.
    otherHost = std::make_unique<TlsDirectory>(QStringLiteral("directory.example"));
    const QString bundle = trustedFolder.filePath(QStringLiteral("trusted.crt"));
    QFile file(bundle);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const TlsDirectory* directory : {trusted.get(), otherHost.get()}) {
      QFile certificate(directory->certificatePath());
      ASSERT_TRUE(certificate.open(QIODevice::ReadOnly));
      file.write(certificate.readAll());
    }
    file.close();
    setenv("LDAPTLS_REQCERT", "never", 1);
    setenv("LDAPTLS_REQSAN", "never", 1);
    setenv("LDAPTLS_CACERT", bundle.toLocal8Bit().constData(), 1);
  }
  void TearDown() override {
    trusted.reset();
    untrusted.reset();
    otherHost.reset();
  }
  static inline QTemporaryDir trustedFolder;
  static inline std::unique_ptr<TlsDirectory> trusted, untrusted, otherHost;
};

[[maybe_unused]] const ::testing::Environment* const kSettings =
    ::testing::AddGlobalTestEnvironment(new UserTlsSettings);

Password Typed(const char* text) {
  QString typed = QString::fromUtf8(text);
  return Password::Take(typed);
}

enum class Server { Trusted, Untrusted, OtherHost };

struct EncryptedCase {
  const char* name;
  Server server;
  bool ldaps;  // else ldap:// with StartTLS
  std::function<void(DirectoryConnection&)> call;
  std::optional<DirectoryFailure> failure;
  bool bindReceived;
};
void PrintTo(const EncryptedCase& c, std::ostream* os) { *os << c.name; }

const std::function<void(DirectoryConnection&)> kAnonymous = [](DirectoryConnection& c) { c.BindAnonymous(); };
const std::function<void(DirectoryConnection&)> kUser = [](DirectoryConnection& c) {
  c.Bind(QStringLiteral("cn=alice,dc=example"), Typed("alice-secret"));
};
const std::function<void(DirectoryConnection&)> kStartTls = [](DirectoryConnection& c) { c.StartTls(); };
const std::function<void(DirectoryConnection&)> kSearch = [](DirectoryConnection& c) {
  c.Search({}, SearchScope::Base, QStringLiteral("(objectClass=*)"), {}, [](const DirectoryEntry&) {});
};

class EncryptedConnectionTest : public ::testing::TestWithParam<EncryptedCase> {};

TEST_P(EncryptedConnectionTest, GoesOnlyToATrustedCertificate) {
  const EncryptedCase& c = GetParam();
  const TlsDirectory& server = c.server == Server::Trusted     ? *UserTlsSettings::trusted
                               : c.server == Server::Untrusted ? *UserTlsSettings::untrusted
                                                               : *UserTlsSettings::otherHost;
  const int bindsBefore = server.bindsReceived();
  auto thrown = ThrownBy<DirectoryError>([&] {
    DirectoryConnection connection(c.ldaps ? server.ldapsUri() : server.ldapUri(), {5000, 5000, 500});
    c.call(connection);
  });
  EXPECT_EQ(thrown.failure, c.failure) << thrown.text;
  if (c.failure == DirectoryFailure::UntrustedCertificate) {
    EXPECT_NE(thrown.text.find("shows a certificate this computer does not trust"), std::string::npos) << thrown.text;
  }
  EXPECT_EQ(server.bindsReceived() > bindsBefore, c.bindReceived);
}

// The empty directory knows no user: a user's bind that reaches it is refused as a wrong password.
INSTANTIATE_TEST_SUITE_P(
    Directories, EncryptedConnectionTest,
    ::testing::Values(
        EncryptedCase{"TrustedStartTlsAnonymous", Server::Trusted, false, kAnonymous, std::nullopt, true},
        EncryptedCase{"TrustedStartTlsUser", Server::Trusted, false, kUser, DirectoryFailure::WrongPassword, true},
        EncryptedCase{"TrustedLdapsAnonymous", Server::Trusted, true, kAnonymous, std::nullopt, true},
        EncryptedCase{"TrustedLdapsSearch", Server::Trusted, true, kSearch, std::nullopt, false},
        EncryptedCase{"UntrustedStartTls", Server::Untrusted, false, kStartTls, DirectoryFailure::UntrustedCertificate, false},
        EncryptedCase{"UntrustedStartTlsUser", Server::Untrusted, false, kUser, DirectoryFailure::UntrustedCertificate, false},
        EncryptedCase{"UntrustedLdapsAnonymous", Server::Untrusted, true, kAnonymous, DirectoryFailure::UntrustedCertificate, false},
        EncryptedCase{"UntrustedLdapsUser", Server::Untrusted, true, kUser, DirectoryFailure::UntrustedCertificate, false},
        EncryptedCase{"UntrustedLdapsSearch", Server::Untrusted, true, kSearch, DirectoryFailure::UntrustedCertificate, false},
        EncryptedCase{"OtherHostStartTlsUser", Server::OtherHost, false, kUser, DirectoryFailure::UntrustedCertificate, false},
        EncryptedCase{"OtherHostLdapsUser", Server::OtherHost, true, kUser, DirectoryFailure::UntrustedCertificate, false},
        EncryptedCase{"OtherHostLdapsSearch", Server::OtherHost, true, kSearch, DirectoryFailure::UntrustedCertificate, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace directory
