// Table contexts (MS-PST 2.3.4): rows of fixed-width cells with a row index, the row matrix in
// the heap or, when large, in a subnode whose blocks each hold whole rows.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "formats/mapi/prop_type.h"
#include "formats/pst/ltp/property_context.h"

namespace pst::ltp {

// Every row carries its ID (PidTagLtpRowId) and version (PidTagLtpRowVer).
constexpr uint16_t kRowIdProp = 0x67F2;
constexpr uint16_t kRowVersionProp = 0x67F3;

struct TableContent {
  std::vector<mapi::PropTag> columns;
  std::vector<PropertyMap> rows;
};

TableContent ReadTableContext(ndb::NodeDatabase& db, const NodeData& node);
// Cells whose type differs from their column's are left out. Rows need kRowIdProp.
std::vector<std::vector<uint8_t>> WriteTableContext(ndb::NodeDatabase& db, const TableContent& table,
                                                    SubnodeBuilder& subnodes);

// Rows added to or changed in a table already in the file, writing only the blocks they touch:
// the heap pages the new values, the row index's right edge and the changed rows land on,
// the row matrix's last blocks and the trees above them. Nothing else of the table is read.
class TableEditor {
 public:
  TableEditor(ndb::NodeDatabase& db, const ndb::NodeEntry& node);
  ~TableEditor();
  std::vector<mapi::PropTag> Columns() const;
  // Whether rows from this ID up can go at the end: the rows are in a subnode of whole blocks
  // (small tables keep them in the heap and are cheaper written whole), the ID is above every
  // other, and the index can hold one more position.
  bool CanAppend(uint32_t firstRowId, size_t rows);
  void AppendRow(const PropertyMap& row);
  // Whether rows can be changed where they are (their matrix is in a subnode).
  bool CanUpdate() const;
  // Gives the row with the same PidTagLtpRowId new cells; false when there is none.
  bool UpdateRow(const PropertyMap& row);
  // Writes what changed and puts the node.
  void Finish();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pst::ltp
