// Tidemark's side in a process of its own, for the tests that end it the way a crash does: it
// hands Wellhead (found by its start title) the titles of a login request with the caption it is
// given, which opens the login dialog unless the caption is empty, and then waits to be killed.
// Arguments: the new reader title, the caption.
#include <QCoreApplication>
#include <QThread>
#include <unistd.h>

#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "reader/session/reader_messages.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  win::Window bridge(QStringLiteral("bridge-%1").arg(::getpid()));
  win::WindowHandle wellhead;
  for (int attempt = 0; attempt < 3000 && !wellhead; ++attempt) {
    wellhead = win::FindWindow(QString::fromUtf16(reader::kRendezvousTitle));
    if (!wellhead) QThread::msleep(20);
  }
  reader::ST_GW_LOGIN_MSG login{};
  reader::WriteSlot(login.guiCaption, args.value(2));
  reader::WriteSlot(login.readerTitle, args.value(1));
  reader::WriteSlot(login.bridgeTitle, bridge.title());
  const win::CopyDataStruct data{reader::RDM_LOGIN, sizeof login, &login};
  win::SendCopyData(wellhead, reader::RDM_LOGIN, data);
  for (;;) ::pause();
}
