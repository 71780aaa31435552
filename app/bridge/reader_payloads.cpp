/*
 * Writes text into a fixed request slot, zero-filled and ending with a NUL unit.
 */
#include "app/bridge/reader_payloads.h"

#include <algorithm>

void CopyToSlot(TextSlot& slot, const QString& text) {
  std::fill(std::begin(slot), std::end(slot), u'\0');
  const qsizetype units = std::min<qsizetype>(text.size(), kSlotUnits - 1);
  std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), units, slot);
}
