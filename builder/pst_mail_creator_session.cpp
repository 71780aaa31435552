/*
 * Keeps the dispatch session behind the builder: it logs on to a fresh scratch PST, hands out that
 * store's Inbox and its item collection, saves items to MIME files and closes everything down.
 * OpenSession has to succeed before EnsureInboxItems or GetDefaultFolder can return anything.
 * m_store and m_inboxItems are cached across calls and released by CloseSession, which the
 * destructor also runs. Failures are reported as text through errorText, with dispatch and OLE
 * exceptions turned into messages rather than passed on.
 */
#include "builder/pst_mail_creator.h"

#include <QFile>

#include "builder/mailwright_guard.h"
#include "common/shown_value.h"
#include "platform/com/error_text.h"
#include "platform/members/outlook.h"

using com::CallKind;
using com::DispatchDriver;
using com::DispatchException;
using com::OleException;
using com::Variant;
using com::VarType;

namespace {

namespace member = outlook::member;
namespace pst_format = outlook::pst_format;
namespace file_format = outlook::file_format;
// The folder that both EnsureInboxItems and GetDefaultFolder ask the store for.
constexpr int32_t kInbox = outlook::default_folder::kInbox;

}  // namespace

// Releasing here logs the session off and drops the cached store and item references.
CPstMailCreator::~CPstMailCreator() {
  CloseSession();
}

bool CPstMailCreator::OpenSession(QString& errorText) {
  // A session that already exists is reused as it is, even if m_pstPath has changed since it was
  // opened.
  if (!m_session.IsEmpty()) return true;
  if (m_pstPath.isEmpty()) {
    errorText = QStringLiteral("No scratch PST path was given.");
    return false;
  }
  OleException createFailure;
  if (!m_session.CreateDispatch(QString::fromUtf8(outlook::kProgId), &createFailure)) {
    errorText = GetOutlookCreateErrorText(createFailure);
    return false;
  }
  // If reading the version fails, m_versionText keeps its old value; when that is empty,
  // GetMajorVersion returns 0 and the ANSI format is chosen.
  Guarded([&] { m_versionText = m_session.GetProperty(member::session::kVersion, VarType::BStr).ToString(); });
  // A version text of "16.0.0" parses to 16 and picks the Unicode format; "10.5" picks ANSI.
  const bool unicode = GetMajorVersion() > 10;
  // The old file is deleted before logon so the store is created at that path anew; the result of
  // the remove is not checked.
  if (QFile::exists(m_pstPath)) QFile::remove(m_pstPath);
  Guarded([&] { m_session.SetProperty(member::session::kBeforeLogonOption, Variant::Bool(true)); });

  bool loggedOn = false;
  try {
    // The arguments are the path, the format, the display name "Temp PST", an empty string and 0.
    const Variant store = m_session.Method(
        member::session::kLogonPstStore, VarType::Dispatch,
        {Variant::BStr(m_pstPath), Variant::I4(unicode ? pst_format::kNewUnicode : pst_format::kNewAnsi),
         Variant::BStr(QStringLiteral("Temp PST")), Variant::BStr(QString()), Variant::I4(0)});
    m_store.AttachDispatch(store.ToDispatch());
    // Logon counts as successful only when it returned a store object.
    loggedOn = !m_store.IsEmpty();
    if (!loggedOn) errorText = QStringLiteral("The scratch PST could not be opened.");
  } catch (const DispatchException& e) {
    errorText = com::GetDispatchExceptionText(&e);
  } catch (const OleException& e) {
    errorText = com::GetExceptionMessage(&e);
  }
  // Runs whether or not logon succeeded, before a failed session is closed.
  ApplySessionOptions();
  // A session without its store could never build; the next open tries again from scratch.
  if (!loggedOn) {
    // Exceptions with empty text still leave the caller a message.
    if (errorText.isEmpty()) errorText = QStringLiteral("The scratch PST could not be opened.");
    CloseSession();
  }
  return loggedOn;
}

// Each option is set in its own Guarded call; the parent window is set to 0.
void CPstMailCreator::ApplySessionOptions() {
  if (m_session.IsEmpty()) return;
  Guarded([&] { m_session.SetProperty(member::session::kAfterLogonOptionA, Variant::Bool(true)); });
  Guarded([&] { m_session.SetProperty(member::session::kAfterLogonOptionB, Variant::Bool(true)); });
  Guarded([&] { m_session.SetProperty(member::session::kParentWindow, Variant::I4(0)); });
}

