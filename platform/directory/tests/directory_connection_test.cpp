// Binds and paged searches against the fixture organisation's private slapd, and the failures a
// user meets: wrong password, missing password, an address where nothing or nobody answers.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

#include "platform/directory/directory_connection.h"
#include "platform/directory/directory_error.h"
#include "platform/directory/testing/scripted_ldap_peer.h"
#include "tools/organisation/testing/fixture_organisation.h"
#include "tools/organisation/testing/qt_printing.h"
#include "tools/organisation/testing/thrown.h"

namespace directory {
namespace {

using organisation::testing::FixtureOrganisation;
using organisation::testing::ThrownBy;

// The bound for every wait and every elapsed-time check below. At thirty times the 1000 ms options
// the hang tests use, staying under it shows the connection gave up on its own rather than the
// test running out.
constexpr int kGenerousMs = 30000;

// The account goes into the DN as typed, without escaping: "alice" gives uid=alice,cn=Users,
// followed by the fixture's base DN.
QString UserDn(const QString& account) {
  return QStringLiteral("uid=%1,cn=Users,%2").arg(account, FixtureOrganisation::Shared().description().BaseDn());
}

// kill(SIGSTOP) returns before every thread of the server has stopped; a search sent in that
// moment is still answered.
bool WaitUntilStopped(pid_t pid) {
  // Polls once a millisecond until the process reports itself stopped, for at most kGenerousMs. A
  // stat file that cannot be opened, as for a process that is gone, gives false at once.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < kGenerousMs) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    // The state letter sits two characters after the last ')', past one space. The last one is
    // searched because the command name in parentheses may itself hold ')' or spaces. 'T' is the
    // stopped state.
    const qsizetype end = line.lastIndexOf(')');
    if (end >= 0 && line.size() > end + 2 && line[end + 2] == 'T') return true;
    QThread::msleep(1);
  }
  return false;
}

// Password::Take takes a non-const QString, so the literal is first copied into a local that Take
// can be handed.
Password Typed(const char* text) {
  QString typed = QString::fromUtf8(text);
  return Password::Take(typed);
}

// One bind attempt and what the directory must answer; failure left empty means the bind has to
// succeed.
struct BindCase {
  const char* name;
  const char* account;  // empty: the read account
  const char* password;
  std::optional<DirectoryFailure> failure;
};
// Makes gtest print the case's name instead of a byte dump of the struct.
void PrintTo(const BindCase& c, std::ostream* os) { *os << c.name; }

class BindTest : public ::testing::TestWithParam<BindCase> {};

TEST_P(BindTest, TheDirectoryDecides) {
  const BindCase& c = GetParam();
  FixtureOrganisation& fixture = FixtureOrganisation::Shared();
  DirectoryConnection connection(fixture.paths().uri);
  QString name = UserDn(QString::fromUtf8(c.account));
  Password password = Typed(c.password);
  // An empty account swaps both the DN and the typed password for the read account's from the
  // organisation file. The read account's password therefore never has to appear in the case
  // table.
  if (*c.account == '\0') {
    exchange::OrganisationFile file = fixture.File();
    name = file.readAccount;
    password = file.ReadPassword();
  }
  // The Password is moved into Bind. ThrownBy leaves failure empty when nothing was thrown, which
  // is what the ReadAccount case compares against.
  auto thrown = ThrownBy<DirectoryError>([&] { connection.Bind(name, std::move(password)); });
  EXPECT_EQ(thrown.failure, c.failure) << thrown.text;
  // Skipped for an empty password because finding an empty string matches at position 0, so the
  // check could never pass.
  if (*c.password) {
    EXPECT_EQ(thrown.text.find(c.password), std::string::npos) << "the text shows the password";
  }
}

// An unknown user and a user without a password of their own must fail just as a wrong password
// does, so the failure alone never tells which accounts exist.
INSTANTIATE_TEST_SUITE_P(
    Accounts, BindTest,
    ::testing::Values(BindCase{"ReadAccount", "", "", std::nullopt},
                      BindCase{"UserWithRightPassword", "alice", "alice-secret", std::nullopt},
                      BindCase{"UserWithWrongPassword", "alice", "bob-secret", DirectoryFailure::WrongPassword},
                      BindCase{"UnknownUser", "nobody", "alice-secret", DirectoryFailure::WrongPassword},
                      BindCase{"UserWithoutPasswordOfTheirOwn", "carol", "anything", DirectoryFailure::WrongPassword},
                      // LDAP would take this as an anonymous logon and let it pass.
                      BindCase{"EmptyPassword", "alice", "", DirectoryFailure::PasswordMissing}),
    [](const auto& info) { return std::string(info.param.name); });

// Binds anonymously and counts the server entries under cn=Configuration; the fixture shows two of
// them to anyone.
TEST(AnonymousBindTest, ReadsWhatEveryoneMayRead) {
  DirectoryConnection connection(FixtureOrganisation::Shared().paths().uri);
  connection.BindAnonymous();
  int servers = 0;
  connection.Search(QStringLiteral("cn=Configuration,") + FixtureOrganisation::Shared().description().BaseDn(),
                    SearchScope::Subtree, QStringLiteral("(objectClass=msExchExchangeServer)"), {QStringLiteral("cn")},
                    [&](const DirectoryEntry&) { ++servers; });
  EXPECT_EQ(servers, 2);
}

// Who may list the users: those who bound, never anyone at all.
TEST(DirectoryAccessTest, ListsTheUsersOnlyToThoseWhoBound) {
  FixtureOrganisation& fixture = FixtureOrganisation::Shared();
  const exchange::OrganisationFile file = fixture.File();
  struct Case {
    const char* who;
    std::function<void(DirectoryConnection&)> bind;
    int users;
  };
  // Anonymous binding expects zero users, while the read account and a user expect all six. The
  // lambdas capture file by reference, and file outlives the loop.
  const std::vector<Case> cases = {
      {"anyone", [](DirectoryConnection& c) { c.BindAnonymous(); }, 0},
      {"the read account", [&](DirectoryConnection& c) { c.Bind(file.readAccount, file.ReadPassword()); }, 6},
      {"a user", [](DirectoryConnection& c) { c.Bind(UserDn(QStringLiteral("bob")), Typed("bob-secret")); }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    // A fresh connection per case, so no bind from an earlier case carries over.
    DirectoryConnection connection(fixture.paths().uri);
    c.bind(connection);
    int users = 0;
    // To anyone the directory does not even show that its base is there.
    auto thrown = ThrownBy<DirectoryError>([&] {
      connection.Search(fixture.description().BaseDn(), SearchScope::Subtree, QStringLiteral("(objectClass=inetOrgPerson)"),
                        {QStringLiteral("uid"), QStringLiteral("mail")}, [&](const DirectoryEntry&) { ++users; });
    });
    // For the anonymous case the search may throw or return nothing, and only the count of zero is
    // required. The bound cases must also finish without a failure.
    EXPECT_EQ(users, c.users);
    if (c.users > 0) {
      EXPECT_FALSE(thrown.failure) << thrown.text;
    }
  }
  // Every permission bit of group and others. The socket's folder must have none of them: mode
  // 0700 passes, 0750 fails.
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ((QFileInfo(QFileInfo(fixture.paths().socketPath).absolutePath()).permissions() & others).toInt(), 0)
      << "the socket's folder is open to others";
}

// Every kind of bind over plain ldap:// asks for encryption first and goes no further when the
// directory cannot give it.
TEST(PlainLdapTest, NoBindGoesOutWithoutEncryption) {
  // Searched for in the bytes the scripted peer received, to show the password never left in
  // clear.
  const char* kSecret = "secret-on-the-wire";
  struct Case {
    const char* bind;
    std::function<void(DirectoryConnection&)> call;
  };
  const std::vector<Case> cases = {
      {"anonymous", [](DirectoryConnection& c) { c.BindAnonymous(); }},
      {"read account", [&](DirectoryConnection& c) { c.Bind(QStringLiteral("uid=directory-reader,dc=x"), Typed(kSecret)); }},
      {"user", [&](DirectoryConnection& c) { c.Bind(QStringLiteral("uid=alice,cn=Users,dc=x"), Typed(kSecret)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bind);
    ScriptedLdapPeer peer(kNoStartTlsAnswer);
    auto thrown = ThrownBy<DirectoryError>([&] {
      // The connection is built inside the lambda so that a failure from its constructor is caught
      // as well as one from the bind.
      DirectoryConnection connection(peer.uri(), {5000, 5000, 500});
      c.call(connection);
    });
    EXPECT_EQ(thrown.failure, DirectoryFailure::Refused) << thrown.text;
    EXPECT_NE(thrown.text.find("offers no encrypted connection"), std::string::npos) << thrown.text;
    const QByteArray received = peer.Received();
    // The StartTLS request must have gone out while neither the password nor any uid= DN did. This
    // shows the connection stopped once encryption was refused.
    EXPECT_TRUE(received.contains(kStartTlsOid)) << "no encryption was asked for";
    EXPECT_FALSE(received.contains(kSecret)) << "the password went out in clear";
    EXPECT_FALSE(received.contains("uid=")) << "a bind went out in clear";
  }
}

// A bind refused with words that repeat the password: the text says why without them.
TEST(RefusedBindTest, TheTextNeverRepeatsWhatTheDirectoryWasSent) {
  // The password is built into the diagnostic so the test can see whether the error text echoes
  // what the server said.
  const QByteArray password = "Hunter2-quoted";
  const QByteArray diagnostic = "no logon for password " + password;
  // A bind response to message 1: unwillingToPerform (53) with the diagnostic.
  QByteArray response = QByteArray::fromHex("0a0135") + QByteArray::fromHex("0400") + '\x04' +
                        static_cast<char>(diagnostic.size()) + diagnostic;
  // Each step prepends a tag byte and a single length byte to what was built so far, innermost
  // first. One-byte lengths are only valid BER below 128, so the diagnostic must stay short.
  response = '\x61' + QByteArray(1, static_cast<char>(response.size())) + response;
  // The message ID goes in front of the bind response, and the whole is then wrapped as the outer
  // message sequence.
  response = QByteArray::fromHex("020101") + response;
  response = '\x30' + QByteArray(1, static_cast<char>(response.size())) + response;
  // Holds the socket file; the folder and the socket go when dir leaves scope at the end of the
  // test.
  QTemporaryDir dir;
  // Over a local socket no encryption is asked for: the bind itself goes out.
  ScriptedLdapPeer peer(response, dir.filePath(QStringLiteral("ldapi")));
  auto thrown = ThrownBy<DirectoryError>([&] {
    DirectoryConnection connection(peer.uri(), {5000, 5000, 500});
    connection.Bind(QStringLiteral("uid=alice,cn=Users,dc=x"), Typed(password.constData()));
  });
  EXPECT_EQ(thrown.failure, DirectoryFailure::Refused) << thrown.text;
  EXPECT_NE(thrown.text.find("refused to log on"), std::string::npos) << thrown.text;
  // The refusal must be reported without the diagnostic's words, since they carry the password.
  EXPECT_EQ(thrown.text.find(password.constData()), std::string::npos) << thrown.text;
  const QByteArray received = peer.Received();
  EXPECT_FALSE(received.contains(kStartTlsOid));
  // The password reaching the peer proves the refusal came back from the directory and not from a
  // check before sending.
  EXPECT_TRUE(received.contains(password)) << "the bind did not reach the directory";
}

// A listening socket that never answers, as a hung directory server.
class SilentSocket {
 public:
  // Binds and listens but never accepts. A client's connect completes through the backlog and then
  // waits for an answer that never comes.
  SilentSocket() {
    path_ = dir_.filePath(QStringLiteral("silent"));
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QByteArray path = path_.toLocal8Bit();
    memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd_, 4), 0);
  }
  // Members are destroyed after this body, so dir_ removes the folder, socket file included, once
  // the descriptor is closed.
  ~SilentSocket() { ::close(fd_); }
  QString uri() const { return QStringLiteral("ldapi://") + QString::fromLatin1(QUrl::toPercentEncoding(path_)); }

 private:
  QTemporaryDir dir_;
  QString path_;
  int fd_ = -1;
};

// A local TCP port where nothing listens.
int ClosedPort() {
  // Binding to port 0 lets the system pick a free loopback port, and getsockname reads which one.
  // Closing the socket then leaves that port with no listener.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// A null uri means the case uses the test's own SilentSocket.
struct DownCase {
  const char* name;
  std::function<QString()> uri;
  DirectoryFailure failure;
  const char* textHolds;
};
void PrintTo(const DownCase& c, std::ostream* os) { *os << c.name; }

class DirectoryDownTest : public ::testing::TestWithParam<DownCase> {};

TEST_P(DirectoryDownTest, FailsWithAClearTextWithinItsTimeouts) {
  // Made for every case, even those with their own address, so that it outlives the connection in
  // the NobodyAnswers case.
  SilentSocket silent;
  QString uri = GetParam().uri ? GetParam().uri() : silent.uri();
  QElapsedTimer timer;
  timer.start();
  // The connection is a temporary with 1000 in its options, and the NobodyAnswers text expected
  // for it reads "within 1 seconds".
  auto thrown = ThrownBy<DirectoryError>([&] { DirectoryConnection(uri, {1000, 1000, 500}).BindAnonymous(); });
  EXPECT_EQ(thrown.failure, GetParam().failure) << thrown.text;
  EXPECT_NE(thrown.text.find(GetParam().textHolds), std::string::npos) << thrown.text;
  EXPECT_LT(timer.elapsed(), kGenerousMs) << "took " << timer.elapsed() << " ms";
}

// The expected texts show socket addresses with their percent escapes undone, %2F as / and the
// accented folder as "Zoë demo". An http address fails as BadAddress.
INSTANTIATE_TEST_SUITE_P(
    Addresses, DirectoryDownTest,
    // A socket's address is shown as the path it is.
    ::testing::Values(DownCase{"NoSocket", [] { return QStringLiteral("ldapi://%2Fnonexistent%2Fldapi"); },
                               DirectoryFailure::Unreachable, "The directory at ldapi:///nonexistent/ldapi cannot be reached"},
                      DownCase{"NoSocketInAFolderWithAnAccent",
                               [] { return QStringLiteral("ldapi://%2Fnonexistent%2FZo%C3%AB%20demo%2Fldapi"); },
                               DirectoryFailure::Unreachable,
                               "The directory at ldapi:///nonexistent/Zoë demo/ldapi cannot be reached"},
                      DownCase{"NothingListens", [] { return QStringLiteral("ldap://127.0.0.1:%1").arg(ClosedPort()); },
                               DirectoryFailure::Unreachable, "cannot be reached"},
                      DownCase{"NobodyAnswers", nullptr, DirectoryFailure::TimedOut, "did not answer within 1 seconds"},
                      DownCase{"NotAnLdapAddress", [] { return QStringLiteral("http://127.0.0.1/"); },
                               DirectoryFailure::BadAddress, "is not a directory address"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bind happens while the server runs; only the search meets the stopped process.
TEST(DirectoryHangsTest, ASearchGivesUpWithinItsTimeout) {
  FixtureOrganisation& fixture = FixtureOrganisation::Shared();
  DirectoryConnection connection(fixture.paths().uri, {1000, 1000, 500});
  connection.BindAnonymous();
  ASSERT_EQ(::kill(fixture.slapdPid(), SIGSTOP), 0);
  // If the server never stops, it is continued before failing, since the shared fixture's
  // directory is used by the other tests.
  if (!WaitUntilStopped(fixture.slapdPid())) {
    ::kill(fixture.slapdPid(), SIGCONT);
    FAIL() << "slapd did not stop within " << kGenerousMs << " ms";
  }
  QElapsedTimer timer;
  timer.start();
  auto thrown = ThrownBy<DirectoryError>([&] {
    connection.Search(fixture.description().BaseDn(), SearchScope::Subtree, QStringLiteral("(uid=*)"), {},
                      [](const DirectoryEntry&) {});
  });
  ::kill(fixture.slapdPid(), SIGCONT);
  // The server was continued before these checks, so a failed expectation does not leave it
  // stopped for other tests.
  EXPECT_EQ(thrown.failure, DirectoryFailure::TimedOut) << thrown.text;
  EXPECT_LT(timer.elapsed(), kGenerousMs) << "took " << timer.elapsed() << " ms";
}

TEST(DirectoryStoppedTest, AnOpenConnectionFailsAsUnreachableAndTheProcessLivesOn) {
  // Its own fixture rather than the shared one, because this test destroys it while a connection
  // is still open.
  auto own = std::make_unique<FixtureOrganisation>();
  // The base DN is copied now, since own is reset before the search.
  const QString base = own->description().BaseDn();
  {
    // Timeouts of kGenerousMs make sure the failure comes from the closed connection, not from a
    // timeout.
    DirectoryConnection connection(own->paths().uri, {kGenerousMs, kGenerousMs, 500});
    connection.BindAnonymous();
    // Destroying the fixture is what the test relies on to take its directory away from under the
    // open connection.
    own.reset();
    // Writing to the closed connection would raise SIGPIPE, which ends the process.
    auto thrown = ThrownBy<DirectoryError>([&] {
      connection.Search(base, SearchScope::Subtree, QStringLiteral("(uid=*)"), {}, [](const DirectoryEntry&) {});
    });
    EXPECT_EQ(thrown.failure, DirectoryFailure::Unreachable) << thrown.text;
  }
  // After the failed write, SIGPIPE must be neither blocked in this thread nor pending. Whatever
  // the connection did to survive the broken pipe has to be undone.
  sigset_t blocked, pending;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &blocked), 0);
  ASSERT_EQ(sigpending(&pending), 0);
  EXPECT_FALSE(sigismember(&blocked, SIGPIPE)) << "the thread's signal mask was left changed";
  EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "a broken pipe was left pending";
}

// The fixture's directory gives a search that does not page at most 4 of its 6 users.
class PagedSearchTest : public ::testing::TestWithParam<int> {};

// The page size option is the test parameter; with 1, 2 or 4 the search must page to reach all six
// users.
TEST_P(PagedSearchTest, ReturnsEveryEntryAcrossPages) {
  FixtureOrganisation& fixture = FixtureOrganisation::Shared();
  DirectoryConnection connection(fixture.paths().uri, {5000, 5000, GetParam()});
  const exchange::OrganisationFile file = fixture.File();
  connection.Bind(file.readAccount, file.ReadPassword());
  QStringList accounts;
  int pages = connection.Search(fixture.description().BaseDn(), SearchScope::Subtree,
                                QStringLiteral("(msExchHomeServerName=*)"), {QStringLiteral("uid")},
                                [&](const DirectoryEntry& entry) { accounts.append(entry.value("UID")); });
  EXPECT_EQ(accounts, (QStringList{"alice", "bob", "carol", "star*", "starling", "zoe"}));
  // The page count is at least six divided by the page size, rounded up: 6 for 1, 3 for 2, and
  // (6+3)/4 = 2 for 4.
  EXPECT_GE(pages, (6 + GetParam() - 1) / GetParam());
}

INSTANTIATE_TEST_SUITE_P(PageSizes, PagedSearchTest, ::testing::Values(1, 2, 4));

}  // namespace
}  // namespace directory
