// Finding a domain's directory and reaching it safely, without DNS or a directory server: the
// service records come from the test, and the servers are scripted peers on the loopback that
// record what the session sends them. A password must never reach a server unencrypted.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "directory_service/adsi_session.h"
#include "platform/directory/testing/scripted_ldap_peer.h"
#include "platform/exchange/organisation_file.h"
#include "tools/organisation/testing/qt_printing.h"

namespace {

using adsi::AdsiSession;

// Distinct marker strings: the tests search each peer's received bytes for them to prove that
// neither password went out.
constexpr char kUserPassword[] = "user-secret-1";
constexpr char kReaderPassword[] = "reader-secret-2";
const QByteArray kNoStartTls = kNoStartTlsAnswer;

// Names an organisation file for as long as it lives.
class OrganisationFileVariable {
 public:
  // Records whether the variable was set at all, so the destructor can tell an unset variable from
  // one set to empty.
  explicit OrganisationFileVariable(const QString& path) : old_(qgetenv(kName)), wasSet_(qEnvironmentVariableIsSet(kName)) {
    qputenv(kName, path.toLocal8Bit());
  }
  ~OrganisationFileVariable() {
    if (wasSet_)
      qputenv(kName, old_);
    else
      qunsetenv(kName);
  }

 private:
  static constexpr char kName[] = "KELVARA_EXCHANGE_CONFIG";
  QByteArray old_;
  bool wasSet_;
};

// The text the session fails with; empty when it connected and bound.
QString FailureOf(const QString& domain, const adsi::ServiceLookup& lookup) {
  // A fresh QString is handed over here, leaving the constant for the later searches of what the
  // peers received.
  QString password = QString::fromLatin1(kUserPassword);
  try {
    AdsiSession session(domain, QStringLiteral("alice@example.test"), directory::Password::Take(password), lookup,
                        {5000, 15000, 100});
    // Reaching here means the constructor connected and bound without throwing.
    return {};
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
}

class AdsiSessionTest : public ::testing::Test {
 protected:
  // dir_ is declared before noFile_, and members are built in declaration order, so the temporary
  // folder exists when its path is taken. none.conf is never created.
  QTemporaryDir dir_;
  // No organisation file: the domain is found through its service records alone.
  OrganisationFileVariable noFile_{dir_.filePath("none.conf")};
};

// Closed is a port nothing listens on, HangsUp is a peer given an empty script, and CannotEncrypt
// is a peer scripted with the no-StartTLS answer.
enum class Server { Closed, HangsUp, CannotEncrypt };

struct ServiceCase {
  const char* name;
  const char* domain;
  std::vector<Server> servers;
  std::optional<QString> lookedUp;  // the name DNS is asked for; none: DNS is not asked
  QString failure;                  // part of the text
};
// Makes gtest name a failing case by its name alone.
void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.name; }

class ServiceRecordTest : public AdsiSessionTest, public ::testing::WithParamInterface<ServiceCase> {};

TEST_P(ServiceRecordTest, TriesTheListedServersAndNeverSendsThePasswordUnencrypted) {
  const ServiceCase& c = GetParam();
  std::vector<std::unique_ptr<ScriptedLdapPeer>> peers;
  QStringList hosts;
  // Closed servers get no peer, so only the listening ones are checked for what they received.
  for (Server server : c.servers) {
    if (server == Server::Closed) {
      hosts.append(QStringLiteral("127.0.0.1:%1").arg(ScriptedLdapPeer::ClosedPort()));
      continue;
    }
    peers.push_back(std::make_unique<ScriptedLdapPeer>(server == Server::CannotEncrypt ? kNoStartTls : QByteArray()));
    hosts.append(QStringLiteral("127.0.0.1:%1").arg(peers.back()->port()));
  }
  QStringList askedFor;
  // The lookup records each name it is asked for, which proves that DNS is asked with the
  // normalised domain or not at all.
  QString failure = FailureOf(QString::fromUtf8(c.domain), [&](const QString& domain) {
    askedFor.append(domain);
    return hosts;
  });

  // Only part of the text is compared, so the wording around it may change.
  EXPECT_TRUE(failure.contains(c.failure)) << failure.toStdString();
  EXPECT_EQ(askedFor, c.lookedUp ? QStringList{*c.lookedUp} : QStringList());
  // Every peer that was reached must have seen a StartTLS request and never the user's password.
  for (auto& peer : peers) {
    QByteArray received = peer->Received();
    EXPECT_TRUE(received.contains(kStartTlsOid)) << "no encryption was asked for";
    EXPECT_FALSE(received.contains(kUserPassword)) << "the password went out in clear";
  }
}

const QString kNotFound = QStringLiteral("The domain \"nowhere.kelvara.test\" was not found");
const QString kNoAnswer = QStringLiteral("No directory server of the domain \"nowhere.kelvara.test\" answers");
const QString kNoEncryption = QStringLiteral("offers no encrypted connection");

// Domains that fail validation never reach DNS. A closed port and a hang-up both count as
// unanswered and end in the no-answer text, while a refusal to encrypt stops the search at once
// with its own text.
INSTANTIATE_TEST_SUITE_P(
    Domains, ServiceRecordTest,
    ::testing::Values(ServiceCase{"NoServiceRecord", "nowhere.kelvara.test", {}, "nowhere.kelvara.test", kNotFound},
                      ServiceCase{"TypedLooselyAskedExactly", "  NoWhere.Kelvara.TEST. ", {}, "nowhere.kelvara.test", kNotFound},
                      ServiceCase{"NotADomainName", "nowhere kelvara", {}, std::nullopt, "is not a domain name"},
                      ServiceCase{"FilterSyntaxAsDomain", "*)(uid=*", {}, std::nullopt, "is not a domain name"},
                      ServiceCase{"EveryServerDown", "nowhere.kelvara.test", {Server::Closed, Server::Closed},
                                  "nowhere.kelvara.test", kNoAnswer},
                      ServiceCase{"HangsUpWhenAskedToEncrypt", "nowhere.kelvara.test", {Server::Closed, Server::HangsUp},
                                  "nowhere.kelvara.test", kNoAnswer},
                      ServiceCase{"CannotEncrypt", "nowhere.kelvara.test", {Server::Closed, Server::CannotEncrypt},
                                  "nowhere.kelvara.test", kNoEncryption}),
    [](const auto& info) { return std::string(info.param.name); });

// A file serving fixture.kelvara.test is ignored for other.kelvara.test. DNS is asked for the
// typed domain, and its empty answer gives the not-found text, so the file's ldapi address is
// never tried.
TEST_F(AdsiSessionTest, OrganisationFileOfAnotherDomainLeavesTheDomainToDns) {
  exchange::OrganisationFile file;
  file.directoryUri = QStringLiteral("ldapi://%2Fnowhere");
  file.baseDn = QStringLiteral("dc=fixture,dc=kelvara,dc=test");
  file.domain = QStringLiteral("fixture.kelvara.test");
  file.storeFolder = dir_.filePath("stores");
  file.Save(dir_.filePath("organisation.conf"));
  OrganisationFileVariable named(dir_.filePath("organisation.conf"));
  QStringList askedFor;
  QString failure = FailureOf(QStringLiteral("other.kelvara.test"), [&](const QString& domain) {
    askedFor.append(domain);
    return QStringList();
  });
  EXPECT_TRUE(failure.contains("The domain \"other.kelvara.test\" was not found")) << failure.toStdString();
  EXPECT_EQ(askedFor, QStringList{"other.kelvara.test"});
}

// An organisation file for fixture.kelvara.test with a read account, naming the directory at uri
// (none when empty).
void SaveFixtureDomainFile(const QTemporaryDir& dir, const QString& uri) {
  exchange::OrganisationFile file;
  file.directoryUri = uri;
  file.baseDn = QStringLiteral("dc=fixture,dc=kelvara,dc=test");
  file.domain = QStringLiteral("fixture.kelvara.test");
  file.readAccount = QStringLiteral("uid=directory-reader,dc=fixture,dc=kelvara,dc=test");
  file.readPasswordFile = dir.filePath("reader.secret");
  file.storeFolder = dir.filePath("stores");
  QFile secret(file.readPasswordFile);
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly) && secret.write(kReaderPassword) > 0);
  secret.close();
  ASSERT_TRUE(secret.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  file.Save(dir.filePath("organisation.conf"));
}

