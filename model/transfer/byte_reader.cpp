/*
 * Reads typed values from a byte array at an advancing offset. The first failure stores a text
 * naming what was read and where, and after it every read fails at once, so a caller can chain
 * reads and check only at the end. The free At functions decode little-endian values at an offset
 * inside a block.
 */
#include "model/transfer/byte_reader.h"

#include <QtEndian>
#include <bit>

bool ByteReader::Fail(const char* what) {
  if (failure_.isEmpty())
    failure_ = QStringLiteral("%1 at byte %2").arg(QString::fromLatin1(what)).arg(offset_);
  return false;
}

const uchar* ByteReader::Block(qsizetype size, const char* what) {
  if (failed()) return nullptr;
  if (size > left()) {
    Fail(what);
    return nullptr;
  }
  const auto* block = reinterpret_cast<const uchar*>(bytes_.constData()) + offset_;
  offset_ += size;
  return block;
}

bool ByteReader::String(int32_t byteLength, QString& text, const char* what) {
  if (failed()) return false;
  // Checked before Block, so a negative, odd or too long length fails with this text and consumes
  // nothing.
  if (byteLength < 0 || byteLength % 2 != 0 || byteLength > left()) return Fail(what);
  const uchar* raw = Block(byteLength, what);
  qsizetype units = byteLength / 2;
  qsizetype length = 0;
  while (length < units && qFromLittleEndian<char16_t>(raw + 2 * length) != 0) ++length;
  text.resize(length);
  for (qsizetype i = 0; i < length; ++i) text[i] = QChar(qFromLittleEndian<char16_t>(raw + 2 * i));
  return true;
}

bool ByteReader::Count(int32_t count, qsizetype minimumSize, const char* what) {
  if (failed()) return false;
  // Multiplied in 64 bits so a count such as 0x7fffffff times an entry size cannot wrap to a small
  // value and pass.
  if (count < 0 || static_cast<qint64>(count) * minimumSize > left()) return Fail(what);
  return true;
}

int16_t Int16At(const uchar* block, qsizetype offset) { return qFromLittleEndian<int16_t>(block + offset); }
int32_t Int32At(const uchar* block, qsizetype offset) { return qFromLittleEndian<int32_t>(block + offset); }
int64_t Int64At(const uchar* block, qsizetype offset) { return qFromLittleEndian<int64_t>(block + offset); }
// The eight bytes are reinterpreted as a double, not converted from an integer.
double DoubleAt(const uchar* block, qsizetype offset) { return std::bit_cast<double>(Int64At(block, offset)); }
