/*
 * Gathers what a folder's walk failed to read and turns it into one message. A folder without its
 * collection or a counted walk is marked wholly unread. Otherwise, each Read that yields no item
 * and each Count call adds one unread item, keeping the first failure's reason. Text joins that
 * with the text the kept collection gives for unchecked items.
 */
#include "reader/session/unread_items.h"

#include "reader/session/gw_calls.h"

namespace reader {

UnreadItems::UnreadItems(com::DispatchDriver& collection, const com::CollectionWalk& walk, const QString& errorText) {
  // An uncounted walk counts like a missing collection, so collection_ stays empty and Text never
  // queries it.
  if (collection.IsEmpty() || !walk.counted()) {
    collectionUnread_ = true;
    reason_ = errorText;
    return;
  }
  collection_ = collection;
}

UnreadItems UnreadItems::NoCollection(const QString& errorText) {
  UnreadItems unread;
  unread.collectionUnread_ = true;
  unread.reason_ = errorText;
  return unread;
}

com::DispatchDriver UnreadItems::Read(const com::CollectionWalk& walk, int index, QString& errorText) {
  // Cleared first, so a reason recorded for this read comes from this read and not an earlier one.
  errorText.clear();
  com::DispatchDriver item = walk.ItemAt(index);
  if (item.IsEmpty()) Count(errorText);
  return item;
}

void UnreadItems::Count(const QString& errorText) {
  ++items_;
  // Later failures raise the count but keep the first reason.
  if (reason_.isEmpty()) reason_ = errorText;
}

QString UnreadItems::Text(int count) const {
  QString text;
  if (collectionUnread_)
    text = QStringLiteral("The items of this folder cannot be read.");
  else if (items_ > 0)
    text = QStringLiteral("%1 of the %2 items of this folder cannot be read.").arg(items_).arg(count);
  if (!text.isEmpty() && !reason_.isEmpty()) text += u' ' + reason_;
  // A GroupWise without the member has checked nothing it could tell of.
  QString unchecked;
  if (!collection_.IsEmpty()) gw::Guarded([&] { unchecked = gw::GetText(collection_, member::kCollectionUnchecked); });
  if (unchecked.isEmpty()) return text;
  // One reason given for both says it once, at the end.
  if (!reason_.isEmpty() && unchecked.endsWith(reason_) && text.endsWith(u' ' + reason_)) text.chop(reason_.size() + 1);
  return text.isEmpty() ? unchecked : text + u' ' + unchecked;
}

}  // namespace reader
