// Reads a transfer file's bytes without ever trusting a length or a count: every piece is
// checked against the bytes that are left, and the first failure is kept with its offset.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class ByteReader {
 public:
  explicit ByteReader(const QByteArray& bytes) : bytes_(bytes) {}

  // A fixed block of size bytes; null (and failed) when fewer are left.
  const uchar* Block(qsizetype size, const char* what);
  // A string of byteLength bytes: the UTF-16LE units up to the first zero unit. The length
  // must be even, not negative and within the bytes left.
  bool String(int32_t byteLength, QString& text, const char* what);
  // A record count: not negative, and count records of at least minimumSize bytes must fit.
  bool Count(int32_t count, qsizetype minimumSize, const char* what);

  qsizetype left() const { return bytes_.size() - offset_; }
  bool failed() const { return !failure_.isEmpty(); }
  const QString& failure() const { return failure_; }
  bool Fail(const char* what);

 private:
  const QByteArray& bytes_;
  qsizetype offset_ = 0;
  QString failure_;
};

int16_t Int16At(const uchar* block, qsizetype offset);
int32_t Int32At(const uchar* block, qsizetype offset);
int64_t Int64At(const uchar* block, qsizetype offset);
double DoubleAt(const uchar* block, qsizetype offset);
