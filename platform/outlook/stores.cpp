// The stores collection of a session and the stores in it: personal folders files, and the
// mailboxes, archives and public folders of a live session's organisation.
#include <QFileInfo>
#include <QRegularExpression>

#include "common/shown_value.h"
#include "platform/exchange/profiles_file.h"
#include "platform/exchange/store_entry_id.h"
#include "platform/members/outlook.h"
#include "platform/outlook/objects.h"
#include "platform/outlook/organisation_stores.h"
#include "platform/outlook/store_files.h"

namespace outlook {
namespace {

using com::CallKind;

// Maps the members that exist only for a store of the organisation to the text named when a file
// store is asked for them; nullptr for any other member sends the call on to the ordinary switch.
const char* OrganisationStoreMember(com::DispId id) {
  switch (id) {
    case member::store::kPublicFolderStore: return "The public folders store";
    case member::store::kArchiveStore: return "The archive store";
    case member::store::kExchangeHelper: return "The Exchange helper object";
    case member::store::kAfterRootOpen: return "Refreshing an Exchange store";
    default: return nullptr;
  }
}

// The bytes of an entry ID written as hexadecimal text; raises for any other text.
QByteArray EntryIdBytes(const QString& hex) {
  const QString text = hex.trimmed();
  // The whole text must be one or more pairs of hex digits, so an odd digit count or a space
  // inside is refused before fromHex, which would skip bad characters; "0a1B" gives the two bytes
  // 0x0A and 0x1B.
  static const QRegularExpression digits(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
  if (!digits.match(text).hasMatch())
    Raise(QStringLiteral("\"%1\" is not an entry ID written in hexadecimal.").arg(ShownValue(text)));
  return QByteArray::fromHex(text.toLatin1());
}

// Records a file added to a profile's session in the profile, so that its next logon opens it
// too. A password is never written there; the file asks for it when opened.
void RecordInProfile(const SessionState::Profile& profile, const QString& path, const QString& displayName) {
  // Stored absolute, so the next logon finds the same file whatever its working directory.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  exchange::ProfilesFile(profile.file).Change([&](exchange::Profiles& profiles) {
    for (exchange::Profile& p : profiles.profiles) {
      if (p.name != profile.name) continue;
      for (const exchange::ProfileService& s : p.services)
        if (s.kind == exchange::ProfileService::Kind::Pst && QFileInfo(s.pstPath) == QFileInfo(absolute)) return;
      exchange::ProfileService service;
      service.kind = exchange::ProfileService::Kind::Pst;
      service.pstPath = absolute;
      service.displayName = displayName;
      p.services.push_back(service);
      return;
    }
    // Reached only when the loop found no profile with the session's name.
    Raise(QStringLiteral("The profile \"%1\" no longer exists; the file was not added to it.")
        .arg(ShownValue(profile.name)));
  });
}

}  // namespace

com::Variant Stores::Call(com::DispId id, CallKind, const Args& args) {
  const auto& stores = session()->stores();
  switch (id) {
    case member::stores::kDefaultStore:
      return MakeObject<StoreObject>(session(), session()->DefaultSessionStore());
    case member::stores::kCount: return com::Variant::I4(static_cast<int32_t>(stores.size()));
    case member::stores::kItem: {
      // Indexes are one-based: with three stores, 1 to 3 map to elements 0 to 2, and 0 or 4 raise.
      const int32_t index = Arg(args, 0).ToI4();
      if (index < 1 || static_cast<size_t>(index) > stores.size()) {
        Raise(QStringLiteral("There is no store at index %1; the session has %2.").arg(index).arg(stores.size()));
      }
      return MakeObject<StoreObject>(session(), *stores[static_cast<size_t>(index) - 1]);
    }
    case member::stores::kAddPstStore:
      // The display name is the third argument, and the second is not read; this member passes no
      // password.
      return AddPstStore(Arg(args, 0).ToString(), args.size() > 2 ? args[2].ToString() : QString(), {});
    case member::stores::kAddPasswordPstStore:
      // The fourth argument is the password, handed to the open or create and never recorded in
      // the profile.
      return AddPstStore(Arg(args, 0).ToString(), args.size() > 2 ? args[2].ToString() : QString(),
                         args.size() > 3 ? args[3].ToString() : QString());
    case member::stores::kOpenMailbox: {
      exchange::ExchangeOrganisation& organisation = OrganisationOf(*session(), "Opening another user's mailbox");
      const QString wanted = Arg(args, 0).ToString();
      // A name of only whitespace is refused before the organisation is asked to resolve it.
      if (wanted.trimmed().isEmpty()) Raise(QStringLiteral("No mailbox address or name was given."));
      return MakeObject<StoreObject>(session(), MailboxStore(*session(), organisation.ResolveMailbox(wanted)));
    }
    case member::stores::kOpenByEntryId: {
      exchange::ExchangeOrganisation& organisation = OrganisationOf(*session(), "Opening a store by its Exchange entry ID");
      const QByteArray entryId = EntryIdBytes(Arg(args, 0).ToString());
      const directory::MailUser owner = organisation.MailboxOfStoreEntryId(entryId);
      // The store lives on the owner's home server; an ID that names another server finds none.
      const QString server = exchange::ServerOfStoreDn(exchange::ParseStoreEntryId(entryId)->storeDn);
      // An empty server skips the check, and the comparison ignores letter case, so exch01 and
      // EXCH01 match.
      if (!server.isEmpty() && server.compare(owner.homeServer(), Qt::CaseInsensitive) != 0)
        Raise(QStringLiteral("The mailbox of %1 is not on the server \"%2\" but on \"%3\".")
                  .arg(ShownValue(owner.displayName), ShownValue(server), ShownValue(owner.homeServer())));
      return MakeObject<StoreObject>(session(), MailboxStore(*session(), owner));
    }
    default: MemberNotFound();
  }
}

