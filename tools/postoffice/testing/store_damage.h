// Damage done to a post office file, for the tests of its readers: rows changed behind the
// builder's back, and bytes overwritten where SQLite keeps a page's own structure, as a failing
// disk or a torn copy would. When pages are damaged the file's change counter moves as well, so
// that a reader that has the file open reads them anew.
#pragma once

#include <QString>

namespace postoffice::testing {

enum class DamagedPages {
  All,        // every page of the table or index: nothing of it can be read
  Overflow,   // the pages that carry the large values of its rows: those rows cannot be read whole
  FirstLeaf,  // the page of its lowest keys: the rows on it cannot be read, nor the table scanned
};

// A change made with SQL behind the builder's back, as another program could make it; raises
// std::runtime_error with SQLite's words when the statements fail.
void EditStore(const QString& path, const QString& sql);

// Raises std::runtime_error when the file holds no such table or index.
void DamagePages(const QString& path, const char* tableOrIndex, DamagedPages which);

// The serial type of one value in the record of a table's row says the value runs past the
// record's end, as one damaged byte would make it: that value and those after it cannot be read,
// those before it can. column counts the table's columns from 0 (a rowid alias among them);
// raises std::runtime_error when no row is found or its record is too long to damage so.
struct RowValueDamage {
  const char* table;
  const char* row;  // an SQL condition that selects the row
  int column;
};
void DamageRowValue(const QString& path, const RowValueDamage& damage);

// One page of the index (or of a table without rowids, which SQLite keeps as one) holds fewer
// entries than it did: readers that go by it miss rows without an error, and SQLite's quick check
// finds the damage.
void DropIndexEntries(const QString& path, const char* index);

// One value of the key that an index holds for a row.
struct IndexKeyChange {
  const char* index;
  const char* row;    // an SQL condition that selects the row in the index's table
  int column;         // of the index, from 0, the rowid last
  const char* value;  // an SQL expression of the new integer
};

// The value becomes the new one, in the bytes the old one took, as one damaged byte would make it:
// look-ups through the index miss the row, or rows beside it, or find it where it does not belong,
// without an error, and SQLite's quick check finds nothing wrong. Raises std::runtime_error when
// no row or entry is found or the value does not fit.
void ChangeIndexKey(const QString& path, const IndexKeyChange& change);

}  // namespace postoffice::testing
