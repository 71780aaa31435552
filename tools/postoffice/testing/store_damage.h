// Damage done to a post office file as a failing disk or a torn copy would do it, for the tests
// of its readers: bytes overwritten where SQLite keeps a page's own structure. The file's change
// counter moves as well, so that a reader that has the file open reads the damaged pages anew.
#pragma once

#include <QString>

namespace postoffice::testing {

enum class DamagedPages {
  All,       // every page of the table or index: nothing of it can be read
  Overflow,  // the pages that carry the large values of its rows: those rows cannot be read whole
};

// Raises std::runtime_error when the file holds no such table or index.
void DamagePages(const QString& path, const char* tableOrIndex, DamagedPages which);

// One page of the index holds fewer entries than it did: readers that go by the index miss rows
// without an error, and SQLite's quick check finds the damage.
void DropIndexEntries(const QString& path, const char* index);

}  // namespace postoffice::testing