com::Variant Stores::AddPstStore(const QString& path, const QString& displayName, const QString& password) {
  if (path.isEmpty()) Raise(QStringLiteral("No personal folders file was given."));
  const std::string file = path.toStdString();
  // A file already open in the session is returned as it is, without opening it again or touching
  // the profile; the lookup uses the path as given.
  if (SessionStore* open = session()->FindFileStore(file)) return MakeObject<StoreObject>(session(), *open);
  // An existing file is opened, asking for a password if needed; a missing one is created in the
  // Unicode format.
  std::unique_ptr<pst::messaging::Store> store =
      QFileInfo::exists(path) ? OpenStoreFile(path, password, session()->parentWindow)
                              : CreateStoreFile(path, pst::ndb::FileFormat::Unicode, displayName, password);
  // Recorded only after the open or create succeeded, under the store's own display name, so a
  // failed open leaves the profile unchanged.
  if (session()->profile) RecordInProfile(*session()->profile, path, QString::fromStdU16String(store->DisplayName()));
  // The session takes ownership of the store, and the returned object refers to the session's
  // entry.
  return MakeObject<StoreObject>(session(), session()->AddFileStore(std::move(store), file));
}

com::Variant StoreObject::Call(com::DispId id, CallKind, const Args& args) {
  // Organisation-only members are checked first, so a file store raises not-available for them
  // instead of member-not-found.
  if (const char* what = OrganisationStoreMember(id)) {
    if (!store_.inOrganisation()) RaiseNotAvailable(what);
    return CallOrganisationMember(id, args);
  }
  switch (id) {
    case member::store::kDisplayName: return com::Variant::BStr(store_.displayName());
    case member::store::kKind: return com::Variant::I4(store_.kind());
    case member::store::kRootFolder: {
      // Open reserves a database store on first use, so reaching the root folder is what locks a
      // mailbox.
      pst::messaging::Store& store = store_.Open();
      return MakeObject<Folder>(session(), store, store.RootFolder());
    }
    case member::store::kIpmRootFolder: {
      pst::messaging::Store& store = store_.Open();
      return MakeObject<Folder>(session(), store, store.IpmSubtree());
    }
    case member::store::kDefaultFolder: return DefaultFolder(Arg(args, 0).ToI4());
    default: MemberNotFound();
  }
}

com::Variant StoreObject::CallOrganisationMember(com::DispId id, const Args& args) {
  switch (id) {
    case member::store::kPublicFolderStore: return MakeObject<StoreObject>(session(), PublicFolderStore(*session()));
    case member::store::kArchiveStore:
      CheckConnection(*session(), Arg(args, 0));
      return MakeObject<StoreObject>(session(), ArchiveStore(*session(), store_));
    case member::store::kExchangeHelper: return MakeObject<ExchangeHelper>(session());
    // A store of the organisation is never behind the files: nothing to refresh.
    case member::store::kAfterRootOpen: return {};
    default: MemberNotFound();
  }
}

com::Variant StoreObject::DefaultFolder(int32_t kind) {
  // Only the Inbox is supported; any other kind raises before the store is opened.
  if (kind != default_folder::kInbox) Raise(QStringLiteral("Default folder %1 is not kept in personal folders files.").arg(kind));
  pst::messaging::Store& store = store_.Open();
  // A new file has no Inbox until one is asked for.
  const std::u16string inbox = u"Inbox";
  auto folder = store.FindSubFolder(store.IpmSubtree(), inbox);
  if (!folder) {
    // Created under the IPM subtree with the mail folder class and committed at once, so the next
    // request finds this folder instead of making another.
    folder = store.CreateFolder(store.IpmSubtree(), inbox, u"IPF.Note");
    store.Commit();
  }
  return MakeObject<Folder>(session(), store, *folder);
}

}  // namespace outlook
