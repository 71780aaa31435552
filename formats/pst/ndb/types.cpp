#include "formats/pst/ndb/types.h"

#include <cstdio>

namespace pst::ndb {

namespace {
// ANSI offsets are 32 bits, and the format keeps ANSI files under 2 GB.
constexpr uint64_t kAnsiLimit = 0x7FFFFFFFull;
constexpr uint64_t kUnicodeLimit = uint64_t{1} << 50;

const Layout kUnicode{FileFormat::Unicode, 8, 564, 16, 488, 16, 8176, 24, 32, 24, kUnicodeLimit};
const Layout kAnsi{FileFormat::Ansi, 4, 512, 12, 496, 12, 8180, 12, 16, 12, kAnsiLimit};
}  // namespace

const Layout& Layout::For(FileFormat format) {
  return format == FileFormat::Unicode ? kUnicode : kAnsi;
}

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace pst::ndb
