/*
 * Collects the statement's owner and id pairs, sorts them by owner then id, and splits them into
 * two parallel vectors, so each owner's ids form one contiguous ascending run.
 */
#include "platform/groupwise/store/part_census.h"

#include <algorithm>
#include <utility>

#include "platform/groupwise/store/database.h"

namespace groupwise::store {

PartCensus::PartCensus(Database& db, const char* sql, const std::vector<SqlValue>& params) {
  std::vector<std::pair<RowId, RowId>> rows;
  db.Run(sql, params, [&](const Row& row) {
    rows.emplace_back(row.Int(0), row.Int(1));
    lastId_ = std::max(lastId_, row.Int(1));
  });
  std::sort(rows.begin(), rows.end());
  owners_.reserve(rows.size());
  ids_.reserve(rows.size());
  for (const auto& [owner, id] : rows) {
    owners_.push_back(owner);
    ids_.push_back(id);
  }
}

std::span<const RowId> PartCensus::Of(RowId owner) const {
  // equal_range on owners_ finds the run; the same offsets into ids_ give its ids, an empty span
  // for an unknown owner.
  const auto [first, last] = std::equal_range(owners_.begin(), owners_.end(), owner);
  return std::span<const RowId>(ids_).subspan(static_cast<size_t>(first - owners_.begin()),
                                              static_cast<size_t>(last - first));
}

}  // namespace groupwise::store
