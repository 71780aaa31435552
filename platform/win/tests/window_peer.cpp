// The other process of the window tests: one window that plays Wellhead's or Tidemark's side of
// the exchanges the tests need. Arguments: its own title, the title of the test's window, and
// optionally --foreign (every incoming connection is taken for another user's). Without
// arguments its title comes from WIN_PEER_TITLE (it is then started the way a program is opened).
// With --probe <title> it has no window: it finds the title, sends it an echo and a quit, and
// exits with 0 when the echo came back right.
#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "platform/win/messages.h"
#include "platform/win/peer_check.h"
#include "platform/win/tests/peer_codes.h"
#include "platform/win/window.h"

using namespace win;
using namespace win::test;

namespace {

qintptr SendTo(const QString& title, quint64 code, const QByteArray& payload) {
  CopyDataStruct data{code, static_cast<quint32>(payload.size()), payload.constData()};
  return SendCopyData(FindWindow(title), code, data);
}

int Probe(const QString& title) {
  WindowHandle found;
  for (int attempt = 0; attempt < 750 && !found; ++attempt) {
    found = FindWindow(title);
    if (!found) ::usleep(20000);
  }
  const QByteArray payload(4, 'x');
  const qintptr echoed = SendCopyData(found, kPeerEcho, {kPeerEcho, 4, payload.constData()});
  SendCopyData(found, RDM_QUIT, {RDM_QUIT, 4, QByteArray(4, '\0').constData()});
  return echoed == 4 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.value(0) == QStringLiteral("--probe")) return Probe(args.value(1));
  QString title = args.value(0, qEnvironmentVariable("WIN_PEER_TITLE"));
  QString partner = args.value(1);
  if (args.contains(QStringLiteral("--foreign"))) testing::SimulateForeignIncomingPeers(true);

  auto window = std::make_unique<Window>(title);
  window->setNativeWindowId(kPeerNativeId);
  qint64 currentItem = 0;
  window->setCopyDataHandler([&](quintptr, const CopyDataStruct& data) -> qintptr {
    switch (data.dwData) {
      case RDM_SENDFOLDER: {  // announce each item after making it current, as the reader does
        QString bridge = TextAt(data.lpData, data.cbData, 0);
        qintptr answeredRight = 0;
        for (int item = 1; item <= kItemCount; ++item) {
          const qint64 announced = currentItem = 100 + item;
          QByteArray info = PayloadWithText(8224, 0, QStringLiteral("item%1").arg(item));
          if (SendTo(bridge, RDN_ITEMINFO, info) == announced) ++answeredRight;
        }
        return answeredRight;
      }
      case RDM_GETCURRENTITEM: {  // consumes the announced item
        qint64 item = currentItem;
        currentItem = 0;
        return item;
      }
      case RDN_ITEMINFO:  // the bridge's side: fetch the announced item inside the announcement
        return SendTo(partner, RDM_GETCURRENTITEM, PayloadWithText(2048, 0, QStringLiteral("/tmp/x.dat")));
      case RDN_PING: {
        QByteArray state(4, '\0');
        state[0] = 1;
        return SendTo(partner, RDM_SETRUNSTATE, state) == 1 ? 1 : 0;
      }
      case RDM_LOGIN: {
        qintptr delivered = 0;
        for (int id = 12; id < 12 + kFolderCount; ++id) {
          QByteArray folder(2068, '\0');
          memcpy(folder.data() + 2060, &id, 4);
          if (SendTo(partner, RDN_ADDFOLDER, folder) == id) ++delivered;
        }
        return delivered;
      }
      case kPeerRename:
        return SetWindowText(window->handle(), TextAt(data.lpData, data.cbData, 0)) ? 1 : 0;
      case kPeerEcho:
        return data.lpData ? static_cast<qintptr>(data.cbData) : -1;
      case kPeerHang:
        if (!partner.isEmpty()) SendTo(partner, kPeerHanging, QByteArray());
        for (;;) ::pause();
      case kPeerPid:
        return ::getpid();
      case kPeerSender:
        return static_cast<qintptr>(SendingProcessId());
      case kPeerCloseWindow:
        window.reset();
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return 9;
      case RDM_QUIT:
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return 1;
      default:
        return 0;
    }
  });
  return app.exec();
}
