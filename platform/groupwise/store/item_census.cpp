#include "platform/groupwise/store/item_census.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "platform/groupwise/store/database.h"
#include "platform/members/groupwise_values.h"

namespace groupwise::store {
namespace {

// SplitMix64's finalizer: neighbouring ids land far apart, so a sum of mixed ids stays the same
// only for the same rows.
uint64_t Mixed(RowId id) {
  uint64_t z = static_cast<uint64_t>(id) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

ItemTally ItemTally::Of(const std::vector<RowId>& ids) {
  ItemTally tally;
  for (RowId id : ids) tally.Add(id);
  return tally;
}

void ItemTally::Add(RowId id) {
  ++count;
  mixedIds += Mixed(id);
}

ItemTally& ItemTally::operator+=(const ItemTally& other) {
  count += other.count;
  mixedIds += other.mixedIds;
  return *this;
}

// The ids are the tables' own keys: past a key, the rows are found without any index.
ItemCensus::Rows::Rows(Database& db, RowId afterMessage, RowId afterAttachment)
    : attachments(db, "SELECT message, id FROM attachments NOT INDEXED WHERE id > ?1", {afterAttachment}),
      lastMessage(afterMessage) {
  // The tests are SQL's own, as the look-ups make them. The columns lie at the start of each row,
  // on the table's own pages: the pages of the rows' large values are not read.
  db.Run("SELECT id, user, folder, in_trash = 0, in_trash = 1, box_type = ?1 FROM messages NOT INDEXED WHERE id > ?2",
         {int64_t{box_type::kOutgoing}, afterMessage}, [&](const Row& row) {
           const RowId id = row.Int(0);
           lastMessage = std::max(lastMessage, id);
           if (row.Int(4) != 0) trash[row.Int(1)].Add(id);
           if (row.IsNull(2) || row.Int(3) == 0) return;
           folders[row.Int(2)].Add(id);
           if (row.Int(5) != 0) outgoing[row.Int(2)].Add(id);
         });
}

ItemCensus::ItemCensus(Database& db)
    : whole_(std::make_shared<const Rows>(db, std::numeric_limits<RowId>::min(), std::numeric_limits<RowId>::min())) {}

ItemCensus ItemCensus::Extended(Database& db) const {
  return ItemCensus(whole_, std::make_shared<const Rows>(db, whole_->lastMessage, whole_->attachments.LastId()));
}

ItemTally ItemCensus::Tally(std::unordered_map<RowId, ItemTally> Rows::*map, RowId key) const {
  ItemTally tally;
  for (const Rows* rows : {whole_.get(), added_.get()}) {
    if (!rows) continue;
    auto found = (rows->*map).find(key);
    if (found != (rows->*map).end()) tally += found->second;
  }
  return tally;
}

ItemTally ItemCensus::Folder(RowId folder) const { return Tally(&Rows::folders, folder); }

ItemTally ItemCensus::OutgoingIn(RowId folder) const { return Tally(&Rows::outgoing, folder); }

ItemTally ItemCensus::Trash(RowId user) const { return Tally(&Rows::trash, user); }

std::vector<RowId> ItemCensus::Folders() const {
  std::unordered_set<RowId> folders;
  for (const Rows* rows : {whole_.get(), added_.get()})
    if (rows)
      for (const auto& [folder, tally] : rows->folders) folders.insert(folder);
  return {folders.begin(), folders.end()};
}

std::vector<RowId> ItemCensus::Attachments(RowId message) const {
  const std::span<const RowId> held = whole_->attachments.Of(message);
  std::vector<RowId> ids(held.begin(), held.end());
  if (added_) {
    // Past the whole census's ids: every id added is higher than those it holds.
    const std::span<const RowId> added = added_->attachments.Of(message);
    ids.insert(ids.end(), added.begin(), added.end());
  }
  return ids;
}

}  // namespace groupwise::store
