// Tidemark's side of the reader messages as the process tests play it: finding and starting
// Wellhead, sending requests, and a bridge window that takes every notification.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

#include "platform/win/window.h"
#include "reader/session/reader_messages.h"

namespace reader::testing {

QString NewTitle();
// The window of that title, waited for up to the tests' bound of a Wellhead start; a failure of
// the test, with the time waited, when there is none.
win::WindowHandle WaitForWindow(const QString& title);

qintptr Send(const win::WindowHandle& to, int code, const QByteArray& payload);
QByteArray LoginPayload(const QString& caption, const QString& readerTitle, const QString& bridgeTitle);
QByteArray PathPayload(const QString& path);
QByteArray ItemRequestPayload(const QString& key, const QString& path);
QByteArray ListFolderPayload(const QString& path);
QByteArray RunState(int32_t state);

// A Wellhead (the real program, or one for the tests) that the test ends if it has not ended
// by itself.
class Reader {
 public:
  explicit Reader(const QString& program, const QStringList& arguments = {});
  ~Reader();
  const win::WindowHandle& window() const { return window_; }
  QProcess& process() { return process_; }

 private:
  QProcess process_;
  win::WindowHandle window_;
};

// Tidemark's bridge window: takes every notification, and may answer one with requests of its
// own, sent inside the notification as Tidemark does.
struct Bridge {
  Bridge();
  QList<int> Codes() const;
  // The payloads of one notification code, in order.
  QList<QByteArray> Payloads(int code) const;

  win::Window window;
  QList<std::pair<int, QByteArray>> received;
  std::function<void(int, const QByteArray&)> onNotification;
};

}  // namespace reader::testing
