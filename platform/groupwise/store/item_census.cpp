#include "platform/groupwise/store/item_census.h"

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

ItemTally TallyIn(const std::unordered_map<RowId, ItemTally>& tallies, RowId key) {
  auto found = tallies.find(key);
  return found == tallies.end() ? ItemTally{} : found->second;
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

ItemCensus::ItemCensus(Database& db) : attachments_(db, "SELECT message, id FROM attachments NOT INDEXED") {
  // The tests are SQL's own, as the look-ups make them. The columns lie at the start of each row,
  // on the table's own pages: the pages of the rows' large values are not read.
  db.Run("SELECT id, user, folder, in_trash = 0, in_trash = 1, box_type = ?1 FROM messages NOT INDEXED",
         {int64_t{box_type::kOutgoing}}, [&](const Row& row) {
           const RowId id = row.Int(0);
           if (row.Int(4) != 0) trash_[row.Int(1)].Add(id);
           if (row.IsNull(2) || row.Int(3) == 0) return;
           folders_[row.Int(2)].Add(id);
           if (row.Int(5) != 0) outgoing_[row.Int(2)].Add(id);
         });
}

ItemTally ItemCensus::Folder(RowId folder) const { return TallyIn(folders_, folder); }

ItemTally ItemCensus::OutgoingIn(RowId folder) const { return TallyIn(outgoing_, folder); }

ItemTally ItemCensus::Trash(RowId user) const { return TallyIn(trash_, user); }

std::vector<RowId> ItemCensus::Folders() const {
  std::vector<RowId> folders;
  folders.reserve(folders_.size());
  for (const auto& [folder, tally] : folders_) folders.push_back(folder);
  return folders;
}

}  // namespace groupwise::store
