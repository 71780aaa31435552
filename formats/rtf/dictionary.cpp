/*
 * Fills the ring with the shared prefix and adds bytes after it, wrapping at kSize.
 */
#include "formats/rtf/dictionary.h"

#include <string_view>

namespace rtf {
namespace {

constexpr std::string_view kInitialText =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern "
    "\\fscript \\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0"
    "\\blue0\r\n\\par \\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";

}  // namespace

Dictionary::Dictionary() {
  for (char c : kInitialText) bytes_[write_++] = static_cast<uint8_t>(c);
  filled_ = write_;
}

void Dictionary::Put(uint8_t byte) {
  bytes_[write_] = byte;
  // write_ wraps to 0 after the last slot, while filled_ stops at kSize once the ring has gone all
  // the way round.
  write_ = (write_ + 1) % kSize;
  if (filled_ < kSize) ++filled_;
}

}  // namespace rtf
