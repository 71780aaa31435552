// What the window tests share: the application object, unique titles and the peer process.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QUuid>

#include "platform/win/messages.h"
#include "platform/win/tests/peer_codes.h"
#include "platform/win/window.h"

namespace win::test {

// One application for the whole test program; the main thread serves from its event loop.
inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "platform_win_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

// Titles no other test program running beside this one can carry.
inline QString UniqueTitle(const char* what) {
  return QStringLiteral("%1 %2").arg(QLatin1String(what), QUuid::createUuid().toString());
}

inline qintptr SendText(const WindowHandle& to, quint64 code, const QByteArray& payload) {
  CopyDataStruct data{code, static_cast<quint32>(payload.size()), payload.constData()};
  return SendCopyData(to, code, data);
}

// Finds the title again and again, for a window another process is about to create.
inline WindowHandle WaitForWindow(const QString& title, int milliseconds = 15000) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    WindowHandle found = FindWindow(title);
    if (found || clock.elapsed() > milliseconds) return found;
    QThread::msleep(20);
  }
}

inline QString PeerProgram() { return QStringLiteral(WIN_WINDOW_PEER); }

// The peer process with its window; asked to quit, or killed, when the test ends.
class Peer {
 public:
  explicit Peer(const QString& partner, const QStringList& extra = {}) : title_(UniqueTitle("peer")) {
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(PeerProgram(), QStringList{title_, partner} + extra);
    window_ = WaitForWindow(title_);
    if (!window_)
      qWarning("The peer did not come up: %s, %s", qPrintable(process_.errorString()),
               qPrintable(PeerProgram()));
  }
  ~Peer() {
    if (process_.state() == QProcess::NotRunning) return;
    SendText(window_, RDM_QUIT, QByteArray(4, '\0'));
    if (!process_.waitForFinished(10000)) process_.kill();
    process_.waitForFinished(10000);
  }
  const QString& title() const { return title_; }
  const WindowHandle& window() const { return window_; }
  QProcess& process() { return process_; }

 private:
  QString title_;
  QProcess process_;
  WindowHandle window_;
};

}  // namespace win::test
