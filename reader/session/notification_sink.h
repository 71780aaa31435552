// Where the session's notifications go. The program sends them to Tidemark's bridge window
// through the window layer; tests put a sink of their own in its place to see every payload.
#pragma once

#include <QByteArray>
#include <QString>

#include "reader/session/reader_messages.h"

namespace reader {

class NotificationSink {
 public:
  virtual ~NotificationSink() = default;
  // One notification for the bridge window with that title; returns once it has been handled.
  virtual void Notify(const QString& bridgeTitle, int code, const QByteArray& payload) = 0;
};

// The window layer: looks the bridge up by exact title immediately before the send and drops the
// notification silently when no window has the title.
class WindowNotificationSink : public NotificationSink {
 public:
  void Notify(const QString& bridgeTitle, int code, const QByteArray& payload) override;
};

}  // namespace reader
