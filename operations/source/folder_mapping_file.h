// "FolderMapping.dat" in the program folder: the pairs that rename GroupWise folders to Outlook
// folder names in export targets. UTF-16LE without a byte-order mark; one pair a line: the
// GroupWise name, "<<Maping To>>", the Outlook name, then U+000A U+000D. Reading stops at the
// first empty line.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

struct FolderMappingPair {
  QString groupWiseName;
  QString outlookName;

  bool operator==(const FolderMappingPair&) const = default;
};

inline constexpr char16_t kFolderMappingSeparator[] = u"<<Maping To>>";

// The program folder + "/FolderMapping.dat".
QString FolderMappingFilePath();

// The pairs of the file's contents, by the reading rules above.
std::vector<FolderMappingPair> ParseFolderMapping(const QByteArray& contents);
QByteArray SerializeFolderMapping(const std::vector<FolderMappingPair>& pairs);

// The pairs of the file; none when it is missing, unreadable or implausibly large.
std::vector<FolderMappingPair> ReadFolderMappingFile(const QString& path);
// Replaces the file with the pairs as a whole. False with the reason in *error when it could not
// be written; the earlier file then stays as it was.
bool WriteFolderMappingFile(const QString& path, const std::vector<FolderMappingPair>& pairs, QString* error);
