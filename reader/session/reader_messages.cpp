#include "reader/session/reader_messages.h"

#include <algorithm>

#include "reader/protocol/folder_kind.h"

namespace reader {
namespace {

// The longest text a slot holds whole; a longer one is cut shorter still, to 1022 units.
constexpr qsizetype kWholeUnits = kSlotUnits - 1;
constexpr qsizetype kCutUnits = kSlotUnits - 2;

}  // namespace

void WriteSlot(TextSlot& slot, const QString& text) {
  std::fill(slot, slot + kSlotUnits, u'\0');
  qsizetype units = text.size() <= kWholeUnits ? text.size() : kCutUnits;
  std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), units, slot);
}

void InitFolderRecord(ST_GW_FOLDER_MSG& record) {
  std::fill(std::begin(record.name), std::end(record.name), u'\0');
  record.kind = 0;
  record.displayCode = 0;
  record.parentId = folder_numbering::kAccountRootParent;
  record.ownId = 0;
  record.accountId = 0;
}

void InitListRow(ST_GW_LIST_ROW& row) { std::memset(&row, 0, sizeof row); }

}  // namespace reader
