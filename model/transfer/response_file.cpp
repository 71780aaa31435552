/*
 * Writes an answer file holding a flag byte, three zero bytes, the text's byte length and the
 * UTF-16LE text.
 */
#include "model/transfer/response_file.h"

#include "model/transfer/byte_writer.h"
#include "model/transfer/whole_file.h"

void WriteResponseFile(const QString& responsePath, const QString& errorText, const QString& savedPath) {
  bool isError = !errorText.isEmpty();
  const QString& text = isError ? errorText : savedPath;
  int32_t size = ItemFileStringSize(text);
  // A text too long for a 32-bit length writes nothing.
  if (size < 0) return;
  ByteWriter out;
  out.Byte(isError ? 1 : 0);
  out.Zeros(3);
  out.Int32(size);
  out.String(text);
  WriteWholeFile(responsePath, out.bytes());
}
