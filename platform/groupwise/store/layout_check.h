// Whether an open file has the layout of a post office, checked before anything reads its
// tables: a file from elsewhere could put views, triggers or virtual tables where the tables
// are, which would run what the file says.
#pragma once

#include "platform/groupwise/store/database.h"

namespace groupwise::store {

// Raises StoreError naming the file when it holds a view, a trigger or a virtual table.
void RefuseActiveObjects(Database& db);

// Raises StoreError naming the file when a table of the layout is missing or has other columns.
// Tables of no concern to the layout are left alone.
void CheckTables(Database& db);

}  // namespace groupwise::store
