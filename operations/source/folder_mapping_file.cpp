/*
 * Reads and writes the folder-mapping file as raw UTF-16LE bytes, encoded and decoded by hand,
 * with one pair per line joined by kFolderMappingSeparator. ParseFolderMapping splits on U+000A,
 * trims blanks from each line and stops at the first empty one. SerializeFolderMapping ends each
 * pair with U+000A U+000D, so the U+000D begins the next line and is trimmed away on reading.
 * Reading refuses files above kMaxFileBytes, and writing goes through WriteFileAtomically and
 * turns its std::system_error into error text.
 */
#include "operations/source/folder_mapping_file.h"

#include <QFile>
#include <QStringView>
#include <QtEndian>
#include <system_error>

#include "common/atomic_file.h"
#include "model/helpers/folders.h"

namespace {

// A mapping file holds a few dozen short lines; anything near this size is not one.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
// The U+000D follows the U+000A, so on reading it lands at the start of the next line, where
// TrimLine strips it.
constexpr char16_t kLineEnd[] = u"\n\r";

bool IsLineBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

QStringView TrimLine(QStringView line) {
  while (!line.isEmpty() && IsLineBlank(line.front())) line = line.sliced(1);
  while (!line.isEmpty() && IsLineBlank(line.back())) line.chop(1);
  return line;
}

QString DecodeUtf16Le(const QByteArray& contents) {
  // Two bytes make one code unit; an odd trailing byte is dropped.
  QString text(contents.size() / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i)
    text[i] = QChar(qFromLittleEndian<quint16>(contents.constData() + 2 * i));
  return text;
}

void AppendUtf16Le(QByteArray& out, QStringView text) {
  for (QChar c : text) {
    char unit[2];
    qToLittleEndian<quint16>(c.unicode(), unit);
    out.append(unit, 2);
  }
}

}  // namespace

QString FolderMappingFilePath() {
  return GetProgramFolder() + QStringLiteral("/FolderMapping.dat");
}

std::vector<FolderMappingPair> ParseFolderMapping(const QByteArray& contents) {
  const QString text = DecodeUtf16Le(contents);
  const QStringView separator(kFolderMappingSeparator);
  std::vector<FolderMappingPair> pairs;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0) end = text.size();
    const QStringView line = TrimLine(QStringView(text).sliced(start, end - start));
    start = end + 1;
    // A blank line ends the list, so pairs written after one are never read; the "\r" left after
    // the final line also trims to empty and ends the loop.
    if (line.isEmpty()) break;
    const qsizetype at = line.indexOf(separator);
    // A line without the separator, or with nothing before it, is skipped; an empty Outlook name
    // is still accepted.
    if (at <= 0) continue;
    // Splits at the first separator and keeps blanks around it: "Inbox<<Maping To>>Mail" gives
    // {"Inbox", "Mail"}, while "Inbox <<Maping To>> Mail" keeps the spaces.
    pairs.push_back({line.first(at).toString(), line.sliced(at + separator.size()).toString()});
  }
  return pairs;
}

QByteArray SerializeFolderMapping(const std::vector<FolderMappingPair>& pairs) {
  QByteArray out;
  for (const FolderMappingPair& pair : pairs) {
    AppendUtf16Le(out, pair.groupWiseName);
    AppendUtf16Le(out, kFolderMappingSeparator);
    AppendUtf16Le(out, pair.outlookName);
    AppendUtf16Le(out, kLineEnd);
  }
  return out;
}

std::vector<FolderMappingPair> ReadFolderMappingFile(const QString& path) {
  QFile file(path);
  // A missing, unreadable or oversized file gives the same empty list as an empty file.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return {};
  return ParseFolderMapping(file.read(kMaxFileBytes));
}

bool WriteFolderMappingFile(const QString& path, const std::vector<FolderMappingPair>& pairs, QString* error) {
  // Written aside and renamed over the old file, so a failed write never leaves half a list.
  try {
    // The path is passed in the local 8-bit file name encoding, and the serialized bytes are
    // passed with their full size.
    common::WriteFileAtomically(QFile::encodeName(path).toStdString(), SerializeFolderMapping(pairs).toStdString());
    return true;
  } catch (const std::system_error& e) {
    // Only std::system_error is caught; the message comes from its error code.
    if (error) *error = QString::fromLocal8Bit(e.code().message().c_str());
    return false;
  }
}
