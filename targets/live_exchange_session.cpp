// The live session's logons, the stores of the target kinds, the root folder below which target
// folders are built, and the target folders themselves.
#include "targets/live_exchange_session.h"

#include <QLoggingCategory>

#include "platform/members/outlook.h"
#include "targets/guarded_step.h"
#include "targets/live_store_rules.h"
#include "targets/outlook_target_folder_chain.h"

using com::DispatchDriver;
using com::Variant;
using com::VarType;

namespace {

namespace member = outlook::member;

Q_LOGGING_CATEGORY(lcLiveSession, "tidemark.target.live")

const QString kNoTargetFolderText = QStringLiteral("Problem to access the folder.");

// What the public-folder and archive members take besides their object.
constexpr int32_t kPublicFolderKind = 14;
constexpr int32_t kArchiveKind = 12;
constexpr int32_t kStoreOpenFlags = 177;
// OpenArchiveStore tries these open flags in the order kStoreOpenFlags, kStoreOpenFlagsFirst,
// kStoreOpenFlags, and stops at the first try that returns a store.
constexpr int32_t kStoreOpenFlagsFirst = 433;

// Wraps the native window id as a 32-bit integer variant for the parent-window property and the
// profile logon's window argument.
Variant WindowVariant(quintptr parentWindow) { return Variant::I4(static_cast<int32_t>(parentWindow)); }

}  // namespace

// Destruction logs off, so stores, root and session are released and the log-off's commit is
// attempted.
CLiveExchangeSession::~CLiveExchangeSession() { Logoff(); }

bool CLiveExchangeSession::CreateSession(QString& errorText) {
  Logoff();
  // A new session may reach another server, store and mailbox: nothing of the last one is
  // trusted, not even the record opened last (it names a mailbox of that session).
  m_serverName.clear();
  m_storeName.clear();
  m_openMailbox = nullptr;
  // The creation failure's details are turned into the user's text by GetOutlookCreateErrorText;
  // the new object is not yet logged on.
  com::OleException createFailure;
  if (m_session.CreateDispatch(QString::fromUtf8(outlook::kProgId), &createFailure)) return true;
  errorText = GetOutlookCreateErrorText(createFailure);
  return false;
}

bool CLiveExchangeSession::LogonProfile(const QString& profileName, QString& errorText, quintptr parentWindow) {
  if (!CreateSession(errorText)) return false;
  // The property steps pass no error text: a failure to set one is dropped and the logon call is
  // still made.
  GuardedStep([&] { m_session.SetProperty(member::session::kParentWindow, WindowVariant(parentWindow)); });
  GuardedStep([&] { m_session.SetProperty(member::session::kBeforeLogonOption, Variant::Bool(true)); });
  // Only the logon call's failure text reaches errorText, and its result alone decides whether
  // FinishLogon opens a store.
  const bool loggedOn = GuardedStep([&] {
    m_session.Method(member::session::kLogonProfile, VarType::Empty,
                     {Variant::BStr(profileName), Variant::BStr(QString()), Variant::I4(1), Variant::I4(1),
                      WindowVariant(parentWindow), Variant::I4(1)});
  }, &errorText);
  return FinishLogon(loggedOn, errorText, parentWindow);
}

bool CLiveExchangeSession::LogonMailbox(const QString& exchangeName, const QString& mailboxUser, QString& errorText,
                                        quintptr parentWindow) {
  // An empty server or user fails at once, before CreateSession logs off the current session, and
  // leaves errorText untouched.
  if (exchangeName.isEmpty() || mailboxUser.isEmpty()) return false;
  if (!CreateSession(errorText)) return false;
  GuardedStep([&] { m_session.SetProperty(member::session::kParentWindow, WindowVariant(parentWindow)); });
  GuardedStep([&] { m_session.SetProperty(member::session::kBeforeLogonOption, Variant::Bool(true)); });
  const bool loggedOn = GuardedStep([&] {
    m_session.Method(member::session::kLogonMailbox, VarType::Empty,
                     {Variant::BStr(mailboxUser), Variant::BStr(exchangeName)});
  }, &errorText);
  return FinishLogon(loggedOn, errorText, parentWindow);
}

