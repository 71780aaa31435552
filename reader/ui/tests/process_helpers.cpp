/*
 * Helpers that drive a reader process from a test: they build request payloads from the shared
 * message structs, send them as copy-data messages to a window found by its title, start and stop
 * the reader program, and provide a bridge window that records every notification it gets. A
 * Reader waits for the rendezvous window once its process has started, and its destructor sends
 * the quit code before it waits or kills. The bridge handler appends to `received` before it calls
 * `onNotification`, so a callback already finds its own notification in the list.
 */
#include "reader/ui/tests/process_helpers.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include "platform/win/messages.h"
#include "reader/testing/wellhead_start.h"

namespace reader::testing {

// A fresh UUID string gives each bridge window a title that no other window shares.
QString NewTitle() { return QUuid::createUuid().toString(); }

win::WindowHandle WaitForWindow(const QString& title) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    win::WindowHandle found = win::FindWindow(title);
    if (found) return found;
    // Polls every 20 ms; once the elapsed time passes the start bound, the test is marked failed
    // and the null handle found is returned.
    if (clock.elapsed() > kWellheadStartBound.count()) {
      ADD_FAILURE() << "no window \"" << title.toStdString() << "\" after " << clock.elapsed() << " ms";
      return found;
    }
    QThread::msleep(20);
  }
}

// The code goes out both as the message argument and as the data code; a null payload is sent as a
// null pointer with size 0.
qintptr Send(const win::WindowHandle& to, int code, const QByteArray& payload) {
  return win::SendCopyData(to, static_cast<quintptr>(code),
                           {static_cast<quint64>(code), static_cast<quint32>(payload.size()),
                            payload.isNull() ? nullptr : payload.constData()});
}

QByteArray LoginPayload(const QString& caption, const QString& readerTitle, const QString& bridgeTitle) {
  // Value-initialised, so any slot left unwritten is zero.
  ST_GW_LOGIN_MSG login{};
  WriteSlot(login.guiCaption, caption);
  WriteSlot(login.readerTitle, readerTitle);
  WriteSlot(login.bridgeTitle, bridgeTitle);
  return PayloadBytes(login);
}

QByteArray PathPayload(const QString& path) {
  ST_GW_PATH_MSG message;
  WriteSlot(message.path, path);
  return PayloadBytes(message);
}

QByteArray ItemRequestPayload(const QString& key, const QString& path) {
  ST_GW_ITEM_REQUEST_MSG message;
  WriteSlot(message.key, key);
  WriteSlot(message.path, path);
  return PayloadBytes(message);
}

QByteArray ListFolderPayload(const QString& path) {
  ST_GW_LISTFOLDER_MSG message{};
  WriteSlot(message.folderPath, path);
  return PayloadBytes(message);
}

QByteArray RunState(int32_t state) { return PayloadBytes(ST_GW_INT_MSG{state}); }

Reader::Reader(const QString& program, const QStringList& arguments) {
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  process_.start(program, arguments);
  // The start result is not checked here; a program that never starts shows up as WaitForWindow
  // failing.
  process_.waitForStarted(10000);
  window_ = WaitForWindow(QString::fromUtf16(kRendezvousTitle));
}

Reader::~Reader() {
  // A process that has already ended needs no quit message.
  if (process_.state() == QProcess::NotRunning) return;
  // Asks for a quit with run state 0, then waits up to 10 s; the kill is used only when that wait
  // fails, and the second wait collects the killed process.
  Send(window_, RDM_QUIT, RunState(0));
  if (!process_.waitForFinished(10000)) process_.kill();
  process_.waitForFinished(10000);
}

Bridge::Bridge() : window(NewTitle()) {
  window.setCopyDataHandler([this](quintptr, const win::CopyDataStruct& data) -> qintptr {
    // Copies the bytes into a QByteArray so that `received` keeps its own copy of each payload.
    QByteArray payload(static_cast<const char*>(data.lpData), data.cbData);
    received.append({static_cast<int>(data.dwData), payload});
    if (onNotification) onNotification(static_cast<int>(data.dwData), payload);
    // Every notification is answered with 0.
    return 0;
  });
}

QList<int> Bridge::Codes() const {
  QList<int> codes;
  for (const auto& [code, payload] : received) codes.append(code);
  return codes;
}

QList<QByteArray> Bridge::Payloads(int code) const {
  QList<QByteArray> payloads;
  for (const auto& [c, payload] : received)
    if (c == code) payloads.append(payload);
  return payloads;
}

}  // namespace reader::testing
