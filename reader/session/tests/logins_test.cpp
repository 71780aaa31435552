// The five logins: their exact argument lists, their error texts and the proxy walk's numbering.
#include <optional>

#include "platform/com/prog_id_registry.h"
#include "platform/groupwise/testing.h"
#include "platform/members/groupwise.h"
#include "reader/session/tests/routines_fixture.h"

namespace reader::testing {
namespace {

namespace gwt = groupwise::testing;
namespace member = groupwise::member;
using com::VarType;

// The text expected when a login raises with no message of its own.
const QString kAlreadyLoggedIn =
    QStringLiteral("GroupWise account is already logged in into your system somewhere else. Please close that first.");

enum class Mode { Default, Main, Offline, Remote, Proxy };

class LoginsTest : public RoutinesTest {
 protected:
  // Runs the given login for "ann" and returns its result. Offline and remote logins point at
  // folders taken from the built post office.
  bool Login(Mode mode, QString& error, int sendTree = 10, const QString& password = QString::fromLatin1(kPassword)) {
    const PostOffice& po = Build();
    const QString address = QString::fromLatin1(kAddress);
    switch (mode) {
      case Mode::Default: return session.DefaultLogin(error, sendTree);
      case Mode::Main: return session.MainLogin("ann", address, kPort, password, error, sendTree);
      case Mode::Offline: return session.OfflineLogin("ann", password, po.cachingFolder, error, sendTree);
      case Mode::Remote: return session.RemoteLogin(password, po.remoteFolder, error, sendTree);
      case Mode::Proxy: return session.ProxyLogin("ann", address, kPort, password, error, sendTree);
    }
    return false;
  }

