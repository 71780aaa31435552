// Encrypted connections demand a certificate this computer trusts even when the user's own LDAP
// settings say not to check (LDAPTLS_REQCERT=never): a directory that shows another gets no bind
// and no password, and the failure says that its certificate is not trusted. A directory whose
// certificate the settings trust is reached as before.
#include <gtest/gtest.h>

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
    setenv("LDAPTLS_REQCERT", "never", 1);
    setenv("LDAPTLS_CACERT", trusted->certificatePath().toLocal8Bit().constData(), 1);
  }
  void TearDown() override {
    trusted.reset();
    untrusted.reset();
  }
  static inline std::unique_ptr<TlsDirectory> trusted, untrusted;
};

[[maybe_unused]] const ::testing::Environment* const kSettings =
    ::testing::AddGlobalTestEnvironment(new UserTlsSettings);

Password Typed(const char* text) {
  QString typed = QString::fromUtf8(text);
  return Password::Take(typed);
}

struct EncryptedCase {
  const char* name;
  bool trusted;
  bool ldaps;  // else ldap:// with StartTLS
  std::function<void(DirectoryConnection&)> call;
  std::optional<DirectoryFailure> failure;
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
  const TlsDirectory& server = c.trusted ? *UserTlsSettings::trusted : *UserTlsSettings::untrusted;
  auto thrown = ThrownBy<DirectoryError>([&] {
    DirectoryConnection connection(c.ldaps ? server.ldapsUri() : server.ldapUri(), {5000, 5000, 500});
    c.call(connection);
  });
  EXPECT_EQ(thrown.failure, c.failure) << thrown.text;
  if (c.failure == DirectoryFailure::UntrustedCertificate) {
    EXPECT_NE(thrown.text.find("shows a certificate this computer does not trust"), std::string::npos) << thrown.text;
  }
}

// The empty directory knows no user: a user's bind that reaches it is refused as a wrong password.
INSTANTIATE_TEST_SUITE_P(
    Directories, EncryptedConnectionTest,
    ::testing::Values(
        EncryptedCase{"TrustedStartTlsAnonymous", true, false, kAnonymous, std::nullopt},
        EncryptedCase{"TrustedStartTlsUser", true, false, kUser, DirectoryFailure::WrongPassword},
        EncryptedCase{"TrustedLdapsAnonymous", true, true, kAnonymous, std::nullopt},
        EncryptedCase{"TrustedLdapsSearch", true, true, kSearch, std::nullopt},
        EncryptedCase{"UntrustedStartTls", false, false, kStartTls, DirectoryFailure::UntrustedCertificate},
        EncryptedCase{"UntrustedStartTlsUser", false, false, kUser, DirectoryFailure::UntrustedCertificate},
        EncryptedCase{"UntrustedLdapsAnonymous", false, true, kAnonymous, DirectoryFailure::UntrustedCertificate},
        EncryptedCase{"UntrustedLdapsUser", false, true, kUser, DirectoryFailure::UntrustedCertificate},
        EncryptedCase{"UntrustedLdapsSearch", false, true, kSearch, DirectoryFailure::UntrustedCertificate}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace directory