bool CLiveExchangeSession::LogonHostedMailbox(const QString& mailboxAddress, const QString& userName,
                                              const QString& password, QString& errorText, quintptr parentWindow) {
  // Any empty argument returns false with no text and keeps the session already held.
  if (mailboxAddress.isEmpty() || userName.isEmpty() || password.isEmpty()) return false;
  if (!CreateSession(errorText)) return false;
  GuardedStep([&] { m_session.SetProperty(member::session::kParentWindow, WindowVariant(parentWindow)); });
  GuardedStep([&] { m_session.SetProperty(member::session::kBeforeHostedLogonOption, Variant::Bool(false)); });
  GuardedStep([&] { m_session.SetProperty(member::session::kBeforeLogonOption, Variant::Bool(true)); });
  const bool loggedOn = GuardedStep([&] {
    m_session.Method(member::session::kLogonHostedMailbox, VarType::Empty,
                     {Variant::BStr(userName), Variant::BStr(userName), Variant::BStr(password)});
  }, &errorText);
  return FinishLogon(loggedOn, errorText, parentWindow);
}

// After a failed logon call the root is still empty, because CreateSession's Logoff released it,
// so the session is logged off again and errorText keeps the call's text.
bool CLiveExchangeSession::FinishLogon(bool loggedOn, QString& errorText, quintptr parentWindow) {
  if (loggedOn) {
    SetSessionOptions(parentWindow);
    // The root is opened only when the store opened; a refused archive leaves the server's reason
    // in errorText.
    if (OpenStoreByTargetKind(&errorText)) OpenRootFolder(errorText);
  }
  if (!m_root.IsEmpty()) return true;
  // A session without its store and root could only fail later; none stays half open.
  Logoff();
  return false;
}

void CLiveExchangeSession::Logoff() {
  // Everything obtained through the session is released before the session itself.
  com::SafeReleaseDispatch(m_root);
  com::SafeReleaseDispatch(m_entryIdObject);
  com::SafeReleaseDispatch(m_mailboxStore);
  com::SafeReleaseDispatch(m_publicFolderStore);
  com::SafeReleaseDispatch(m_archiveStore);
  // The writer's folders belong to the session that is going.
  m_writer.ReleaseCurrentFolder();
  if (m_session.IsEmpty()) return;
  // The log-off commits what the stores still lack; its failure is not lost with the session.
  QString errorText;
  const bool loggedOff = GuardedStep([&] {
    // Logging off is asked for only when the session reports itself logged on; a failed read of
    // that property also counts as a failed log-off.
    if (m_session.GetProperty(member::session::kLoggedOn, VarType::Bool).ToBool())
      m_session.Method(member::session::kLogoff, VarType::Empty);
  }, &errorText);
  // The failure is only logged; Logoff has no result, and the session is released either way.
  if (!loggedOff) qCWarning(lcLiveSession).noquote() << "The session's stores could not be saved at log-off:" << errorText;
  com::SafeReleaseDispatch(m_session);
}

void CLiveExchangeSession::SetSessionOptions(quintptr parentWindow) {
  if (m_session.IsEmpty()) return;
  GuardedStep([&] { m_session.SetProperty(member::session::kAfterLogonOptionA, Variant::Bool(false)); });
  GuardedStep([&] { m_session.SetProperty(member::session::kAfterLogonOptionB, Variant::Bool(false)); });
  GuardedStep([&] { m_session.SetProperty(member::session::kParentWindow, WindowVariant(parentWindow)); });
  // The name is read once per session; CreateSession clears it, so each new logon reads it afresh.
  if (m_storeName.isEmpty()) ReadDefaultStoreName();
}

DispatchDriver CLiveExchangeSession::DefaultStore() {
  DispatchDriver store;
  GuardedStep([&] {
    // Both reads share one guarded step: a failure at either leaves the returned store empty.
    DispatchDriver stores = DispatchResult(m_session.GetProperty(member::session::kStores, VarType::Dispatch));
    if (!stores.IsEmpty()) store = DispatchResult(stores.GetProperty(member::stores::kDefaultStore, VarType::Dispatch));
  });
  return store;
}

