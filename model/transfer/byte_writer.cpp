/*
 * Appends little-endian integers, the bits of doubles and zero-terminated UTF-16LE strings to a
 * growing byte array, matching the offsets the reader's fixed-width accessors expect.
 */
#include "model/transfer/byte_writer.h"

#include <QtEndian>
#include <bit>
#include <limits>

int32_t ItemFileStringSize(const QString& text) {
  // The largest unit count whose size still fits: (2147483647 - 2) / 2 = 1073741822 units give
  // 2147483646 bytes; for example "abc" gives 8.
  constexpr qsizetype kMaxUnits = (std::numeric_limits<int32_t>::max() - 2) / 2;
  if (text.size() > kMaxUnits) return -1;
  return static_cast<int32_t>(2 * text.size() + 2);
}

void ByteWriter::Int16(int16_t value) {
  char raw[2];
  qToLittleEndian(value, raw);
  bytes_.append(raw, sizeof raw);
}

void ByteWriter::Int32(int32_t value) {
  char raw[4];
  qToLittleEndian(value, raw);
  bytes_.append(raw, sizeof raw);
}

void ByteWriter::Int64(int64_t value) {
  char raw[8];
  qToLittleEndian(value, raw);
  bytes_.append(raw, sizeof raw);
}

// The double's IEEE bits go out as one 64-bit integer.
void ByteWriter::Double(double value) { Int64(std::bit_cast<int64_t>(value)); }

// Surrogate pairs go out as two units; a text holding a zero unit reads back only up to it.
void ByteWriter::String(const QString& text) {
  for (QChar unit : text) {
    char raw[2];
    qToLittleEndian(unit.unicode(), raw);
    bytes_.append(raw, sizeof raw);
  }
  Zeros(2);
}
