#include "model/helpers/unique_path.h"

#include <dirent.h>

#include <QFile>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/helpers/file_names.h"
#include "model/helpers/folders.h"

namespace {

// Extensions longer than this are not extensions; the cut leaves the name room in its component.
constexpr qsizetype kMaxExtensionBytes = 128;

QString JoinFilePath(const QString& folder, const QString& name, const QString& extension) {
  QString path = folder + u'/' + name;
  if (!extension.isEmpty()) path += u'.' + extension;
  return path;
}

qsizetype Utf8Size(const QString& text) { return text.toUtf8().size(); }

// The name with the counter, cut so that name, counter and extension fit componentBytes.
QString CandidateName(const QString& name, const QString& counter, const QString& extension,
                      qsizetype componentBytes = kMaxComponentBytes) {
  qsizetype room = componentBytes - Utf8Size(counter) - (extension.isEmpty() ? 0 : 1 + Utf8Size(extension));
  return CutToUtf8Bytes(name, room) + counter;
}

// The most a file name in folder may take: a file name's most, less where the folder's path
// leaves less. A folder that leaves no room for a name and its extension keeps the file name's
// most, so the file's path is refused for its length where it is used.
qsizetype ComponentBytesIn(const QString& folder, const QString& extension) {
  const qsizetype room = kMaxPathBytes - PathBytes(folder + u'/');
  const qsizetype least = 1 + (extension.isEmpty() ? 0 : 1 + Utf8Size(extension));
  return room < least ? kMaxComponentBytes : std::min(room, kMaxComponentBytes);
}

// Counters tried with one lookup each before the folder is read once instead: many files of
// one name would otherwise cost a lookup for every one of them each time.
constexpr qint64 kLookupsBeforeReading = 8;
// Counters longer than this are left to the lookups.
constexpr int kMaxCounterDigits = 18;

// The counters that files of a name already carry in a folder, from one read of the folder.
class UsedCounters {
 public:
  UsedCounters(const QString& folder, const QString& name, const QString& extension, qsizetype componentBytes) {
    const QByteArray suffix = extension.isEmpty() ? QByteArray() : QFile::encodeName(u'.' + extension);
    // The counter's digits can take bytes from the name, so each length of counter has its stem.
    std::vector<QByteArray> stems(kMaxCounterDigits + 1);
    for (int digits = 1; digits <= kMaxCounterDigits; ++digits)
      stems[digits] = QFile::encodeName(CandidateName(name, QString(digits, u'1'), extension, componentBytes).chopped(digits));
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
      std::string_view file(entry->d_name);
      if (!file.ends_with(std::string_view(suffix.constData(), suffix.size()))) continue;
      file.remove_suffix(suffix.size());
      for (int digits = 1; digits <= kMaxCounterDigits; ++digits) {
        const std::string_view stem(stems[digits].constData(), stems[digits].size());
        if (file.size() != stem.size() + digits || !file.starts_with(stem) || file[stem.size()] == '0') continue;
        uint64_t counter = 0;
        const char* end = file.data() + file.size();
        const auto [stop, error] = std::from_chars(file.data() + stem.size(), end, counter);
        if (error == std::errc() && stop == end) used_.push_back(counter);
      }
    }
    ::closedir(dir);
    std::sort(used_.begin(), used_.end());
  }

  // The first counter from `counter` on that no file of the name carries.
  qint64 FirstFreeFrom(qint64 counter) const {
    auto it = std::lower_bound(used_.begin(), used_.end(), static_cast<uint64_t>(counter));
    for (; it != used_.end() && *it <= static_cast<uint64_t>(counter); ++it) counter = static_cast<qint64>(*it) + 1;
    return counter;
  }

 private:
  std::vector<uint64_t> used_;
};

}  // namespace

QString BuildUniqueFilePath(const QString& folder, QString& name, QString& extension) {
  name = RemoveInvalidFileNameChars(name);
  extension = CutToUtf8Bytes(RemoveInvalidFileNameCharsKeepDots(extension), kMaxExtensionBytes);
  if (name.isEmpty()) name = QStringLiteral("Unknown");
  while (extension.startsWith(u'.')) extension.remove(0, 1);
  while (extension.endsWith(u'.')) extension.chop(1);

  QString target = folder.startsWith(u'/') ? CreateFolderForPath(folder) : CreateSubFolder(GetProgramFolder(), folder);

  const qsizetype componentBytes = ComponentBytesIn(target, extension);

  // The exact path is tested: a cut can leave blanks at the end of the name or the start of the
  // extension, which a trimmed test would not see, and the file there would be overwritten.
  // Counters the folder shows in use are passed over unlooked-at; the one chosen is still
  // looked up, so the name is the first free one as a lookup of every counter would find it.
  QString candidate = CandidateName(name, QString(), extension, componentBytes);
  std::optional<UsedCounters> used;
  for (qint64 counter = 1; PathExists(JoinFilePath(target, candidate, extension)); ++counter) {
    if (counter > kLookupsBeforeReading) {
      if (!used) used.emplace(target, name, extension, componentBytes);
      counter = used->FirstFreeFrom(counter);
    }
    candidate = CandidateName(name, QString::number(counter), extension, componentBytes);
  }
  name = candidate;
  return JoinFilePath(target, name, extension);
}

QString NumberedName(const QString& name, qint64 counter) {
  return CandidateName(name, QString::number(counter), QString());
}

bool FileExists(QString folder, QString name, QString extension) {
  folder = folder.trimmed();
  name = name.trimmed();
  extension = extension.trimmed();
  if (name.isEmpty() || folder.isEmpty()) return false;
  return PathExists(JoinFilePath(WithoutTrailingSeparators(folder), name, extension));
}
