// A live mailbox as the target of an export: a session logged on through an Outlook profile, as
// a mailbox user on a named Exchange server, or to a hosted mailbox; the store the target kind
// asks for (the mailbox, its public folders or its archive) and that store's root folder; and the
// folder writer whose current folder receives the items. The same session lists mailboxes for
// the multiple-mailbox wizard, opens another user's mailbox and manages Outlook profiles.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "platform/com/collection_walk.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/recordset.h"
#include "targets/mailbox_directory.h"
#include "targets/outlook_target_folder_chain.h"

class CLiveExchangeSession {
 public:
  // What the export writes into; the multiple-mailbox wizard keeps the mailbox.
  enum TargetKind {
    kExchangeMailbox = 1,
    kExchangePublicFolders = 2,
    kExchangeArchive = 3,
    kHostedMailbox = 4,
    kHostedPublicFolders = 5,
    kHostedArchive = 6,
  };
  // The directory listing that filled the mailbox directory; it decides how a picked mailbox is
  // opened.
  enum ListingMode {
    kListedFromAddressBook = 0,
    kListedFromServer = 1,
    kListedFromStores = 2,
    // The address book's list of all users, when its global list has no entries.
    kListedFromAllUsers = 3,
    kNotListed = 4,
  };

  CLiveExchangeSession() = default;
  CLiveExchangeSession(const CLiveExchangeSession&) = delete;
  CLiveExchangeSession& operator=(const CLiveExchangeSession&) = delete;
  ~CLiveExchangeSession();

  // Each logon first logs off whatever the object held. True exactly when the root folder of the
  // target kind's store is open afterwards; a session that gets no further is logged off again.
  // The parent window is the native id of the window that owns the logon's prompts (0 for none).
  bool LogonProfile(const QString& profileName, QString& errorText, quintptr parentWindow);
  bool LogonMailbox(const QString& exchangeName, const QString& mailboxUser, QString& errorText, quintptr parentWindow);
  // The password serves only the logon call; it is not kept.
  bool LogonHostedMailbox(const QString& mailboxAddress, const QString& userName, const QString& password,
                          QString& errorText, quintptr parentWindow);

  // Releases stores, root and session; the server and store names stay.
  void Logoff();
  void SetSessionOptions(quintptr parentWindow);
  void ReadDefaultStoreName();
  // A reason, when asked for, receives why an archive could not be opened, as the server said.
  bool OpenStoreByTargetKind(QString* reason = nullptr);
  bool OpenDefaultStore();
  bool OpenPublicFolderStore();
  bool OpenArchiveStore(QString* reason = nullptr);
  // The public-folder store (public-folder kinds) or an archive taken by its name (archive kinds)
  // among the session's stores. True also when none matched.
  bool FindStoreByKind();
  void OpenRootFolder(QString& errorText);
  // Makes the writer's current folder the target folder of a "<<GWTAG>>"-joined path below the
  // root, creating missing levels with the folder classes of the class chain. A path equal to the
  // store name followed by the separator means the root itself. Whenever no target folder could
  // be made current the writer holds none, so no item lands in the folder it held before.
  bool OpenTargetFolder(const QString& folderPath, const QString& classChain, QString& errorText);
  // Empty without a session.
  QString GetExchangeServerName();
  const QString& GetStoreName() const { return m_storeName; }

  // Makes the record's mailbox the mailbox store, with its store name and root. Asking again for
  // the record opened last does nothing; a failed open is tried afresh next time, and leaves no
  // mailbox store, root, store name or current target folder.
  bool OpenTargetMailbox(ST_MAILBOX_DETAIL* mailbox, QString& errorText);
  bool OpenMailboxByServerDN(QString& errorText);
  bool OpenMailboxFromStores(QString& errorText);
  bool OpenEntryIdObject(QString& errorText);

  // The three listings fill the directory (created when absent) with one server record and its
  // mailboxes; true when at least one mailbox was added. Without a session nothing is touched.
  // The address-book listing lists all users instead when the global list is read but empty.
  bool ListMailboxesFromAddressBook(QString& errorText, ExchangeList** directory);
  bool ListMailboxesFromServer(ExchangeList** directory, QString& errorText);
  bool ListMailboxesFromStores(ExchangeList** directory, QString& errorText);

  // The profile names in their order (no empty ones) and the default profile's name. Leaves the
  // session logged off.
  bool GetProfileNames(QStringList& names, QString& defaultName, QString& errorText);
  // Adds the profile (an empty name becomes a new GUID text, handed back) and logs on to it so
  // that the user configures it. Leaves the session logged off.
  bool CreateAndConfigureProfile(QString& profileName, QString& errorText, quintptr parentWindow);

  COutlookFolderChainWriter& FolderWriter() { return m_writer; }
  int TargetKind() const { return m_targetKind; }
  void SetTargetKind(int kind) { m_targetKind = kind; }
  int GetListingMode() const { return m_listingMode; }
  bool IsLoggedOn() const { return !m_session.IsEmpty(); }
  bool IsRootOpen() const { return !m_root.IsEmpty(); }

 private:
  // A fresh session object in place of the old one; false with the creation text.
  bool CreateSession(QString& errorText);
  // The logon steps after the logon call itself; logs off again when no root is open.
  bool FinishLogon(bool loggedOn, QString& errorText, quintptr parentWindow);
  bool IsPublicFolderKind() const;
  bool IsArchiveKind() const;
  // The store at a 1-based index of the stores collection, opened the way every walk opens it.
  static com::DispatchDriver StoreAt(com::DispatchDriver& stores, int32_t index);
  // The stores collection walked by StoreAt, every read a guarded step.
  static com::CollectionWalk StoreWalk(com::DispatchDriver& stores, QString* errorText = nullptr);
  // The stores collection's default store; empty when it cannot be read.
  com::DispatchDriver DefaultStore();
  // The mailbox store's display name into the store name; false when the read failed.
  bool ReadMailboxStoreName(QString& errorText);
  // The common start of the listings: the directory made when absent, and a server record with
  // an empty mailbox list for the caller to append.
  std::unique_ptr<ST_EXCHANGE> StartListing(ExchangeList** directory);

  COutlookFolderChainWriter m_writer;
  QString m_serverName;
  int m_listingMode = kNotListed;
  ST_MAILBOX_DETAIL* m_openMailbox = nullptr;
  com::DispatchDriver m_session;
  com::DispatchDriver m_entryIdObject;
  int m_targetKind = kExchangeMailbox;
  com::DispatchDriver m_mailboxStore;
  com::DispatchDriver m_publicFolderStore;
  com::DispatchDriver m_archiveStore;
  com::DispatchDriver m_root;
  QString m_storeName;
};

// Closes the recordset and lets go of this reference to it; failures are swallowed.
void CloseRecordset(com::Recordset15Ptr& recordset);
