#include "operations/run/run_log.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/shown_value.h"
#include "common/unique_fd.h"
#include "model/helpers/folder_paths.h"

namespace {

Q_LOGGING_CATEGORY(lcRunLog, "tidemark.runlog")

// Runs started within the same second each get a file of their own.
constexpr int kNameAttempts = 100;

// A folder of ours below the state folder: made 0700 when missing, and refused unless it is a
// real folder (not a link) of this user.
bool EnsureOwnFolder(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

QString Now() {
  const QDateTime now = QDateTime::currentDateTime();
  return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

QString Quoted(const QString& value) { return u'"' + OnOneLine(ShownValue(value)) + u'"'; }

QString ShownFolder(const QString& folder) { return Quoted(ShownFolderPath(folder)); }

}  // namespace

QString RunLog::Folder() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  if (!base.startsWith(u'/')) base = QDir::homePath() + QStringLiteral("/.local/state");
  return base + QStringLiteral("/Tidemark/logs");
}

void RunLog::Begin(const QString& runName) {
  {
    std::lock_guard lock(mutex_);
    file_.close();
    path_.clear();
  }
  const QString folder = Folder();
  const QString parent = QFileInfo(folder).path();
  if (!QDir().mkpath(QFileInfo(parent).path()) || !EnsureOwnFolder(parent) || !EnsureOwnFolder(folder)) {
    qCWarning(lcRunLog).noquote() << "No run log: the folder" << folder << "cannot be used.";
    return;
  }
  const QString stem = folder + QStringLiteral("/run-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
  common::UniqueFd fd;
  QString path;
  for (int attempt = 1; attempt <= kNameAttempts && !fd.valid(); ++attempt) {
    path = stem + (attempt > 1 ? QStringLiteral("-%1").arg(attempt) : QString()) + QStringLiteral(".log");
    fd.Reset(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid() && errno != EEXIST) break;
  }
  std::lock_guard lock(mutex_);
  if (!fd.valid() || !file_.open(fd.Release(), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    qCWarning(lcRunLog).noquote() << "No run log: no new file can be made in" << folder;
    return;
  }
  path_ = path;
  file_.write((OnOneLine(runName) + u'\n' + QStringLiteral("Started ") + Now() + u'\n').toUtf8());
  file_.flush();
}

void RunLog::WriteLine(const QString& line) {
  std::lock_guard lock(mutex_);
  if (!file_.isOpen()) return;
  file_.write((line + u'\n').toUtf8());
  file_.flush();
}

void RunLog::ItemFailed(const QString& folder, const QString& subject, const QString& reason) {
  WriteLine(QStringLiteral("Item failed in %1, subject %2: %3").arg(ShownFolder(folder), Quoted(subject), OnOneLine(reason)));
}

void RunLog::ItemNotExported(const QString& folder, const QString& subject) {
  WriteLine(QStringLiteral("Item not exported in %1, subject %2").arg(ShownFolder(folder), Quoted(subject)));
}

void RunLog::FolderNotCompleted(const QString& folder, const QString& end, const QString& detail) {
  QString line = QStringLiteral("Folder %1 %2").arg(ShownFolder(folder), end);
  if (!detail.isEmpty()) line += QStringLiteral(": ") + OnOneLine(detail);
  WriteLine(line);
}

void RunLog::End(const QString& endText) {
  WriteLine(QStringLiteral("Ended ") + Now() + QStringLiteral(": ") + OnOneLine(endText));
}

QString RunLog::Path() const {
  std::lock_guard lock(mutex_);
  return path_;
}
