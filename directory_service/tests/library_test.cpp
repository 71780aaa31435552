// The library as Tidemark sees it: loaded by file name, its exports looked up by name, listing
// the fixture organisation's servers and mailboxes as the user who logs on, and every failure a
// non-zero result with a text for the user.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <optional>

#include "targets/adsi_exports.h"
#include "tools/organisation/testing/fixture_organisation.h"
#include "tools/organisation/testing/qt_printing.h"

namespace {

using organisation::testing::FixtureOrganisation;

// The domain every logon uses unless a case names another; the fixture users' addresses share it
// as their suffix.
constexpr char kDomain[] = "fixture.kelvara.test";

// Loads the library once per suite and looks each export up by name on every call; after each test
// TearDown frees the server list and closes the connection, so no test inherits the previous
// test's logon.
class Library : public ::testing::Test {
 protected:
  // The shared fixture organisation is set up before the library is opened. RTLD_NOW resolves
  // every symbol at load, so a missing dependency fails here with dlerror's text rather than at
  // the first call.
  static void SetUpTestSuite() {
    FixtureOrganisation::Shared();
    module_ = dlopen(ADSI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
  }
  static void TearDownTestSuite() { dlclose(module_); }
  // Release runs first, while the library is still open, and must cope with a list that a test has
  // already released, because directory_ is then null.
  void TearDown() override {
    Release(&directory_);
    Close();
  }

  // EXPECT_NE rather than ASSERT_NE because gtest's ASSERT macros only compile in functions
  // returning void; the failure names the export that was not found.
  template <typename Function>
  static Function Export(const char* name) {
    auto function = reinterpret_cast<Function>(dlsym(module_, name));
    EXPECT_NE(function, nullptr) << name;
    return function;
  }
  // Returns 0 on success with *directory set to the server list; any other result means failure,
  // with *error holding the text for the user.
  static int GetExchangeName(const QString& domain, const QString& user, const QString& password,
                             ExchangeList** directory, QString* error) {
    return Export<adsi::GetExchangeNameFn>(adsi::kGetExchangeName)(domain, user, password, directory, error);
  }
  static int Fill(ST_EXCHANGE* server, QString* error) {
    return Export<adsi::FillExchangeMailboxsNameFn>(adsi::kFillExchangeMailboxsName)(server, error);
  }
  static void Release(ExchangeList** directory) { Export<adsi::ReleasePointerFn>(adsi::kReleasePointer)(directory); }
  static void Close() { Export<adsi::CloseConnectionFn>(adsi::kCloseConnection)(); }

  // Logs on as alice; fails the test when that does not work.
  void ListServers() {
    QString error;
    // The fixture's credentials for alice; the error text is printed so a failed logon explains
    // itself.
    ASSERT_EQ(GetExchangeName(kDomain, "alice@fixture.kelvara.test", "alice-secret", &directory_, &error), 0) << error.toStdString();
    ASSERT_NE(directory_, nullptr);
  }

  // Shared by the whole suite: set in SetUpTestSuite and closed in TearDownTestSuite.
  static void* module_;
  // The server list the library hands out; this fixture gives it back only through the Release
  // export.
  ExchangeList* directory_ = nullptr;
};
void* Library::module_ = nullptr;

// Keeps the library's order, so callers can check that the servers come in a fixed order.
QStringList Names(const ExchangeList& servers) {
  QStringList names;
  for (const auto& server : servers) names.append(server->name);
  return names;
}

// Sorted, so the comparison does not depend on the order in which the directory returns mailboxes.
QStringList DisplayNames(const MailboxList& mailboxes) {
  QStringList names;
  for (const auto& mailbox : mailboxes) names.append(mailbox->field[ST_MAILBOX_DETAIL::kDisplayName]);
  names.sort();
  return names;
}

struct LogonCase {
  const char* name;
  const char* domain;
  const char* user;
  const char* password;
  const char* failure;  // part of the text; none: the servers are listed
};
// Lets gtest show the case name in failure output instead of the struct's raw bytes.
void PrintTo(const LogonCase& c, std::ostream* os) { *os << c.name; }

class LogonTest : public Library, public ::testing::WithParamInterface<LogonCase> {};

// For a successful logon, error is preset to "before" so the test can see that success leaves the
// text untouched.
TEST_P(LogonTest, TheDirectoryDecidesWhoMayList) {
  const LogonCase& c = GetParam();
  if (c.failure) {
    // A failed logon must end the earlier user's connection too.
    ListServers();
    // Only the list is freed here; the connection stays open for the failing logon below to end.
    Release(&directory_);
  }
  QString error = "before";
  int result = GetExchangeName(c.domain, c.user, c.password, &directory_, &error);
  if (!c.failure) {
    ASSERT_EQ(result, 0) << error.toStdString();
    ASSERT_NE(directory_, nullptr);
    EXPECT_EQ(Names(*directory_), QStringList({"EXCH01", "EXCH02"}));
    EXPECT_EQ(error, "before");
    return;
  }
  EXPECT_NE(result, 0);
  EXPECT_TRUE(error.contains(QString::fromUtf8(c.failure))) << error.toStdString();
  // A failed logon must leave the list pointer null, so the caller has nothing to release.
  EXPECT_EQ(directory_, nullptr);
  QString fillError;
  ST_EXCHANGE server;
  server.SetName("EXCH01");
  // A fresh record named like a real server ensures that Fill fails because no connection remains,
  // not because of stale state in the list.
  EXPECT_NE(Fill(&server, &fillError), 0) << "a failed logon left the earlier connection open";
}

constexpr char kRefused[] = "refused the user name or password";
constexpr char kNoUser[] = "There is no user";

// The generator names each test after its case, so case names must be valid gtest names: letters,
// digits and underscores only. The loosely typed domain, with spaces, mixed case and a trailing
// dot, must still log on.
INSTANTIATE_TEST_SUITE_P(
    Logons, LogonTest,
    ::testing::Values(LogonCase{"UserPrincipalName", kDomain, "alice@fixture.kelvara.test", "alice-secret", nullptr},
                      LogonCase{"MailAddressAndDomainTypedLoosely", " FIXTURE.Kelvara.Test. ", "BOB@fixture.kelvara.test",
                                "bob-secret", nullptr},
                      LogonCase{"WrongPassword", kDomain, "alice@fixture.kelvara.test", "bob-secret", kRefused},
                      LogonCase{"NoPassword", kDomain, "alice@fixture.kelvara.test", "", "Type the user name and the password"},
                      LogonCase{"UnknownUser", kDomain, "nobody@fixture.kelvara.test", "x", kNoUser},
                      LogonCase{"StarAsUser", kDomain, "*", "alice-secret", kNoUser},
                      LogonCase{"FilterInjection", kDomain, "alice)(uid=*", "alice-secret", kNoUser},
                      LogonCase{"WildcardAfterName", kDomain, "alice*", "alice-secret", kNoUser},
                      // "star*" is one account: as a pattern it would also match "starling".
                      LogonCase{"StarInAccountNameIsOneUser", kDomain, "star*", "guess", kRefused},
                      LogonCase{"NotADomainName", "fixture kelvara test", "alice@fixture.kelvara.test", "alice-secret",
                                "is not a domain name"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Library, ListsEachServersMailboxesWithNameLegacyDnAndMail) {
  ListServers();
  QString error;
  // Each server in the list is filled in turn; a failure stops the test and prints the library's
  // text.
  for (const auto& server : *directory_) ASSERT_EQ(Fill(server.get(), &error), 0) << error.toStdString();
  ASSERT_TRUE((*directory_)[0]->mailboxes && (*directory_)[1]->mailboxes);
  // The non-ASCII name checks that UTF-8 text survives the trip from the directory.
  EXPECT_EQ(DisplayNames(*(*directory_)[0]->mailboxes), QStringList({"Alice Archer", "Bob Baker", "Zoë Ølund"}));
  // Both star names land on EXCH02, so the later filter-syntax test can tell a literal match from
  // a pattern match.
  EXPECT_EQ(DisplayNames(*(*directory_)[1]->mailboxes), QStringList({"Carol Chen", "Star (*) Gazer", "Starling Bird"}));

  const MailboxList& first = *(*directory_)[0]->mailboxes;
  auto alice = std::find_if(first.begin(), first.end(), [](const auto& m) { return m->field[0] == "Alice Archer"; });
  ASSERT_NE(alice, first.end());
  // The test expects eight fields: the display name first, the legacy DN second, the mail address
  // fourth, and every other field empty.
  const std::array<QString, 8> expected = {"Alice Archer", "/o=Kelvara Fixture/ou=First Administrative Group/cn=Recipients/cn=alice",
                                           "", "alice@fixture.kelvara.test", "", "", "", ""};
  EXPECT_EQ((*alice)->field, expected);

  // Release must null the caller's pointer; after that, releasing the null pointer again, or
  // passing no pointer at all, must do nothing harmful.
  Release(&directory_);
  EXPECT_EQ(directory_, nullptr);
  Release(&directory_);
  Release(nullptr);
}

TEST_F(Library, ServerNamesWithFilterSyntaxMatchNoMailbox) {
  ListServers();
  // Each name is wildcard or filter syntax, plus the empty name. Each must succeed with an empty,
  // non-null mailbox list, showing that the server name is matched literally.
  for (const char* name : {"*", "EXCH0*", "*01", "EXCH01)(uid=*", "EXCH01\\", ""}) {
    ST_EXCHANGE server;
    server.SetName(QString::fromUtf8(name));
    QString error;
    EXPECT_EQ(Fill(&server, &error), 0) << name << ": " << error.toStdString();
    ASSERT_NE(server.mailboxes, nullptr) << name;
    EXPECT_TRUE(server.mailboxes->empty()) << name << " matched " << DisplayNames(*server.mailboxes).join(", ").toStdString();
  }
}

TEST_F(Library, MailboxesNeedAnOpenConnectionAndARecord) {
  QString error;
  // With no connection and no record, Fill must still fail with a text.
  EXPECT_NE(Fill(nullptr, &error), 0);
  EXPECT_FALSE(error.isEmpty());
  ListServers();
  // Closing after the logon keeps the server list but ends the connection.
  Close();
  ST_EXCHANGE& server = *(*directory_)[0];
  error.clear();
  EXPECT_NE(Fill(&server, &error), 0);
  EXPECT_TRUE(error.contains("list the Exchange servers first")) << error.toStdString();
  EXPECT_EQ(server.mailboxes, nullptr);
  // A second Close with no connection must be harmless; TearDown closes yet again.
  Close();
}

// Names, for as long as it lives, the fixture organisation with a directory that is not running.
class StoppedDirectory {
 public:
  // Saves the variable's current value, then writes a copy of the shared organisation's file whose
  // directory URI names a socket path in an empty temporary directory, where nothing listens. The
  // path is percent-encoded because an ldapi URI carries it in its host part.
  StoppedDirectory() : before_(qgetenv("KELVARA_EXCHANGE_CONFIG")) {
    exchange::OrganisationFile file = FixtureOrganisation::Shared().File();
    file.directoryUri = "ldapi://" + QString::fromLatin1(QUrl::toPercentEncoding(dir_.filePath("ldapi")));
    file.Save(dir_.filePath("organisation.conf"));
    qputenv("KELVARA_EXCHANGE_CONFIG", dir_.filePath("organisation.conf").toLocal8Bit());
  }
  // Restores the saved value.
  ~StoppedDirectory() { qputenv("KELVARA_EXCHANGE_CONFIG", before_); }
  // A copy would restore the variable a second time.
  StoppedDirectory(const StoppedDirectory&) = delete;
  StoppedDirectory& operator=(const StoppedDirectory&) = delete;

 private:
  QByteArray before_;
  QTemporaryDir dir_;
};

TEST_F(Library, StoppedDirectorySaysItCannotBeReached) {
  QString error;
  // The lambda ends StoppedDirectory's life, restoring the variable before the assertions and
  // before TearDown runs.
  int result = [&] {
    StoppedDirectory stopped;
    return GetExchangeName(kDomain, "alice@fixture.kelvara.test", "alice-secret", &directory_, &error);
  }();
  EXPECT_NE(result, 0);
  EXPECT_TRUE(error.contains("cannot be reached")) << error.toStdString();
  EXPECT_EQ(directory_, nullptr);
}

TEST_F(Library, DirectoryStoppedAfterTheLogonSaysItCannotBeReached) {
  // The test relies on the logon reaching this private organisation, so destroying it after
  // ListServers takes the directory away under the open connection.
  auto own = std::make_unique<FixtureOrganisation>();
  ListServers();
  own.reset();
  ST_EXCHANGE& server = *(*directory_)[0];
  QString error;
  EXPECT_NE(Fill(&server, &error), 0);
  EXPECT_TRUE(error.contains("cannot be reached")) << error.toStdString();
}

// Every message logged through Qt while it lives, from this process and the library alike.
class LoggedMessages {
 public:
  // Keeps the handler it replaces and puts it back when destroyed.
  LoggedMessages() { previous_ = qInstallMessageHandler(&Keep); }
  ~LoggedMessages() { qInstallMessageHandler(previous_); }
  // A function-local static, because Keep is a plain function with no object to hold state. The
  // list outlives each LoggedMessages object, so users clear it.
  static QStringList& messages() {
    static QStringList kept;
    return kept;
  }

 private:
  // The previous handler is not called, so messages logged while this object lives are kept here
  // and not passed on.
  static void Keep(QtMsgType, const QMessageLogContext&, const QString& message) { messages().append(message); }
  QtMessageHandler previous_ = nullptr;
};

struct SecretCase {
  const char* name;
  const char* user;
  const char* password;
  bool stopped;  // the directory is not running
};
void PrintTo(const SecretCase& c, std::ostream* os) { *os << c.name; }

class SecretTest : public Library, public ::testing::WithParamInterface<SecretCase> {};

TEST_P(SecretTest, ThePasswordIsInNoTextAndNoLog) {
  const SecretCase& c = GetParam();
  // Declared before logged, so it is destroyed after the message handler is restored.
  std::optional<StoppedDirectory> stopped;
  if (c.stopped) stopped.emplace();
  LoggedMessages logged;
  // Clears messages that earlier tests left in the shared list.
  LoggedMessages::messages().clear();
  QString error;
  // The result is ignored: texts and logs must hold no password whether the logon succeeds or
  // fails.
  GetExchangeName(kDomain, c.user, c.password, &directory_, &error);
  if (directory_)
    for (const auto& server : *directory_) Fill(server.get(), &error);
  // Close runs while the handler is installed, so anything it logs is checked too.
  Close();

  EXPECT_FALSE(error.contains(c.password)) << error.toStdString();
  for (const QString& message : LoggedMessages::messages())
    EXPECT_FALSE(message.contains(c.password)) << message.toStdString();
}

// The right password is among the cases, so the success path's logs are checked as well as the
// failures.
INSTANTIATE_TEST_SUITE_P(
    Logons, SecretTest,
    ::testing::Values(SecretCase{"Right", "alice@fixture.kelvara.test", "alice-secret", false},
                      SecretCase{"Wrong", "alice@fixture.kelvara.test", "Wr0ng-Pa55word", false},
                      SecretCase{"UnknownUser", "nobody@fixture.kelvara.test", "N0body-Pa55word", false},
                      SecretCase{"StoppedDirectory", "alice@fixture.kelvara.test", "alice-secret", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
