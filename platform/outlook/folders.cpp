// Folders and sub-folder collections of a store.
#include "common/shown_value.h"
#include "platform/outlook/objects.h"
#include "platform/members/outlook.h"

namespace outlook {

using com::CallKind;

// Locks this folder's session rather than the caller's, since the item being copied may belong to
// another session.
void Folder::AddCopy(const mapi::Message& message) {
  std::lock_guard lock(session()->mutex);
  session()->CheckLoggedOn();
  store_.AddMessage(id_, message);
  session()->CommitAfterCopy(store_);
}

com::Variant Folder::Call(com::DispId id, CallKind, const Args&) {
  switch (id) {
    case member::folder::kName: return com::Variant::BStr(QString::fromStdU16String(store_.Folder(id_).name));
    case member::folder::kSave:
      // The failure is the folder's copies' that the commit held: taken back, they never reach
      // the file behind the caller's back.
      CommitOrTakeBack(store_, [&] { store_.DiscardUncommittedMessages(id_); });
      return {};
    case member::folder::kItems: return MakeObject<Items>(session(), store_, id_);
    case member::folder::kFolders: return MakeObject<Folders>(session(), store_, id_);
    case member::folder::kSession: return MakeObject<Session>(session());
    default: MemberNotFound();
  }
}

com::Variant Folders::FolderAt(size_t index) {
  const std::vector<pst::ndb::Nid>& ids = store_.SubFolderIds(parent_);
  // Indexes start at 1: 0 or an index past the end returns an empty variant, which is how First
  // and Next report that no folders are left.
  if (index < 1 || index > ids.size()) return {};
  const pst::ndb::Nid id = ids[index - 1];
  store_.Folder(id);  // a row that names no folder fails this call rather than a later one
  return MakeObject<Folder>(session(), store_, id);
}

com::Variant Folders::Call(com::DispId id, CallKind, const Args& args) {
  switch (id) {
    // The count is read from the store on every call, so it includes folders added since this
    // collection was made.
    case member::folders::kCount: return com::Variant::I4(static_cast<int32_t>(store_.SubFolderIds(parent_).size()));
    case member::folders::kAdd: {
      const std::u16string name = Arg(args, 0).ToString().toStdU16String();
      const QString folderClass = args.size() > 1 ? args[1].ToString() : QString();
      if (name.empty()) Raise(QStringLiteral("A folder needs a name."));
      // A duplicate name is refused before any folder is created.
      if (store_.FindSubFolder(parent_, name)) {
        Raise(QStringLiteral("A folder named \"%1\" already exists here.")
            .arg(ShownValue(QString::fromStdU16String(name))));
      }
      const pst::ndb::Nid added =
          store_.CreateFolder(parent_, name, (folderClass.isEmpty() ? QStringLiteral("IPF.Note") : folderClass).toStdU16String());
      return MakeObject<Folder>(session(), store_, added);
    }
    case member::folders::kFirst:
      // First resets the cursor. Next only increments it, so once it is past the end, every later
      // call returns empty until First is called again.
      cursor_ = 1;
      return FolderAt(cursor_);
    case member::folders::kNext:
      return FolderAt(++cursor_);
    case member::folders::kItem: {
      const int32_t index = Arg(args, 0).ToI4();
      // Zero and negative indexes skip the lookup and raise the same error as an index past the
      // end.
      com::Variant folder = index > 0 ? FolderAt(static_cast<size_t>(index)) : com::Variant();
      if (folder.IsEmpty()) Raise(QStringLiteral("There is no folder at index %1.").arg(index));
      return folder;
    }
    default: MemberNotFound();
  }
}

}  // namespace outlook
