// What the messages table itself holds for each folder and each user's trash, counted in one scan
// that goes by no index, and which attachments the attachments table holds for each message. A
// look-up through an index that finds fewer, more or other rows has met damage in the index:
// SQLite's own checks pass over an index whose keys a flipped byte changed, and its look-ups then
// miss rows without an error.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/groupwise/store/part_census.h"
#include "platform/groupwise/store/records.h"

namespace groupwise::store {

class Database;

// How many rows, and which: the sum of their ids, each mixed so that one row taken for another
// shows.
struct ItemTally {
  int64_t count = 0;
  uint64_t mixedIds = 0;

  static ItemTally Of(const std::vector<RowId>& ids);
  void Add(RowId id);
  ItemTally& operator+=(const ItemTally& other);
  bool operator==(const ItemTally&) const = default;
};

class ItemCensus {
 public:
  // Reads the tables' rows but not their large values; raises StoreError when one cannot be read
  // whole.
  explicit ItemCensus(Database& db);

  // The folder's messages outside the trash, and the outgoing ones among them.
  ItemTally Folder(RowId folder) const;
  ItemTally OutgoingIn(RowId folder) const;
  ItemTally Trash(RowId user) const;
  // Every folder that holds messages outside the trash, as the messages name it.
  std::vector<RowId> Folders() const;
  std::span<const RowId> Attachments(RowId message) const { return attachments_.Of(message); }

 private:
  std::unordered_map<RowId, ItemTally> folders_;
  std::unordered_map<RowId, ItemTally> outgoing_;
  std::unordered_map<RowId, ItemTally> trash_;  // by user
  PartCensus attachments_;
};

}  // namespace groupwise::store
