/*
 * Reads a UTF-16 text slot up to its first NUL, or all 1024 units when none.
 */
#include "reader/protocol/reader_protocol.h"

#include <algorithm>

namespace reader {

QString SlotText(const TextSlot& slot) {
  const char16_t* end = std::find(std::begin(slot), std::end(slot), u'\0');
  return QString::fromUtf16(slot, end - slot);
}

}  // namespace reader
