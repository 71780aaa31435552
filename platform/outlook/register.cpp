/*
 * Registers the session factory under the ProgID, and keeps the version text behind a mutex so it
 * can be set and read from different threads.
 */
#include "platform/outlook/register.h"

#include <mutex>

#include "platform/com/prog_id_registry.h"
#include "platform/outlook/objects.h"

namespace outlook {
namespace {

std::mutex versionMutex;
QString versionText;

}  // namespace

void Register() {
  com::RegisterProgId(QString::fromUtf8(kProgId), [] { return std::make_shared<Session>(); });
}

void SetVersionText(const QString& text) {
  std::lock_guard lock(versionMutex);
  versionText = text;
}

QString VersionText() {
  std::lock_guard lock(versionMutex);
  // An empty text gives the default.
  return versionText.isEmpty() ? QStringLiteral("16.0.0") : versionText;
}

}  // namespace outlook