// Reads the ASCII digits at the start of the text before its first dot. "16.0" gives 16 and
// "16a.0" gives 16, while ".5", a text with no dot, "v16.0" and a number too large for int all
// give 0.
int CPstMailCreator::GetMajorVersion() const {
  const qsizetype dot = m_versionText.indexOf(QLatin1Char('.'));
  if (dot <= 0) return 0;
  const QString head = m_versionText.left(dot);
  qsizetype digits = 0;
  while (digits < head.size() && head[digits].isDigit() && head[digits].unicode() < 128) ++digits;
  if (digits == 0) return 0;
  bool ok = false;
  const int value = head.left(digits).toInt(&ok);
  return ok ? value : 0;
}

// Child objects are released before the session. The session is logged off only if it reports
// being logged on, and the method can run again after the session is empty.
void CPstMailCreator::CloseSession() {
  com::SafeReleaseDispatch(m_inboxItems);
  com::SafeReleaseDispatch(m_store);
  if (m_session.IsEmpty()) return;
  Guarded([&] {
    if (m_session.GetProperty(member::session::kLoggedOn, VarType::Bool).ToBool())
      m_session.Method(member::session::kLogoff, VarType::Empty);
  });
  com::SafeReleaseDispatch(m_session);
}

// Used when logon returned no store: the session's default store is taken instead. Callers check
// the session first.
void CPstMailCreator::EnsureStore() {
  if (!m_store.IsEmpty()) return;
  Guarded([&] {
    DispatchDriver stores(m_session.GetProperty(member::session::kStores, VarType::Dispatch).ToDispatch());
    m_store.AttachDispatch(stores.GetProperty(member::stores::kDefaultStore, VarType::Dispatch).ToDispatch());
  });
}

// With refresh, the cached collection is dropped and fetched again; without it, a cached
// collection is returned as it is. The result tells whether a collection is now held.
bool CPstMailCreator::EnsureInboxItems(bool refresh) {
  if (m_session.IsEmpty()) return false;
  if (refresh) com::SafeReleaseDispatch(m_inboxItems);
  else if (!m_inboxItems.IsEmpty()) return true;
  EnsureStore();
  if (m_store.IsEmpty()) return false;
  Guarded([&] {
    DispatchDriver inbox(
        m_store.Method(member::store::kDefaultFolder, VarType::Dispatch, {Variant::I4(kInbox)}).ToDispatch());
    if (!inbox.IsEmpty())
      m_inboxItems.AttachDispatch(inbox.GetProperty(member::folder::kItems, VarType::Dispatch).ToDispatch());
  });
  return !m_inboxItems.IsEmpty();
}

// The folder is released on entry. errorText is only ever set, never cleared, so text left over
// from the caller also suppresses the fallback message.
bool CPstMailCreator::GetDefaultFolder(DispatchDriver& folder, QString& errorText) {
  if (m_session.IsEmpty()) {
    errorText = QStringLiteral("No scratch PST session is open.");
    return false;
  }
  com::SafeReleaseDispatch(folder);
  EnsureStore();
  if (!m_store.IsEmpty()) {
    try {
      folder.AttachDispatch(
          m_store.Method(member::store::kDefaultFolder, VarType::Dispatch, {Variant::I4(kInbox)}).ToDispatch());
    } catch (const DispatchException& e) {
      errorText = com::GetDispatchExceptionText(&e);
    } catch (const OleException& e) {
      errorText = com::GetExceptionMessage(&e);
    }
  }
  if (folder.IsEmpty() && errorText.isEmpty()) errorText = QStringLiteral("The scratch PST has no Inbox.");
  return !folder.IsEmpty();
}

// Saves in the RFC 822 format to path plus ".eml", then copies that file to path and leaves the
// .eml in place. For "out/a.mht", this writes "out/a.mht.eml" and then "out/a.mht".
bool CPstMailCreator::SaveMailAsMHT(DispatchDriver& item, const QString& path, QString& errorText) {
  if (item.IsEmpty() || path.isEmpty()) {
    errorText = QStringLiteral("No item or no path to save it to.");
    return false;
  }
  const QString mimePath = path + QStringLiteral(".eml");
  try {
    item.Method(member::item::kSaveAs, VarType::Empty, {Variant::BStr(mimePath), Variant::I4(file_format::kRfc822)});
  } catch (const DispatchException& e) {
    errorText = com::GetDispatchExceptionText(&e);
    return false;
  } catch (const OleException& e) {
    errorText = com::GetExceptionMessage(&e);
    return false;
  }
  // QFile::copy does not overwrite, so an existing target is removed first.
  if (QFile::exists(path)) QFile::remove(path);
  if (!QFile::copy(mimePath, path)) {
    errorText = QStringLiteral("The item could not be copied to ") + ShownValue(path) + QLatin1Char('.');
    return false;
  }
  return true;
}