TEST_F(AdsiSessionTest, OrganisationDirectoryOverTcpIsEncryptedBeforeTheReadAccountBinds) {
  ScriptedLdapPeer peer(kNoStartTls);
  ASSERT_NO_FATAL_FAILURE(SaveFixtureDomainFile(dir_, QStringLiteral("ldap://127.0.0.1:%1").arg(peer.port())));
  OrganisationFileVariable named(dir_.filePath("organisation.conf"));

  bool askedDns = false;
  QString failure = FailureOf(QStringLiteral("fixture.kelvara.test"), [&](const QString&) {
    askedDns = true;
    return QStringList();
  });
  EXPECT_TRUE(failure.contains(kNoEncryption)) << failure.toStdString();
  EXPECT_FALSE(askedDns);
  QByteArray received = peer.Received();
  EXPECT_TRUE(received.contains(kStartTlsOid));
  EXPECT_FALSE(received.contains(kReaderPassword)) << "the read account's password went out in clear";
  EXPECT_FALSE(received.contains(kUserPassword));
}

// With no address in the file, DNS is asked for the lower-cased domain. The first listed server is
// closed and skipped as unanswered, and the second refuses StartTLS, so the failure comes from it
// before the read account binds.
TEST_F(AdsiSessionTest, OrganisationFileWithoutAnAddressLeavesTheServersToDns) {
  ASSERT_NO_FATAL_FAILURE(SaveFixtureDomainFile(dir_, QString()));
  OrganisationFileVariable named(dir_.filePath("organisation.conf"));
  ScriptedLdapPeer listed(kNoStartTls);
  QStringList askedFor;
  // The domain is typed in mixed case to show that the lookup receives the DNS spelling.
  QString failure = FailureOf(QStringLiteral("Fixture.Kelvara.Test"), [&](const QString& domain) {
    askedFor.append(domain);
    return QStringList{QStringLiteral("127.0.0.1:%1").arg(ScriptedLdapPeer::ClosedPort()),
                       QStringLiteral("127.0.0.1:%1").arg(listed.port())};
  });
  EXPECT_TRUE(failure.contains(kNoEncryption)) << failure.toStdString();
  EXPECT_EQ(askedFor, QStringList{"fixture.kelvara.test"});
  QByteArray received = listed.Received();
  EXPECT_TRUE(received.contains(kStartTlsOid)) << "the second server DNS lists was not tried";
  EXPECT_FALSE(received.contains(kReaderPassword)) << "the read account's password went out in clear";
}

}  // namespace
