// Where the session's notifications go in place of Tidemark's bridge window: tests put a sink
// here to see every payload the routines send.
#pragma once

#include <QByteArray>
#include <QString>

namespace reader {

class NotificationSink {
 public:
  virtual ~NotificationSink() = default;
  // One notification for the bridge window with that title; returns once it has been handled.
  virtual void Notify(const QString& bridgeTitle, int code, const QByteArray& payload) = 0;
};

}  // namespace reader
