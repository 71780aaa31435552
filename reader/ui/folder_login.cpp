/*
 * Runs one GroupWise login for the folder progress dialog. Run takes the session's GroupWise lock
 * without waiting and points the session's status output at the observer. It then has Login pick
 * the session routine for the request's mode and collects the unread folders and post office
 * damage that the walk noted. Only after the lock is released and the password wiped does it hand
 * any failure and notes to the observer. The destructor wipes the password too, so it is cleared
 * even when Run is never called.
 */
#include "reader/ui/folder_login.h"

#include <QStringList>

#include "model/helpers/leading_int.h"
#include "platform/ui/dialog_service.h"
#include "reader/session/gw_session.h"

namespace reader {
namespace {

// More would not fit a message box; the count of the rest stands for them.
constexpr qsizetype kListedNotes = 20;

// Lists at most kListedNotes notes, one per line, after the heading text; with 25 notes, 20 are
// listed and the text ends with "and 5 more.".
QString NotesText(QString text, const QStringList& notes) {
  for (qsizetype i = 0; i < notes.size() && i < kListedNotes; ++i) text += u'\n' + notes[i];
  if (notes.size() > kListedNotes) text += QStringLiteral("\nand %1 more.").arg(notes.size() - kListedNotes);
  return text;
}

}  // namespace

FolderLogin::FolderLogin(LoginRequest request) : request_(std::move(request)) {}

FolderLogin::~FolderLogin() { ui::WipeSecret(request_.password); }

bool FolderLogin::Login(CQvGWSession& session, QString& errorText) {
  const LoginRequest& r = request_;
  switch (r.mode) {
    case kModeDefault: return session.DefaultLogin(errorText, r.sendTree);
    case kModeOnline: {
      // The port is kept as typed in the request and becomes a number only here.
      const int port = LeadingInt(r.port);
      // Only the value 1 selects the proxy login; any other value, non-zero or not, takes the main
      // login.
      return r.includeProxy == 1
                 ? session.ProxyLogin(r.userId, r.serverAddress, port, r.password, errorText, r.sendTree)
                 : session.MainLogin(r.userId, r.serverAddress, port, r.password, errorText, r.sendTree);
    }
    case kModeCachingMailbox:
      return session.OfflineLogin(r.userId, r.password, r.cachingMailboxPath, errorText, r.sendTree);
    case kModeRemoteMailbox: return session.RemoteLogin(r.password, r.remoteMailboxPath, errorText, r.sendTree);
  }
  return false;  // Online Multiple has no login of its own
}

bool FolderLogin::Run(CQvGWSession& session, FolderLoginObserver& observer) {
  QString errorText;
  bool loggedIn = false;
  QStringList unreadFolders;
  QStringList damage;
  {
    // A session busy with another request is not logged into again underneath it.
    auto lock = session.TryLockGroupWise();
    if (lock.owns_lock()) {
      session.setStatusLabel(&observer);
      loggedIn = Login(session, errorText);
      // The observer is detached while the lock is still held, so the session keeps no pointer to
      // it once Run returns.
      session.setStatusLabel(nullptr);
      // The lists are taken only when the lock was owned; a busy session leaves them empty and
      // errorText unset.
      unreadFolders = session.TakeUnreadFolders();
      damage = session.TakePostOfficeDamage();
    }
  }
  // Wiped before any report, because Report waits for the user and the login no longer needs the
  // password.
  ui::WipeSecret(request_.password);
  if (!loggedIn) observer.Report(errorText);
  if (!unreadFolders.isEmpty())
    observer.Report(NotesText(QStringLiteral("Some GroupWise folders could not be read. They are missing from the "
                                             "folder list, with the folders below them:"),
                              unreadFolders));
  if (!damage.isEmpty())
    observer.Report(NotesText(QStringLiteral("The GroupWise post office is damaged. What could be read of it is in "
                                             "the folder list:"),
                              damage));
  return loggedIn;
}

}  // namespace reader