void CLiveExchangeSession::ReadDefaultStoreName() {
  if (m_session.IsEmpty() || !m_storeName.isEmpty()) return;
  // An already opened mailbox store is reused instead of asking the session for its default store
  // again.
  if (m_mailboxStore.IsEmpty()) m_mailboxStore = DefaultStore();
  if (m_mailboxStore.IsEmpty()) return;
  GuardedStep([&] { m_storeName = m_mailboxStore.GetProperty(member::store::kDisplayName, VarType::BStr).ToString(); });
}

bool CLiveExchangeSession::IsPublicFolderKind() const {
  return m_targetKind == kExchangePublicFolders || m_targetKind == kHostedPublicFolders;
}

bool CLiveExchangeSession::IsArchiveKind() const {
  return m_targetKind == kExchangeArchive || m_targetKind == kHostedArchive;
}

bool CLiveExchangeSession::OpenStoreByTargetKind(QString* reason) {
  // Each opener does nothing once a root is open; choosing another store needs a Logoff first,
  // which releases the root.
  if (m_session.IsEmpty() || !m_root.IsEmpty()) return false;
  if (IsPublicFolderKind()) return OpenPublicFolderStore();
  if (IsArchiveKind()) return OpenArchiveStore(reason);
  return OpenDefaultStore();
}

bool CLiveExchangeSession::ReadMailboxStoreName(QString& errorText) {
  return GuardedStep([&] {
    m_storeName = m_mailboxStore.GetProperty(member::store::kDisplayName, VarType::BStr).ToString();
  }, &errorText);
}

bool CLiveExchangeSession::OpenDefaultStore() {
  if (m_session.IsEmpty() || !m_root.IsEmpty()) return false;
  if (m_mailboxStore.IsEmpty()) m_mailboxStore = DefaultStore();
  if (m_mailboxStore.IsEmpty()) return false;
  // Whether the name could be read decides the result, but the text of a failed read is dropped.
  QString ignored;
  return ReadMailboxStoreName(ignored);
}

com::DispatchDriver CLiveExchangeSession::StoreAt(com::DispatchDriver& stores, int32_t index) {
  return DispatchResult(
      stores.Method(member::stores::kItem, VarType::Dispatch, {Variant::I4(index), Variant::I4(kStoreItemFlags)}));
}

com::CollectionWalk CLiveExchangeSession::StoreWalk(com::DispatchDriver& stores, QString* errorText) {
  return com::CollectionWalk(stores, member::stores::kCount, &StoreAt, GuardedStep, errorText);
}

bool CLiveExchangeSession::FindStoreByKind() {
  if (m_session.IsEmpty() || !m_root.IsEmpty()) return false;
  DispatchDriver stores;
  const bool listed = GuardedStep([&] {
    stores = DispatchResult(m_session.GetProperty(member::session::kStores, VarType::Dispatch));
  });
  // A session whose stores cannot be listed gives false; once they are listed the walk gives true
  // whether or not a store matched.
  if (!listed || stores.IsEmpty()) return false;
  const com::CollectionWalk walk = StoreWalk(stores);
  for (int32_t index : walk) {
    int32_t kind = 0;
    QString name;
    // A failed read leaves its defaults, kind 0 and an empty name, for whatever it did not reach.
    GuardedStep([&] {
      DispatchDriver store = walk.ItemAt(index);
      kind = store.GetProperty(member::store::kKind, VarType::I4).ToI4();
      name = store.GetProperty(member::store::kDisplayName, VarType::BStr).ToString();
    });
    if (IsPublicFolderKind() && kind == outlook::store_kind::kPublicFolders) {
      // The matching store is fetched again by its index rather than kept from the step above,
      // whose copy ends with that step; the first match ends the walk.
      GuardedStep([&] { m_publicFolderStore = StoreAt(stores, index); });
      break;
    }
    if (IsArchiveKind() && IsArchiveStoreName(name)) {
      GuardedStep([&] { m_archiveStore = StoreAt(stores, index); });
      break;
    }
  }
  return true;
}

