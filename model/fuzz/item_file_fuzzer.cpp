// Feeds arbitrary bytes to the item transfer file reader. An item it reads must write, read
// back and write the very same bytes again.
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "model/item/item.h"
#include "model/item/owned_file.h"
#include "model/transfer/item_file_reader.h"
#include "model/transfer/item_file_writer.h"
#include "model/transfer/whole_file.h"

// An item read owns the files its transfer file names and removes them when it goes, and fuzz
// input names whatever it likes: this definition takes the place of the library's, so nothing
// is ever removed here.
void RemoveOwnedFile(const QString&) {}

namespace {

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "item file round trip: %s\n", what);
  std::abort();
}

QByteArray Written(CQvGWItem& item) {
  static QTemporaryDir dir;
  static const QString path = dir.filePath(QStringLiteral("item.bin"));
  QByteArray bytes;
  if (WriteItemFile(&item, path, {}).isEmpty() || !ReadWholeFile(path, bytes)) Fault("an item read cannot be written");
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CQvGWItem item;
  QString errorText;
  const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (!ReadItemBytes(&item, input, errorText)) return 0;
  const QByteArray written = Written(item);
  CQvGWItem again;
  if (!ReadItemBytes(&again, written, errorText)) Fault("what was written does not read back");
  if (Written(again) != written) Fault("what was read back writes other bytes");
  return 0;
}
