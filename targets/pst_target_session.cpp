// The PST target session: logons to new and existing files or through a profile, the store's
// root folder and the target folder chains below it.
#include "targets/pst_target_session.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include "platform/members/outlook.h"
#include "platform/ui/dialog_service.h"
#include "targets/guarded_step.h"
#include "targets/outlook_target_folder_chain.h"

using com::DispatchDriver;
using com::Variant;
using com::VarType;

namespace {

namespace member = outlook::member;
namespace pst_format = outlook::pst_format;

Q_LOGGING_CATEGORY(lcPstTarget, "tidemark.target.pst")

// Unicode files need the object library of version 11 or later.
constexpr int kFirstUnicodeVersion = 11;

Variant WindowVariant(quintptr parentWindow) { return Variant::I4(static_cast<int32_t>(parentWindow)); }

}  // namespace

CPstTargetSession::~CPstTargetSession() { Close(); }

bool CPstTargetSession::Open(const QString& path, const QString& displayName, QString& errorText,
                             quintptr parentWindow, bool unicode, const QString& password,
                             const QString& profileName) {
  if (path.isEmpty()) return false;
  // The earlier file closes under its own path.
  Close();
  m_addedToProfile = false;
  m_path = path;
  m_displayName = displayName;
  m_password = password;
  // The password serves only this open; it is gone whichever way the open ends.
  struct PasswordWipe {
    QString& password;
    ~PasswordWipe() { ui::WipeSecret(password); }
  } passwordWipe{m_password};

  com::OleException createFailure;
  if (!m_session.CreateDispatch(QString::fromUtf8(outlook::kProgId), &createFailure)) {
    errorText = GetOutlookCreateErrorText(createFailure);
    return false;
  }
  GuardedStep([&] { m_versionText = m_session.GetProperty(member::session::kVersion, VarType::BStr).ToString(); });
  if (GetOutlookMajorVersion() < kFirstUnicodeVersion) unicode = false;
  GuardedStep([&] { m_session.SetProperty(member::session::kBeforeLogonOption, Variant::Bool(true)); });
  if (QFileInfo::exists(path)) GuardedStep([&] {
    m_session.SetProperty(member::session::kParentWindow, WindowVariant(parentWindow));
  });

  // Why the logon failed, in its own words.
  QString logonError;
  if (profileName.isEmpty()) {
    GuardedStep([&] {
      // An existing file is opened as it is: its own name and password stand.
      const bool existing = QFileInfo::exists(path);
      const std::vector<Variant> args =
          existing ? std::vector<Variant>{Variant::BStr(path), Variant::I4(pst_format::kExisting),
                                          Variant::BStr(QString()), Variant::BStr(QString()), Variant::I4(0)}
                   : std::vector<Variant>{Variant::BStr(path),
                                          Variant::I4(unicode ? pst_format::kNewUnicode : pst_format::kNewAnsi),
                                          Variant::BStr(displayName), Variant::BStr(m_password), Variant::I4(0)};
      m_store.AttachDispatch(m_session.Method(member::session::kLogonPstStore, VarType::Dispatch, args).ToDispatch());
    }, &logonError);
  } else {
    m_addedToProfile = true;
    GuardedStep([&] {
      m_session.Method(member::session::kLogonProfile, VarType::Empty,
                       {Variant::BStr(profileName), Variant::BStr(QString()), Variant::I4(1), Variant::I4(1),
                        WindowVariant(parentWindow), Variant::I4(1)});
    }, &logonError);
  }
  SetSessionOptions(parentWindow);
  OpenRootFolder(errorText);
  if (m_root.IsEmpty()) {
    // What the steps after a failed logon say (the session is not logged on) adds nothing.
    if (!logonError.isEmpty()) errorText = logonError;
    // A session without its root could only fail later; none stays half open.
    Close();
    return false;
  }
  return true;
}

void CPstTargetSession::OpenRootFolder(QString& errorText) {
  if (m_session.IsEmpty() || !m_root.IsEmpty()) return;
  if (m_store.IsEmpty()) {
    GuardedStep([&] {
      DispatchDriver stores(m_session.GetProperty(member::session::kStores, VarType::Dispatch).ToDispatch());
      Variant store;
      if (!m_addedToProfile) {
        store = stores.GetProperty(member::stores::kDefaultStore, VarType::Dispatch);
      } else if (m_password.isEmpty()) {
        store = stores.Method(member::stores::kAddPstStore, VarType::Dispatch,
                              {Variant::BStr(m_path), Variant::I4(1), Variant::BStr(m_displayName)});
      } else {
        store = stores.Method(member::stores::kAddPasswordPstStore, VarType::Dispatch,
                              {Variant::BStr(m_path), Variant::I4(1), Variant::BStr(m_displayName),
                               Variant::BStr(m_password), Variant::I4(1), Variant::I4(2)});
      }
      m_store.AttachDispatch(store.ToDispatch());
    }, &errorText);
  }
  if (m_store.IsEmpty()) return;
  GuardedStep([&] {
    m_displayName = m_store.GetProperty(member::store::kDisplayName, VarType::BStr).ToString();
  }, &errorText);
  GuardedStep([&] {
    m_root.AttachDispatch(m_store.GetProperty(member::store::kIpmRootFolder, VarType::Dispatch).ToDispatch());
  }, &errorText);
  if (m_root.IsEmpty()) {
    errorText.clear();
    GuardedStep([&] {
      m_root.AttachDispatch(m_store.GetProperty(member::store::kRootFolder, VarType::Dispatch).ToDispatch());
    }, &errorText);
  }
  GuardedStep([&] { m_store.Method(member::store::kAfterRootOpen, VarType::Empty); });
}

bool CPstTargetSession::CreateFolderPath(const QString& folderPath, const QString& classChain, QString& errorText) {
  if (folderPath.isEmpty()) return false;
  OpenRootFolder(errorText);
  if (m_root.IsEmpty()) return false;
  OpenFolderBelowRoot(m_writer, m_root, m_displayName, folderPath, classChain, errorText);
  return true;
}

int CPstTargetSession::GetOutlookMajorVersion() const {
  const qsizetype dot = m_versionText.indexOf(u'.');
  if (dot <= 0) return 0;
  bool ok = false;
  const int major = m_versionText.left(dot).toInt(&ok);
  return ok ? major : 0;
}

void CPstTargetSession::SetSessionOptions(quintptr parentWindow) {
  if (m_session.IsEmpty()) return;
  GuardedStep([&] { m_session.SetProperty(member::session::kAfterLogonOptionA, Variant::Bool(true)); });
  GuardedStep([&] { m_session.SetProperty(member::session::kAfterLogonOptionB, Variant::Bool(true)); });
  GuardedStep([&] { m_session.SetProperty(member::session::kParentWindow, WindowVariant(parentWindow)); });
}

void CPstTargetSession::Close() {
  com::SafeReleaseDispatch(m_root);
  com::SafeReleaseDispatch(m_store);
  if (m_session.IsEmpty()) return;
  // The log-off commits what the file still lacks; its failure is not lost with the session.
  QString errorText;
  const bool loggedOff = GuardedStep([&] {
    if (m_session.GetProperty(member::session::kLoggedOn, VarType::Bool).ToBool()) m_session.Method(member::session::kLogoff, VarType::Empty);
  }, &errorText);
  if (!loggedOff) qCWarning(lcPstTarget).noquote() << "The PST file" << m_path << "could not be saved as it closed:" << errorText;
  com::SafeReleaseDispatch(m_session);
}
