// What a listing or transfer could not read of a folder's items: its item collection as a whole,
// items of it, or items the collection may lack because GroupWise could not check it against its
// post office. The walk goes on past an item it cannot read, so that every readable item still
// reaches Tidemark; the folder then ends as failed, with the text of what was not read.
#pragma once

#include <QString>

#include "platform/com/collection_walk.h"
#include "platform/com/dispatch_driver.h"

namespace reader {

class UnreadItems {
 public:
  // The folder's collection step, with the error text its reads left (the walks empty the text
  // before the step, so that it names the step's own failure): without the collection or its
  // count, none of the folder's items can be offered. A collection that may lack items says why
  // when its items have been read (a check of the post office may run while they are).
  UnreadItems(com::DispatchDriver& collection, const com::CollectionWalk& walk, const QString& errorText);
  // A folder whose collection never came.
  static UnreadItems NoCollection(const QString& errorText);

  // The item at the index; one that does not come is counted, with why.
  com::DispatchDriver Read(const com::CollectionWalk& walk, int index, QString& errorText);
  // An item that came without what it stands for (a trash entry without its message).
  void Count(const QString& errorText);

  // Empty when every item of the folder's count was read.
  QString Text(int count) const;

 private:
  UnreadItems() = default;

  bool collectionUnread_ = false;
  int items_ = 0;
  QString reason_;  // of the first failure
  mutable com::DispatchDriver collection_;  // asked why it may lack items
};

}  // namespace reader
