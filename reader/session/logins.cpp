// The five GroupWise logins and the proxy walk that follows the online login with proxies.
#include "platform/com/error_text.h"
#include "reader/protocol/folder_kind.h"
#include "reader/session/gw_calls.h"
#include "reader/session/gw_session.h"

namespace reader {
namespace {

// The program ID from which CreateDispatch creates the GroupWise session object for every login.
constexpr char kProgId[] = "NovellGroupwareSession";
// The account ID of the account a login opens. MultiLogin counts up from it before each proxy
// entry, so the first entry is filled under 1796 and the second under 1797.
constexpr int kFirstAccountId = 1795;

// The text of last resort: RunLogin gives it whenever a login failed and nothing else wrote an
// error text.
const QString kAlreadyLoggedInText =
    QStringLiteral("GroupWise account is already logged in into your system somewhere else. Please close that first.");
const QString kNoAccountText = QStringLiteral("GroupWise opened no account for this login.");

// Log lines of one login routine; null where the routine writes none.
struct LoginLines {
  const char* start;
  // createBefore and loginBefore are null for the default, online and proxy logins, so those write
  // no line before CreateDispatch or before the login call.
  const char* createBefore;
  const char* createAfter;
  const char* createFailed;
  const char* loginBefore;
  const char* loginAfter;
  const char* switchBefore;
  const char* switchAfter;
  const char* end;
};

// SingleAccount fills the opened account's own folders. Proxies hands the account to MultiLogin,
// which fills one set of folders per proxy entry instead.
enum class Walk { SingleAccount, Proxies };

// Everything that tells one login routine from another. RunLogin runs all five through the same
// steps.
struct LoginCall {
  int mode;
  com::DispId member;
  std::vector<com::Variant> arguments;
  Walk walk;
  LoginLines lines;
};

void Log(CQvGWSession& session, const char* line) {
  if (line) session.WriteLog(QString::fromLatin1(line));
}

// The login member's five arguments, in order: user ID, switch text, password, then two integer
// zeros.
std::vector<com::Variant> Arguments(const QString& first, const QString& switchText, const QString& password) {
  return {com::Variant::BStr(first), com::Variant::BStr(switchText), com::Variant::BStr(password),
          com::Variant::I4(0), com::Variant::I4(0)};
}

QString OnlineSwitch(const QString& address, int port) {
  return QStringLiteral("/ipa-") + address + QStringLiteral("/ipp-") + QString::number(port);
}

bool RunLogin(CQvGWSession& session, const LoginCall& call, QString& errorText, int sendTree) {
  const LoginLines& lines = call.lines;
  Log(session, lines.start);
  // The mode is stored before anything can fail, so it stays set even when the login fails.
  session.loginMode = call.mode;

  Log(session, lines.createBefore);
  com::OleException reason;
  bool created = false;
  try {
    // Any throw counts as not created. An OleException is kept as the reason for the error text;
    // other throws leave the reason as it was constructed.
    created = session.groupWiseSession.CreateDispatch(QString::fromLatin1(kProgId), &reason);
  } catch (const com::OleException& e) {
    reason = e;
  } catch (...) {
  }
  Log(session, lines.createAfter);
  if (!created) {
    errorText = GetGroupWiseCreateErrorText(reason);
    Log(session, lines.createFailed);
    return false;
  }

  Log(session, lines.loginBefore);
  // The account is whatever dispatch the login member returns. Guarded's answer decides result,
  // and it is given errorText to fill.
  bool result = gw::Guarded([&] {
    session.account.AttachDispatch(
        session.groupWiseSession.Method(call.member, com::VarType::Dispatch, call.arguments).ToDispatch());
  }, &errorText);
  Log(session, lines.loginAfter);
  // A login that answers without an account has opened nothing the user could work with.
  if (result && session.account.IsEmpty()) {
    result = false;
    errorText = kNoAccountText;
  }

  // Runs whenever an account exists. A failure here leaves result unchanged; only an
  // OleException's message is kept, in errorText.
  if (!session.account.IsEmpty()) {
    Log(session, lines.switchBefore);
    try {
      session.groupWiseSession.SetProperty(member::session::kMultiLoginAddressBooks, com::Variant::Bool(true));
    } catch (const com::DispatchException& e) {
      com::GetDispatchExceptionText(&e);
    } catch (const com::OleException& e) {
      errorText = com::GetExceptionMessage(&e);
    } catch (...) {
    }
    Log(session, lines.switchAfter);
  }

  if (call.walk == Walk::SingleAccount) {
    if (!session.account.IsEmpty()) {
      // Folder numbering and the account ID restart for every login, so the folders of a second
      // login get the same IDs again.
      session.folderIdCounter = folder_numbering::kRootFolderId;
      session.accountId = kFirstAccountId;
      session.FillAllAccountFolder(session.account, sendTree, errorText);
    }
    Log(session, lines.end);
  } else if (!session.account.IsEmpty()) {
    session.MultiLogin(session.account, sendTree, errorText);
    Log(session, lines.end);
  }

  // Example: if the login call failed without producing any text, the user sees the
  // already-logged-in text.
  if (!result && errorText.isEmpty()) errorText = kAlreadyLoggedInText;
  return result;
}

}  // namespace

bool CQvGWSession::DefaultLogin(QString& errorText, int sendTree) {
  return RunLogin(*this,
                  {login_mode::kDefault, member::session::kLogin, Arguments({}, {}, {}), Walk::SingleAccount,
                   {"Start Default Login", nullptr, "Start Default Login CreateDispatch", "Start Default Login-1",
                    nullptr, "Start Default Login Login", "Start Default Login set Multi Login Address Book Support",
                    "End Default Login set Multi Login Address Book Support", "End Default Login"}},
                  errorText, sendTree);
}

bool CQvGWSession::MainLogin(const QString& userId, const QString& address, int port, const QString& password,
                             QString& errorText, int sendTree) {
  return RunLogin(*this,
                  {login_mode::kOnline, member::session::kOnlineLogin, Arguments(userId, OnlineSwitch(address, port), password),
                   Walk::SingleAccount,
                   {"Start Main Login", nullptr, "Start Main Login CreateDispatch", "Start Main Login-1", nullptr,
                    "Start Main Login Login", "Start Main Login Set Multi Log In AddressBook Support",
                    "End Main Login Set Multi Log In AddressBook Support", "End Main Login"}},
                  errorText, sendTree);
}

bool CQvGWSession::ProxyLogin(const QString& userId, const QString& address, int port, const QString& password,
                              QString& errorText, int sendTree) {
  return RunLogin(*this,
                  {login_mode::kProxies, member::session::kOnlineLogin, Arguments(userId, OnlineSwitch(address, port), password), Walk::Proxies,
                   {"Start Prox Login", nullptr, "Start Prox Login CreateDispatch", "Start Prox Login-1", nullptr,
                    "Start Prox Login Login", nullptr, nullptr, "End Prox Login"}},
                  errorText, sendTree);
}

bool CQvGWSession::OfflineLogin(const QString& userId, const QString& password, const QString& cachingPath,
                                QString& errorText, int sendTree) {
  return RunLogin(*this,
                  {login_mode::kCachingMailbox, member::session::kLogin, Arguments(userId, QStringLiteral("/pc-\"") + cachingPath + u'"', password),
                   Walk::SingleAccount,
                   {"Start Offline Login", "Start Offline Login CreateDispatch", "End Offline Login CreateDispatch",
                    "Start Offline Login-1", "Start Offline Login Login", "End Offline Login Login", nullptr, nullptr,
                    "End Offline Login"}},
                  errorText, sendTree);
}

bool CQvGWSession::RemoteLogin(const QString& password, const QString& remotePath, QString& errorText,
                               int sendTree) {
  return RunLogin(*this,
                  {login_mode::kRemoteMailbox, member::session::kLogin, Arguments({}, QStringLiteral("/pr-\"") + remotePath + u'"', password),
                   Walk::SingleAccount,
                   {"Start Remote Login", "Start Remote Login CreateDispatch", "End Remote Login CreateDispatch",
                    "Start Remote Login-1", "Start Remote Login Login", "End Remote Login Login",
                    "Start Remote Login-1", "End Remote Login-1", "End Remote Login"}},
                  errorText, sendTree);
}

// Result is true once at least one proxy entry was visited, whether or not its account opened. An
// empty account, or no entries read, gives false.
bool CQvGWSession::MultiLogin(com::DispatchDriver& account, int sendTree, QString& errorText) {
  WriteLog("Start Multi Login");
  if (account.IsEmpty()) return false;
  WriteLog("Start Multi Login Get System AddressBook");
  const std::vector<ProxyEntry> entries = ReadProxyEntries(*this, account, errorText);
  WriteLog("Start Multi Login Get AddressBook Entries");

  // Numbering restarts here as well, so the proxy walk starts at the root folder ID and at the
  // first account ID.
  folderIdCounter = folder_numbering::kRootFolderId;
  accountId = kFirstAccountId;
  bool result = false;
  for (const ProxyEntry& entry : entries) {
    // A stop is honoured only between entries. Entries already visited keep result true.
    if (StopRequested()) break;
    PingGui();
    result = true;
    com::DispatchDriver proxy = OpenProxyAccount(account, entry, errorText);
    // Counted even when the proxy account failed to open, so each entry keeps the account ID of
    // its position: the third entry always gets 1798.
    ++accountId;
    if (!proxy.IsEmpty()) {
      FillAllAccountFolder(proxy, sendTree, errorText, &entry);
      // Each proxy account is released once its folders are filled. The main account stays with
      // the session.
      com::SafeReleaseDispatch(proxy);
    }
  }
  WriteLog("End Multi Login");
  return result;
}

}  // namespace reader
