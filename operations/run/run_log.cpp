/*
 * Writes one run's log to a file below the per-user state folder. Begin resets any earlier file,
 * makes and checks the folders, creates a new file under a name not yet taken, and writes the two
 * header lines. Every later entry goes through WriteLine, which holds the mutex across write and
 * flush, so lines from either thread land whole. When no file can be made, Refuse keeps the reason
 * and entries are dropped. End writes the last line and closes the file; Path and Refusal report
 * what Begin achieved.
 */
#include "operations/run/run_log.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <cerrno>
#include <cstring>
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
// real folder (not a link) of this user. Why it is refused; empty when it can be used.
QString OwnFolderRefusal(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  const QString shown = u'"' + ShownValue(path) + u'"';
  // The 0700 mode applies only when mkdir creates the folder. An existing entry at the path passes
  // on to lstat, which checks what is actually there.
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
    return QStringLiteral("the folder %1 cannot be made: %2").arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
  struct stat st {};
  // lstat, not stat, so a link at the path is seen as a link and not followed to its target.
  if (::lstat(native.constData(), &st) != 0)
    return QStringLiteral("the folder %1 cannot be read: %2").arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
  if (S_ISLNK(st.st_mode)) return QStringLiteral("%1 is a link").arg(shown);
  if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 is not a folder").arg(shown);
  // The folder is refused unless its owner is the real user id of this process.
  if (st.st_uid != ::getuid()) return QStringLiteral("the folder %1 belongs to another user").arg(shown);
  return {};
}

QString Now() {
  const QDateTime now = QDateTime::currentDateTime();
  // Converting to a fixed offset makes the ISO text end in the local offset, such as "+02:00".
  return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

QString Quoted(const QString& value) { return u'"' + ShownValue(value) + u'"'; }

QString ShownFolder(const QString& folder) { return Quoted(ShownFolderPath(folder)); }

}  // namespace

QString RunLog::Folder() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  // An unset or relative XDG_STATE_HOME is ignored, as the XDG base directory rules require, and
  // ~/.local/state is used instead.
  if (!base.startsWith(u'/')) base = QDir::homePath() + QStringLiteral("/.local/state");
  return base + QStringLiteral("/Tidemark/logs");
}

void RunLog::Begin(const QString& runName) {
  {
    // Reset under the lock first. Entries from another thread are then dropped while the new file
    // is made, instead of landing in the previous run's file.
    std::lock_guard lock(mutex_);
    file_.close();
    path_.clear();
    refusal_.clear();
  }
  const QString folder = Folder();
  // parent is the Tidemark folder and base is the state folder. Only the two folders below base
  // get the own-folder checks; base is only made when missing.
  const QString parent = QFileInfo(folder).path();
  const QString base = QFileInfo(parent).path();
  QString refusal;
  if (!QDir().mkpath(base)) refusal = QStringLiteral("the folder \"%1\" cannot be made").arg(ShownValue(base));
  if (refusal.isEmpty()) refusal = OwnFolderRefusal(parent);
  if (refusal.isEmpty()) refusal = OwnFolderRefusal(folder);
  if (!refusal.isEmpty()) {
    Refuse(refusal);
    return;
  }
  const QString stem = folder + QStringLiteral("/run-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
  common::UniqueFd fd;
  QString path;
  // O_EXCL makes a taken name fail with EEXIST, and the next attempt adds "-2", "-3" and so on up
  // to "-100". Any other error ends the loop at once. O_NOFOLLOW refuses a link at the file name.
  for (int attempt = 1; attempt <= kNameAttempts && !fd.valid(); ++attempt) {
    path = stem + (attempt > 1 ? QStringLiteral("-%1").arg(attempt) : QString()) + QStringLiteral(".log");
    fd.Reset(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid() && errno != EEXIST) break;
  }
  if (!fd.valid()) {
    Refuse(QStringLiteral("no file can be made in \"%1\": %2")
               .arg(ShownValue(folder), QString::fromLocal8Bit(std::strerror(errno))));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // The descriptor passes to file_, which closes it with the file. path_ is set only once file_
    // holds it.
    if (!file_.open(fd.Release(), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) return;
    path_ = path;
  }
  // The header lines go through WriteLine, so they are escaped and flushed like every other entry.
  WriteLine(runName);
  WriteLine(QStringLiteral("Started ") + Now());
}

void RunLog::Refuse(const QString& refusal) {
  qCWarning(lcRunLog).noquote() << "No run log:" << refusal;
  std::lock_guard lock(mutex_);
  refusal_ = refusal;
}

void RunLog::WriteLine(const QString& line) {
  std::lock_guard lock(mutex_);
  if (!file_.isOpen()) return;
  // Whatever the values hold, the entry is one line and sends a terminal nothing it acts on.
  file_.write((WithControlsEscaped(OnOneLine(line)) + u'\n').toUtf8());
  // Flushing each line keeps the file complete up to the last entry, however the process ends.
  file_.flush();
}

void RunLog::ItemFailed(const QString& folder, const QString& subject, const QString& reason) {
  // The folder and subject are quoted through ShownValue. The reason is written as given and is
  // escaped only by WriteLine.
  WriteLine(QStringLiteral("Item failed in %1, subject %2: %3").arg(ShownFolder(folder), Quoted(subject), reason));
}

void RunLog::ItemNotExported(const QString& folder, const QString& subject) {
  WriteLine(QStringLiteral("Item not exported in %1, subject %2").arg(ShownFolder(folder), Quoted(subject)));
}

void RunLog::FolderNotCompleted(const QString& folder, const QString& end, const QString& detail) {
  QString line = QStringLiteral("Folder %1 %2").arg(ShownFolder(folder), end);
  // With an empty detail the line ends with the end word, e.g. "Folder "…" failed".
  if (!detail.isEmpty()) line += QStringLiteral(": ") + detail;
  WriteLine(line);
}

void RunLog::Message(const QString& text) { WriteLine(QStringLiteral("Message: ") + text); }

void RunLog::Question(const QString& question, const QString& answer) {
  WriteLine(QStringLiteral("Question: %1 Answer: %2").arg(question, answer));
}

void RunLog::End(const QString& endText) {
  WriteLine(QStringLiteral("Ended ") + Now() + QStringLiteral(": ") + endText);
  std::lock_guard lock(mutex_);
  // After the close, WriteLine finds the file shut and drops any further entry.
  file_.close();
}

// path_ is kept after End's close, so Path still names the file once the run is over.
QString RunLog::Path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

QString RunLog::Refusal() const {
  std::lock_guard lock(mutex_);
  return refusal_;
}
