// Lists and transfers a folder of 100,000 messages with the session's routines. The rows and the
// summaries go through the window layer to a second process (this program started again as the
// bridge), which takes each one and asks for nothing, so the figures are those of the routines
// and of the notifications between two processes.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "platform/groupwise/client_config.h"
#include "platform/groupwise/register.h"
#include "platform/win/messages.h"
#include "reader/session/gw_session.h"
#include "tools/postoffice/post_office_builder.h"

namespace {

constexpr int kItems = 100000;
constexpr int kReportRows = 0x7F01;
constexpr int kReportSummaries = 0x7F02;
constexpr int kQuit = 0x7F03;

int RunBridge(QCoreApplication& app, const QString& title) {
  qintptr rows = 0, summaries = 0;
  win::Window window(title);
  window.setCopyDataHandler([&](quintptr, const win::CopyDataStruct& data) -> qintptr {
    switch (data.dwData) {
      case reader::RDN_LISTROW: return ++rows;
      case reader::RDN_ITEMINFO: return ++summaries;
      case kReportRows: return rows;
      case kReportSummaries: return summaries;
      case kQuit: QCoreApplication::quit(); return 0;
      default: return 0;
    }
  });
  return app.exec();
}

qintptr Ask(const QString& title, int code) {
  win::CopyDataStruct data{static_cast<quint64>(code), 0, nullptr};
  return win::SendCopyData(win::FindWindow(title), code, data);
}

QString BuildPostOffice(const QTemporaryDir& dir) {
  const QString file = dir.filePath(QStringLiteral("bench.db"));
  postoffice::PostOfficeBuilder builder(file, QStringLiteral("BENCH"));
  postoffice::Id user = builder.AddUser(
      {QStringLiteral("bench"), QStringLiteral("Bench"), QStringLiteral("bench@test.example"), QStringLiteral("pw")});
  postoffice::Id folder = builder.AddFolder(builder.RootFolder(user), QStringLiteral("Mailbox"), 1);
  for (int i = 0; i < kItems; ++i) {
    postoffice::MessageSpec message;
    message.subject = QStringLiteral("Message %1").arg(i);
    message.senderDisplay = QStringLiteral("Sender %1").arg(i % 97);
    message.created = 45000.0 + i / 1440.0;
    builder.AddMessage(folder, message);
  }
  builder.Commit();
  groupwise::ClientConfig config;
  config.postOffices.push_back({QStringLiteral("bench.local"), 1677, file});
  const QString configPath = dir.filePath(QStringLiteral("client.conf"));
  config.Save(configPath);
  return configPath;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 3 && args[1] == QLatin1String("--bridge")) return RunBridge(app, args[2]);

  QTemporaryDir dir;
  QElapsedTimer timer;
  timer.start();
  const QString config = BuildPostOffice(dir);
  std::printf("post office of %d messages built in %.1f s\n", kItems, timer.elapsed() / 1000.0);
  setenv("KELVARA_GW_CONFIG", config.toLocal8Bit().constData(), 1);
  groupwise::Register();

  const QString bridgeTitle = QStringLiteral("bench-bridge-%1").arg(QCoreApplication::applicationPid());
  QProcess bridge;
  bridge.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bridge"), bridgeTitle});
  for (int tries = 0; tries < 200 && !win::FindWindow(bridgeTitle); ++tries) QThread::msleep(25);
  if (!win::FindWindow(bridgeTitle)) {
    std::fprintf(stderr, "the bridge process did not come up\n");
    return 1;
  }

  reader::CQvGWSession session(dir.path());
  session.setGuiWindowTitle(bridgeTitle);
  QString error;
  if (!session.MainLogin(QStringLiteral("bench"), QStringLiteral("bench.local"), 1677, QStringLiteral("pw"), error, 0)) {
    std::fprintf(stderr, "login failed: %s\n", qPrintable(error));
    return 1;
  }
  const QString path = QStringLiteral("Bench<<GWTAG>>Mailbox");

  timer.restart();
  session.FillAllItems(path, error);
  const double listSeconds = timer.elapsed() / 1000.0;
  const qintptr rows = Ask(bridgeTitle, kReportRows);

  timer.restart();
  session.GetAllItemFromFolder(path, error);
  const double transferSeconds = timer.elapsed() / 1000.0;
  const qintptr summaries = Ask(bridgeTitle, kReportSummaries);

  Ask(bridgeTitle, kQuit);
  bridge.waitForFinished(5000);

  std::printf("listing: %lld rows in %.2f s, %.0f rows per second\n", static_cast<long long>(rows), listSeconds,
              rows / listSeconds);
  std::printf("transfer: %lld summaries in %.2f s, %.0f summaries per second\n", static_cast<long long>(summaries),
              transferSeconds, summaries / transferSeconds);
  return rows == kItems && summaries == kItems ? 0 : 1;
}
