/*
 * Reads a property record's value file in the way its file mode names, and picks a set's subject
 * as the first non-empty text among three subject properties of its plain list.
 */
#include "builder/property_value_files.h"

#include <QFile>
#include <QStringDecoder>

#include "formats/mapi/prop_ids.h"

namespace {

std::optional<QByteArray> ReadWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// The text of the first record in the plain list whose tag equals id; empty for no list or no
// match, so a later record with the same tag is never returned.
QString FirstText(const CQvGWPropertySet& set, int32_t id) {
  if (!set.plainList) return {};
  for (const auto& record : *set.plainList) {
    if (record->tag == id) return record->textValue;
  }
  return {};
}

}  // namespace

QString ReadTextFile(const CQvGWPropertyData& record) {
  if (record.valueFilePath.isEmpty()) return {};
  if (record.fileMode != kFileModeBinary && record.fileMode != kFileModeText && record.fileMode != kFileModeUtf8)
    return {};
  const auto bytes = ReadWholeFile(record.valueFilePath);
  if (!bytes) return {};
  // Binary and text modes decode each byte as one Latin-1 character.
  if (record.fileMode != kFileModeUtf8) return QString::fromLatin1(*bytes);
  // A byte-order mark names the encoding; without one the file is UTF-8.
  const auto encoding = QStringConverter::encodingForData(*bytes);
  QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8), QStringConverter::Flag::ConvertInitialBom);
  QString text = decoder.decode(*bytes);
  // With ConvertInitialBom the decoder keeps the mark as a leading U+FEFF, which is removed here
  // so the text starts with its first real character.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

std::optional<QByteArray> ReadBinaryFile(const CQvGWPropertyData& record) {
  if (record.valueFilePath.isEmpty()) return std::nullopt;
  if (record.fileMode == kFileModeBinary || record.fileMode == kFileModeText)
    return ReadWholeFile(record.valueFilePath);
  if (record.fileMode != kFileModeUtf8) return std::nullopt;
  auto bytes = ReadWholeFile(record.valueFilePath);
  // For example the bytes 'H',0,'i',0 become "Hi"; any non-zero bytes, a byte-order mark's among
  // them, stay.
  if (bytes) bytes->removeIf([](char c) { return c == '\0'; });
  return bytes;
}

QString GetSubject(const CQvGWPropertySet& set) {
  for (int32_t id : {mapi::id::kSubject, mapi::id::kNormalizedSubject, mapi::id::kConversationTopic}) {
    QString text = FirstText(set, id);
    if (!text.isEmpty()) return text;
  }
  return {};
}
