#include "platform/win/named_mutex.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/win/private_folder.h"

namespace win {
namespace {

constexpr uint32_t kErrorPathNotFound = 3;

QString LockFileName(const QString& name) {
  QString safe;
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
  QByteArray path = QFile::encodeName(folder + u'/' + LockFileName(name));
  common::UniqueFd fd(::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) {
    creationError_ = static_cast<uint32_t>(errno);
    return;
  }
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    creationError_ = (errno == EWOULDBLOCK) ? kErrorAlreadyExists : static_cast<uint32_t>(errno);
    return;
  }
  fd_ = std::move(fd);
}

}  // namespace win
