// The items collection of a folder: its count, and new items, unsaved until their save.
#include "formats/mapi/prop_ids.h"
#include "platform/outlook/objects.h"
#include "platform/members/outlook.h"

namespace outlook {

com::Variant Items::Call(com::DispId id, com::CallKind, const Args& args) {
  if (id == member::items::kCount) return com::Variant::I4(store_.Folder(folder_).contentCount);
  if (id != member::items::kAdd) MemberNotFound();
  QString messageClass = args.empty() ? QString() : args[0].ToString().trimmed();
  if (messageClass.isEmpty()) messageClass = QStringLiteral("IPM.Note");
  auto data = std::make_shared<ItemData>();
  data->props.Set(mapi::id::kMessageClass, mapi::PropValue::Unicode(messageClass.toStdU16String()));
  data->store = &store_;
  data->folder = folder_;
  return MakeObject<Item>(session(), std::move(data));
}

}  // namespace outlook