  // Keeps only calls made on the session object, in the order they happened.
  std::vector<gwt::CallRecord> SessionCalls() {
    std::vector<gwt::CallRecord> calls;
    for (const gwt::CallRecord& r : gwt::CallLog())
      if (r.kind == groupwise::ObjectKind::Session) calls.push_back(r);
    return calls;
  }
};

// Each mode has a fixed loginMode number and login member, and the password always appears as
// "********". Main and proxy pass "/ipa-<address>/ipp-<port>". Offline passes "/pc-" and the
// quoted caching folder, remote "/pr-" and the quoted remote folder. Default passes empty user and
// address. Every login then puts a Bool to the multi-login address books member, making exactly
// two session calls.
TEST_F(LoginsTest, EachModeCallsItsMemberWithTheExactArguments) {
  const PostOffice& po = Build();
  const std::vector<VarType> texts3ints2 = {VarType::BStr, VarType::BStr, VarType::BStr, VarType::I4, VarType::I4};
  struct Case {
    Mode mode;
    int loginMode;
    com::DispId member;
    QStringList values;
    const char* rootName;
  } cases[] = {
      {Mode::Default, 0, member::session::kLogin, {"", "", "********", "0", "0"}, "Ann Ames"},
      {Mode::Main, 1, member::session::kOnlineLogin, {"ann", "/ipa-po.routines/ipp-1677", "********", "0", "0"}, "Ann Ames"},
      {Mode::Offline, 2, member::session::kLogin, {"ann", "/pc-\"" + po.cachingFolder + "\"", "********", "0", "0"}, "Ann Offline"},
      {Mode::Remote, 3, member::session::kLogin, {"", "/pr-\"" + po.remoteFolder + "\"", "********", "0", "0"}, "Ben Remote"},
      {Mode::Proxy, 5, member::session::kOnlineLogin, {"ann", "/ipa-po.routines/ipp-1677", "********", "0", "0"}, "Ann Ames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loginMode);
    session.ReleaseAllPointers();
    sink.Clear();
    gwt::ClearCallLog();
    // The log is on only around the login, so earlier setup calls are not counted.
    gwt::SetCallLogEnabled(true);
    QString error;
    ASSERT_TRUE(Login(c.mode, error)) << error.toStdString();
    gwt::SetCallLogEnabled(false);
    // The proxy walk keeps the text of the last account that refused.
    if (c.mode != Mode::Proxy) {
      EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    EXPECT_EQ(session.loginMode, c.loginMode);

    std::vector<gwt::CallRecord> calls = SessionCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].member, c.member);
    EXPECT_EQ(calls[0].callKind, com::CallKind::Method);
    EXPECT_EQ(calls[0].argumentTypes, texts3ints2);
    EXPECT_EQ(calls[0].argumentValues, c.values);
    EXPECT_EQ(calls[1].member, member::session::kMultiLoginAddressBooks);
    EXPECT_EQ(calls[1].callKind, com::CallKind::PropertyPut);
    EXPECT_EQ(calls[1].argumentTypes, std::vector<VarType>{VarType::Bool});

    std::vector<ST_GW_FOLDER_MSG> folders = sink.Folders();
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(SlotText(folders[0].name), QString::fromUtf8(c.rootName));
    // The first record is the account root, under parent 10, and the first title sent is
    // "bridge-title".
    EXPECT_EQ(folders[0].parentId, 10);
    EXPECT_EQ(sink.titles.first(), QStringLiteral("bridge-title"));
  }
}

// A failed creation gives the cleaned creation text. A login that raises without text gives
// kAlreadyLoggedIn, whatever the error type. A raise with text passes that text on. A login that
// returns no account gives its own fixed text. A wrong password gives some non-empty text.
TEST_F(LoginsTest, FailuresReportTheirTexts) {
  struct Case {
    const char* what;
    Mode mode;
    std::optional<gwt::Fault> loginFault;
    std::optional<com::OleException> createFailure;
    QString password;
    QString text;  // empty: any non-empty text
  } cases[] = {
      {"no GroupWise", Mode::Main, std::nullopt,
       com::OleException(com::status::kClassNotRegistered, QStringLiteral("Class not registered...\r\n")),
       kPassword, QStringLiteral("Class not registered. Please Verify Groupwise installed or not")},
      {"empty creation text", Mode::Proxy, std::nullopt, com::OleException(com::status::kFail, QString()), kPassword,
       QStringLiteral(". Please Verify Groupwise installed or not")},
      {"wrong password", Mode::Main, std::nullopt, std::nullopt, "wrong", {}},
      {"raise without text, online", Mode::Main, gwt::Fault{gwt::FaultType::DispatchError, {}}, std::nullopt,
       kPassword, kAlreadyLoggedIn},
      {"raise without text, proxies", Mode::Proxy, gwt::Fault{gwt::FaultType::DispatchError, {}}, std::nullopt,
       kPassword, kAlreadyLoggedIn},
      {"raise without text, default", Mode::Default, gwt::Fault{gwt::FaultType::OtherError, {}}, std::nullopt,
       kPassword, kAlreadyLoggedIn},
      {"raise with text", Mode::Remote, gwt::Fault{gwt::FaultType::DispatchError, QStringLiteral("Remote down")},
       std::nullopt, kPassword, QStringLiteral("Remote down")},
      {"no account, online", Mode::Main, gwt::Fault{gwt::FaultType::NoObject, {}}, std::nullopt, kPassword,
       QStringLiteral("GroupWise opened no account for this login.")},
      {"no account, proxies", Mode::Proxy, gwt::Fault{gwt::FaultType::NoObject, {}}, std::nullopt, kPassword,
       QStringLiteral("GroupWise opened no account for this login.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session.ReleaseAllPointers();
    sink.Clear();
    gwt::ClearFaults();
    if (c.loginFault) {
      // Both login members are faulted, since the mode decides which of them is called.
      gwt::InjectFault(groupwise::ObjectKind::Session, member::session::kLogin, *c.loginFault);
      gwt::InjectFault(groupwise::ObjectKind::Session, member::session::kOnlineLogin, *c.loginFault);
    }
    // The creation failure is set only around this login and cleared right after, so it cannot
    // reach the next case.
    com::SetCreateFailure(QStringLiteral("NovellGroupwareSession"), c.createFailure);
    QString error;
    const bool ok = Login(c.mode, error, 10, c.password);
    com::SetCreateFailure(QStringLiteral("NovellGroupwareSession"), std::nullopt);
    EXPECT_FALSE(ok);
    if (c.text.isEmpty())
      EXPECT_FALSE(error.isEmpty());
    else
      EXPECT_EQ(error, c.text);
    // No error text may carry the password.
    EXPECT_FALSE(error.contains(QLatin1String(kPassword)));
    EXPECT_TRUE(sink.Folders().empty());
  }
}

// With sendTree 0 the account is still opened and the address books call still comes second.
TEST_F(LoginsTest, WithoutTheTreeNothingIsSentButTheLoginHolds) {
  for (Mode mode : {Mode::Main, Mode::Proxy}) {
    session.ReleaseAllPointers();
    sink.Clear();
    gwt::ClearCallLog();
    gwt::SetCallLogEnabled(true);
    QString error;
    EXPECT_TRUE(Login(mode, error, 0));
    gwt::SetCallLogEnabled(false);
    EXPECT_TRUE(sink.Folders().empty());
    EXPECT_FALSE(session.account.IsEmpty());
    std::vector<gwt::CallRecord> calls = SessionCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1].member, member::session::kMultiLoginAddressBooks);
  }
}

// The numbering follows the trace below.
TEST_F(LoginsTest, ProxyAccountsAreNumberedInAddressBookOrderWithGaps) {
  // The system address book: Ann (her own mailbox), Ben (granted), Cy (refuses), Dora (no
  // mailbox), Walker (refuses).
  QString error;
  ASSERT_TRUE(Login(Mode::Proxy, error));
  std::vector<ST_GW_FOLDER_MSG> folders = sink.Folders();
  QStringList roots;
  QList<int> accountIds;
  for (const ST_GW_FOLDER_MSG& f : folders) {
    if (!accountIds.contains(f.accountId)) accountIds << f.accountId;
    // Records under parent 10 are account roots, and a root's own id is its account id.
    if (f.parentId == 10) {
      roots << SlotText(f.name);
      EXPECT_EQ(f.ownId, f.accountId);
    }
  }
  EXPECT_EQ(roots, (QStringList{"Ann Ames", "Ben Bell"}));
  // Ann gets 1796 and Ben 1797. The session's account id ends at 1800, three past Ben's, matching
  // the three entries after him that send nothing.
  EXPECT_EQ(accountIds, (QList<int>{1796, 1797}));
  // Each account's folders are numbered from 12 again, its trash last.
  auto ben = std::find_if(folders.begin(), folders.end(), [](const auto& f) { return f.accountId == 1797; });
  ASSERT_EQ(folders.end() - ben, 3);
  EXPECT_EQ(SlotText(ben[1].name), QStringLiteral("Mailbox"));
  EXPECT_EQ(ben[1].ownId, 12);
  EXPECT_EQ(ben[2].kind, 9);
  EXPECT_EQ(ben[2].ownId, 13);
  EXPECT_EQ(session.accountId, 1800);
  // Keep-alives are sent during the proxy walk.
  EXPECT_GT(sink.Pings(), 0);
}

}  // namespace
}  // namespace reader::testing
