// Table contexts (MS-PST 2.3.4): rows of fixed-width cells with a row index, the row matrix in
// the heap or, when large, in a subnode whose blocks each hold whole rows.
#pragma once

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

}  // namespace pst::ltp
