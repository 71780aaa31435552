// The stores collection of a session and the stores in it: personal folders files.
#include <QFileInfo>

#include "platform/outlook/objects.h"
#include "platform/members/outlook.h"
#include "platform/outlook/store_files.h"

namespace outlook {
namespace {

using com::CallKind;

// The store kind the callers compare with 3 and 4 (mailboxes) and 5 (public folders).
constexpr int32_t kStoreKindPersonalFolders = 1;
constexpr int32_t kDefaultFolderInbox = 6;

const char* ExchangeStoresMember(com::DispId id) {
  switch (id) {
    case member::stores::kOpenMailbox: return "Opening another user's mailbox";
    case member::stores::kOpenByEntryId: return "Opening a store by its Exchange entry ID";
    default: return nullptr;
  }
}

const char* ExchangeStoreMember(com::DispId id) {
  switch (id) {
    case member::store::kPublicFolderStore: return "The public folders store";
    case member::store::kArchiveStore: return "The archive store";
    case member::store::kExchangeHelper: return "The Exchange helper object";
    case member::store::kAfterRootOpen: return "Refreshing an Exchange store";
    default: return nullptr;
  }
}

}  // namespace

com::Variant Stores::Call(com::DispId id, CallKind, const Args& args) {
  if (const char* what = ExchangeStoresMember(id)) RaiseNotAvailable(what);
  const auto& stores = session()->stores();
  switch (id) {
    case member::stores::kDefaultStore: return MakeObject<StoreObject>(session(), *stores.front());
    case member::stores::kCount: return com::Variant::I4(static_cast<int32_t>(stores.size()));
    case member::stores::kItem: {
      const int32_t index = Arg(args, 0).ToI4();
      if (index < 1 || static_cast<size_t>(index) > stores.size()) {
        Raise(QStringLiteral("There is no store at index %1; the session has %2.").arg(index).arg(stores.size()));
      }
      return MakeObject<StoreObject>(session(), *stores[static_cast<size_t>(index) - 1]);
    }
    case member::stores::kAddPstStore:
      return AddPstStore(Arg(args, 0).ToString(), args.size() > 2 ? args[2].ToString() : QString(), {});
    case member::stores::kAddPasswordPstStore:
      return AddPstStore(Arg(args, 0).ToString(), args.size() > 2 ? args[2].ToString() : QString(),
                         args.size() > 3 ? args[3].ToString() : QString());
    default: MemberNotFound();
  }
}

com::Variant Stores::AddPstStore(const QString& path, const QString& displayName, const QString& password) {
  if (path.isEmpty()) Raise(QStringLiteral("No personal folders file was given."));
  const std::string file = path.toStdString();
  if (pst::messaging::Store* open = session()->FindStore(file)) return MakeObject<StoreObject>(session(), *open);
  std::unique_ptr<pst::messaging::Store> store =
      QFileInfo::exists(path) ? OpenStoreFile(path, password, session()->parentWindow)
                              : CreateStoreFile(path, pst::ndb::FileFormat::Unicode, displayName, password);
  return MakeObject<StoreObject>(session(), session()->AddStore(std::move(store), file));
}

com::Variant StoreObject::Call(com::DispId id, CallKind, const Args& args) {
  if (const char* what = ExchangeStoreMember(id)) RaiseNotAvailable(what);
  switch (id) {
    case member::store::kDisplayName: return com::Variant::BStr(QString::fromStdU16String(store_.DisplayName()));
    case member::store::kKind: return com::Variant::I4(kStoreKindPersonalFolders);
    case member::store::kRootFolder: return MakeObject<Folder>(session(), store_, store_.RootFolder());
    case member::store::kIpmRootFolder: return MakeObject<Folder>(session(), store_, store_.IpmSubtree());
    case member::store::kDefaultFolder: {
      const int32_t kind = Arg(args, 0).ToI4();
      if (kind != kDefaultFolderInbox) Raise(QStringLiteral("Default folder %1 is not kept in personal folders files.").arg(kind));
      // A new file has no Inbox until one is asked for.
      const std::u16string inbox = u"Inbox";
      auto folder = store_.FindSubFolder(store_.IpmSubtree(), inbox);
      if (!folder) {
        folder = store_.CreateFolder(store_.IpmSubtree(), inbox, u"IPF.Note");
        store_.Commit();
      }
      return MakeObject<Folder>(session(), store_, *folder);
    }
    default: MemberNotFound();
  }
}

}  // namespace outlook
