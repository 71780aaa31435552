// Folders with their child-folder and message collections, and the trash with its entries.
#include "common/shown_value.h"
#include "platform/groupwise/objects/collection.h"
#include "platform/groupwise/objects/gw_object.h"
#include "platform/groupwise/objects/objects.h"
#include "platform/members/groupwise.h"
#include "platform/members/groupwise_values.h"

namespace groupwise {
namespace {

namespace folder = member::folder;
namespace trash = member::trash;

// The count is read before the ids are moved into the factory. Each Item loads its message from
// its row id only when asked, and unchecked and foundLater go through to the collection's
// unchecked member.
com::DispatchPtr MessageCollection(const Office& office, QString identity, store::ItemIds items) {
  size_t count = items.ids.size();
  return std::make_shared<Collection>(
      ObjectKind::MessageCollection, std::move(identity), member::messages::kCount, count,
      [office, ids = std::move(items.ids)](size_t i) { return MakeMessage(office, ids[i]); },
      std::move(items.unchecked), std::move(items.foundLater));
}

// Every member is read-only and takes no arguments. Child folders and messages are queried from
// the office on each read, so a collection reflects the store at the moment its member was read.
class FolderObject : public GwObject {
 public:
  FolderObject(Office office, store::FolderRecord folder)
      : GwObject(ObjectKind::Folder, folder.name), office_(std::move(office)), folder_(std::move(folder)) {}

 protected:
  com::Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    args.Expect(0);
    switch (id) {
      case folder::kName: return com::Variant::BStr(folder_.name);
      case folder::kType: return com::Variant::I4(folder_.type);
      case folder::kChildFolders: {
        // Leaf folders answer with an empty collection, not with nothing.
        std::vector<store::RowId> ids = office_->ChildFolders(folder_.id);
        size_t count = ids.size();
        return ObjectResult(std::make_shared<Collection>(
            ObjectKind::FolderCollection, folder_.name, member::folders::kCount, count,
            [office = office_, ids = std::move(ids)](size_t i) -> com::DispatchPtr {
              // A child row is looked up only when Item asks for it; if the row is gone, the
              // StoreError raised here is turned into a dispatch exception by Invoke.
              std::optional<store::FolderRecord> child = office->Folder(ids[i]);
              if (!child) throw store::StoreError(QStringLiteral("The post office file %1 is damaged: a folder is missing.").arg(ShownValue(office->path())));
              return MakeFolder(office, std::move(*child));
            }));
      }
      case folder::kMessages: {
        // As in GroupWise, Sent Items shows the user's sent items, also those kept in the mailbox.
        store::ItemIds items = folder_.type == folder_type::kSentItems ? office_->SentItemsMessages(folder_)
                                                                        : office_->FolderMessages(folder_);
        return ObjectResult(MessageCollection(office_, folder_.name, std::move(items)));
      }
      case folder::kAddressBook:
        // A folder without an address book answers a null object instead of raising.
        return ObjectResult(folder_.addressBook
                                ? MakeAddressBook(office_, *folder_.addressBook, folder_.user, folder_.name)
                                : nullptr);
      default: MemberNotFound();
    }
  }

 private:
  Office office_;
  store::FolderRecord folder_;
};

// Its identity is empty, so a kind fault that names an identity never matches a trash entry; only
// kind faults with an empty identity do.
class TrashEntryObject : public GwObject {
 public:
  TrashEntryObject(Office office, store::RowId message)
      : GwObject(ObjectKind::TrashEntry, {}), office_(std::move(office)), message_(message) {}

 protected:
  com::Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    args.Expect(0);
    if (id != member::trash_entry::kMessage) MemberNotFound();
    return ObjectResult(MakeMessage(office_, message_));
  }

 private:
  Office office_;
  store::RowId message_;
};

class TrashObject : public GwObject {
 public:
  TrashObject(Office office, store::UserRecord user)
      : GwObject(ObjectKind::Trash, user.trashName), office_(std::move(office)), user_(std::move(user)) {}

 protected:
  com::Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    args.Expect(0);
    switch (id) {
      case trash::kName: return com::Variant::BStr(user_.trashName);
      case trash::kEntries: {
        // Entries are queried afresh on each read. Each entry holds only a message row id, and the
        // message itself is loaded when the entry's Message member is read.
        store::ItemIds items = office_->TrashMessages(user_);
        size_t count = items.ids.size();
        return ObjectResult(std::make_shared<Collection>(
            ObjectKind::TrashEntryCollection, user_.trashName, member::trash_entries::kCount, count,
            [office = office_, ids = std::move(items.ids)](size_t i) {
              return std::make_shared<TrashEntryObject>(office, ids[i]);
            },
            std::move(items.unchecked), std::move(items.foundLater)));
      }
      default: MemberNotFound();
    }
  }

 private:
  Office office_;
  store::UserRecord user_;
};

}  // namespace

com::DispatchPtr MakeFolder(Office office, store::FolderRecord folder) {
  return std::make_shared<FolderObject>(std::move(office), std::move(folder));
}

com::DispatchPtr MakeTrash(Office office, store::UserRecord user) {
  return std::make_shared<TrashObject>(std::move(office), std::move(user));
}

}  // namespace groupwise
