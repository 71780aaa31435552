// A directory-service library that exports only the release and the close, and records the
// calls that reach it.
#include <QString>
#include <QStringList>

#include "targets/mailbox_directory.h"

extern "C" {

__attribute__((visibility("default"))) QStringList* TestAdsiCalls() {
  static QStringList calls;
  return &calls;
}

__attribute__((visibility("default"))) void ADSIReleasePointer(ExchangeList** directory) {
  TestAdsiCalls()->append(QStringLiteral("ADSIReleasePointer %1").arg(directory && *directory ? "full" : "empty"));
  if (directory) DeleteExchangeList(directory);
}

__attribute__((visibility("default"))) void ADSICloseConnection() {
  TestAdsiCalls()->append(QStringLiteral("ADSICloseConnection"));
}
}
