// Which rows of a table belong to each of their owners (the attachments of each message, the
// entries of each address book), from one scan that goes by no index and reads only the start of
// each row. A look-up of an owner's rows through an index that finds other rows has met damage
// in the index; the census's ids then lead to the rows through the table itself.
#pragma once

#include <limits>
#include <span>
#include <vector>

#include "platform/groupwise/store/database.h"

#include "platform/groupwise/store/records.h"

namespace groupwise::store {

class PartCensus {
 public:
  // The statement's rows are each an owner and the id of its row, read from the table NOT
  // INDEXED; raises StoreError when the table cannot be read whole.
  PartCensus(Database& db, const char* sql, const std::vector<SqlValue>& params = {});

  // The ids of the owner's rows, ascending.
  std::span<const RowId> Of(RowId owner) const;
  // The highest id read (the lowest id there is when none was).
  RowId LastId() const { return lastId_; }

 private:
  // Both by owner, then id.
  std::vector<RowId> owners_;
  std::vector<RowId> ids_;
  RowId lastId_ = std::numeric_limits<RowId>::min();
};

}  // namespace groupwise::store