bool CLiveExchangeSession::OpenPublicFolderStore() {
  if (m_session.IsEmpty() || !m_root.IsEmpty()) return false;
  // The session's stores are searched first; the connection's member and then the default store's
  // member are asked only when no public-folder store was found there.
  FindStoreByKind();
  if (!m_publicFolderStore.IsEmpty()) return true;
  GuardedStep([&] {
    DispatchDriver connection = DispatchResult(m_session.GetProperty(member::session::kExchangeConnection, VarType::Dispatch));
    if (connection.IsEmpty()) return;
    m_publicFolderStore = DispatchResult(m_session.Method(
        member::session::kPublicFolderStore, VarType::Dispatch,
        {Variant::Dispatch(connection.object()), Variant::I4(kPublicFolderKind), Variant::I4(kStoreOpenFlags)}));
  });
  if (m_publicFolderStore.IsEmpty()) {
    DispatchDriver defaultStore = DefaultStore();
    if (!defaultStore.IsEmpty())
      GuardedStep([&] {
        m_publicFolderStore = DispatchResult(defaultStore.Method(member::store::kPublicFolderStore, VarType::Dispatch));
      });
  }
  if (m_publicFolderStore.IsEmpty()) return false;
  QString name;
  GuardedStep([&] { name = m_publicFolderStore.GetProperty(member::store::kDisplayName, VarType::BStr).ToString(); });
  // A store whose display name is empty or unreadable makes this return false, though
  // m_publicFolderStore keeps it.
  return !name.isEmpty();
}

bool CLiveExchangeSession::OpenArchiveStore(QString* reason) {
  if (m_session.IsEmpty() || !m_root.IsEmpty()) return false;
  DispatchDriver defaultStore = DefaultStore();
  if (defaultStore.IsEmpty()) return false;
  DispatchDriver connection;
  GuardedStep([&] {
    connection = DispatchResult(m_session.GetProperty(member::session::kExchangeConnection, VarType::Dispatch));
  });
  if (connection.IsEmpty()) return false;
  // The server's own word on why there is no archive, such as a user who has none.
  QString refusal;
  // A dispatch exception's message from any try is written to refusal.
  for (int32_t flags : {kStoreOpenFlags, kStoreOpenFlagsFirst, kStoreOpenFlags}) {
    GuardedStep([&] {
      m_archiveStore = DispatchResult(defaultStore.Method(
          member::store::kArchiveStore, VarType::Dispatch,
          {Variant::Dispatch(connection.object()), Variant::I4(kArchiveKind), Variant::I4(flags)}));
    }, &refusal);
    if (!m_archiveStore.IsEmpty()) break;
  }
  // When no try yields an archive, the session's stores are searched for one by its name.
  if (m_archiveStore.IsEmpty()) FindStoreByKind();
  if (m_archiveStore.IsEmpty()) {
    // The server's reason is handed back only when no archive was found by either way, and only
    // when a try was refused with a text.
    if (reason && !refusal.isEmpty()) *reason = refusal;
    return false;
  }
  QString name;
  GuardedStep([&] { name = m_archiveStore.GetProperty(member::store::kDisplayName, VarType::BStr).ToString(); });
  return !name.isEmpty();
}

