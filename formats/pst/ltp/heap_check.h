// Checks that every heap keeps the layout Outlook gives it, which other readers take for
// granted (some never finish reading a file otherwise): a property context's B-tree header is
// its first allocation (HID 0x20) and its user root; a table's row-index header is the first
// allocation and its TCINFO, the user root, the second (0x40).
#pragma once

#include <string>
#include <vector>

#include "formats/pst/ltp/heap.h"
#include "formats/pst/ndb/node_database.h"

namespace pst::ltp {

// What is out of place in one heap; empty when nothing is.
std::string HeapLayoutProblem(const HeapReader& heap);

// Every heap of every node and subnode that is out of place or unreadable, one line each.
std::vector<std::string> CheckHeapLayouts(ndb::NodeDatabase& db);

// The whole file: the node database's check, then every heap's layout.
std::vector<std::string> CheckFile(ndb::NodeDatabase& db);

}  // namespace pst::ltp
