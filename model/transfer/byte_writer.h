// Builds the bytes of a transfer file: little-endian integers, IEEE doubles and UTF-16LE
// strings with their terminating zero unit.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// L of a text: 2 x its length + 2, the bytes it takes with its zero unit; -1 when that does
// not fit the file's 32-bit lengths.
int32_t ItemFileStringSize(const QString& text);

class ByteWriter {
 public:
  void Byte(uint8_t value) { bytes_.append(static_cast<char>(value)); }
  void Zeros(qsizetype count) { bytes_.append(count, '\0'); }
  void Int16(int16_t value);
  void Int32(int32_t value);
  void Int64(int64_t value);
  void Double(double value);
  // The text's units and one zero unit: ItemFileStringSize(text) bytes.
  void String(const QString& text);

  const QByteArray& bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};
