// What the messages table itself holds for each folder and each user's trash, counted in one scan
// that goes by no index, and which attachments the attachments table holds for each message. A
// look-up through an index that finds fewer, more or other rows has met damage in the index:
// SQLite's own checks pass over an index whose keys a flipped byte changed, and its look-ups then
// miss rows without an error.
#pragma once

#include <cstdint>
#include <memory>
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

  // This census with the rows the tables gained since it was read whole: those past its highest
  // ids, read by the ids alone, so that what another program adds to the file costs what it adds.
  // Rows that were changed or removed in place are not seen: where a list does not agree with an
  // extended census, the tables are read whole again before the index is taken for damaged.
  ItemCensus Extended(Database& db) const;
  // Whether the tables were read whole for this census, not extended.
  bool whole() const { return !added_; }

  // The folder's messages outside the trash, and the outgoing ones among them.
  ItemTally Folder(RowId folder) const;
  ItemTally OutgoingIn(RowId folder) const;
  ItemTally Trash(RowId user) const;
  // Every folder that holds messages outside the trash, as the messages name it.
  std::vector<RowId> Folders() const;
  // The ids of the message's attachments, ascending.
  std::vector<RowId> Attachments(RowId message) const;

 private:
  // The rows of the tables past the ids given.
  struct Rows {
    Rows(Database& db, RowId afterMessage, RowId afterAttachment);

    std::unordered_map<RowId, ItemTally> folders;
    std::unordered_map<RowId, ItemTally> outgoing;
    std::unordered_map<RowId, ItemTally> trash;  // by user
    PartCensus attachments;
    RowId lastMessage = 0;
  };
  ItemCensus(std::shared_ptr<const Rows> whole, std::shared_ptr<const Rows> added)
      : whole_(std::move(whole)), added_(std::move(added)) {}
  ItemTally Tally(std::unordered_map<RowId, ItemTally> Rows::*map, RowId key) const;

  std::shared_ptr<const Rows> whole_;
  std::shared_ptr<const Rows> added_;  // past the whole census's last ids
};

}  // namespace groupwise::store