void CLiveExchangeSession::OpenRootFolder(QString& errorText) {
  if (m_session.IsEmpty() || !m_root.IsEmpty()) return;
  if (m_storeName.isEmpty()) ReadDefaultStoreName();
  // rootOf fills m_root from the given folder member of the store, writing a dispatch failure's
  // text to errorText.
  const auto rootOf = [&](DispatchDriver& store, com::DispId which) {
    GuardedStep([&] { m_root = DispatchResult(store.GetProperty(which, VarType::Dispatch)); }, &errorText);
  };
  if (IsPublicFolderKind() && !m_publicFolderStore.IsEmpty()) {
    rootOf(m_publicFolderStore, member::store::kIpmRootFolder);
    // Falls back to the store's whole root when its IPM subtree cannot be read.
    if (m_root.IsEmpty()) rootOf(m_publicFolderStore, member::store::kRootFolder);
    if (!m_root.IsEmpty()) {
      // The public folders' own top lies one level down: the sub-folder of the longest name.
      QStringList names;
      DispatchDriver subFolders;
      GuardedStep([&] {
        subFolders = DispatchResult(m_root.GetProperty(member::folder::kFolders, VarType::Dispatch));
        if (subFolders.IsEmpty()) return;
        const int32_t count = subFolders.GetProperty(member::folders::kCount, VarType::I4).ToI4();
        for (int32_t index = 1; index <= count; ++index) {
          DispatchDriver folder =
              DispatchResult(subFolders.Method(member::folders::kItem, VarType::Dispatch, {Variant::I4(index)}));
          names.append(folder.GetProperty(member::folder::kName, VarType::BStr).ToString());
        }
      }, &errorText);
      // Only a positive index replaces the root; otherwise the root read above stays.
      if (const int32_t longest = IndexOfLongestName(names); longest > 0) {
        GuardedStep([&] {
          DispatchDriver top =
              DispatchResult(subFolders.Method(member::folders::kItem, VarType::Dispatch, {Variant::I4(longest)}));
          // The old root is released before the chosen sub-folder takes its place, so no reference
          // to the level above is held.
          com::SafeReleaseDispatch(m_root);
          m_root = top;
        }, &errorText);
      }
    }
  } else if (IsArchiveKind() && !m_archiveStore.IsEmpty()) {
    rootOf(m_archiveStore, member::store::kIpmRootFolder);
    if (m_root.IsEmpty()) rootOf(m_archiveStore, member::store::kRootFolder);
  } else if (!m_mailboxStore.IsEmpty()) {
    rootOf(m_mailboxStore, member::store::kIpmRootFolder);
    QString ipmName;
    if (!m_root.IsEmpty())
      GuardedStep([&] { ipmName = m_root.GetProperty(member::folder::kName, VarType::BStr).ToString(); }, &errorText);
    // A mailbox whose IPM subtree cannot be read or has no name falls back to the store's root,
    // and the IPM step's text is cleared so that only the fallback's failure can remain.
    if (m_root.IsEmpty() || ipmName.isEmpty()) {
      com::SafeReleaseDispatch(m_root);
      errorText.clear();
      rootOf(m_mailboxStore, member::store::kRootFolder);
    }
  }
}

bool CLiveExchangeSession::OpenTargetFolder(const QString& folderPath, const QString& classChain, QString& errorText) {
  // The run page places items whatever this answers: a folder that could not be made current
  // must leave none, or the items would go into the folder of the previous source folder.
  if (folderPath.isEmpty()) {
    m_writer.ReleaseCurrentFolder();
    return false;
  }
  // Opens the root on first use; a root that is already open is kept.
  OpenRootFolder(errorText);
  if (m_root.IsEmpty()) {
    m_writer.ReleaseCurrentFolder();
    return false;
  }
  m_writer.SetCreateMissingFolders(true);
  OpenFolderBelowRoot(m_writer, m_root, m_storeName, folderPath, classChain, errorText);
  // A writer left without a current folder, with no text from the folder chain, still fails with
  // the generic access text.
  if (!m_writer.HasCurrentFolder() && errorText.isEmpty()) errorText = kNoTargetFolderText;
  // Success is judged by the error text alone, so text already in errorText on entry makes this
  // return false; callers pass it empty.
  return errorText.isEmpty();
}

QString CLiveExchangeSession::GetExchangeServerName() {
  // The name is cached and cleared only by CreateSession, so after Logoff the last session's name
  // is still returned.
  if (!m_serverName.isEmpty()) return m_serverName;
  if (m_session.IsEmpty()) return QString();
  // A failed read leaves the cache empty, so the next call tries again.
  GuardedStep([&] {
    m_serverName = m_session.GetProperty(member::session::kExchangeServerName, VarType::BStr).ToString();
  });
  return m_serverName;
}
