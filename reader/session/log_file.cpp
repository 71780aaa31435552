#include "reader/session/log_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "model/helpers/folders.h"

namespace reader {
namespace {

// Each entry starts on a new line: "\n\r" written in text mode, so CR LF CR on disk.
constexpr char kEntryStart[] = "\r\n\r";

// 8-bit text: units up to U+00FF become one byte each; the entry ends at the first unit above.
QByteArray EntryText(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (QChar unit : text) {
    if (unit.unicode() > 0xFF) break;
    bytes.append(static_cast<char>(unit.unicode()));
  }
  return bytes;
}

}  // namespace

QString ProgramFolder() { return GetProgramFolder(); }

CQvLogFile::CQvLogFile(QString folder) : folder_(std::move(folder)) {}

bool CQvLogFile::Open() {
  std::lock_guard lock(mutex_);
  enabled_ = false;
  if (QFileInfo::exists(folder_ + '/' + kLogMarker)) {
    enabled_ = true;
    logPath_ = folder_ + '/' + QDateTime::currentDateTime().toString("dd_MM_yyyy HH_mm_ss") + ".txt";
  }
  return enabled_;
}

QString CQvLogFile::logPath() const {
  std::lock_guard lock(mutex_);
  return logPath_;
}

void CQvLogFile::WriteLine(const QString& text) { Write(logPath(), text); }

void CQvLogFile::WriteLine2(const QString& text) { Write(logPath() + ".txt", text); }

void CQvLogFile::Write(const QString& path, const QString& text) {
  std::lock_guard lock(mutex_);
  if (!enabled_) return;
  if (!QFileInfo::exists(folder_ + '/' + kStartMarker)) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) {
    // Off for the rest of the run, for both files.
    enabled_ = false;
    return;
  }
  // A failed seek or write loses this entry only.
  if (file.seek(file.size())) file.write(kEntryStart + EntryText(text));
}

}  // namespace reader
