/*
 * Holds the mutex as an exclusive lock on a file in the private "mutex" sub-folder; creationError_
 * records why it is not held: no folder, a lock already taken, or the thrown error's code.
 */
#include "platform/win/named_mutex.h"

#include <QFile>
#include <system_error>

#include "platform/win/private_folder.h"

namespace win {
namespace {

constexpr uint32_t kErrorPathNotFound = 3;

QString LockFileName(const QString& name) {
  QString safe;
  // "a/b c" becomes "a_b_c.lock", so no name can reach outside the folder.
  for (QChar c : name) safe += (c.isLetterOrNumber() || c == u'-' || c == u'_') ? c : QChar(u'_');
  return safe + QStringLiteral(".lock");
}

}  // namespace

NamedMutex::NamedMutex(const QString& name) {
  QString folder = PrivateSubFolder(QStringLiteral("mutex"));
  if (folder.isEmpty()) {
    creationError_ = kErrorPathNotFound;
    return;
  }
  try {
    lock_ = common::FileLock::TryAcquire(QFile::encodeName(folder + u'/' + LockFileName(name)).toStdString());
    if (!lock_) creationError_ = kErrorAlreadyExists;
  } catch (const std::system_error& e) {
    creationError_ = static_cast<uint32_t>(e.code().value());
  }
}

}  // namespace win
