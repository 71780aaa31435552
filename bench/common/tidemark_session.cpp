/*
 * Sets up and drives a Tidemark benchmark session. UsePrivateFolders runs first so that the
 * runtime and settings folders are in place before any window appears. The post office user and
 * client.conf define the default login. StartLoggedIn then turns the event loop with WaitUntil
 * until the folder tree shows the mailbox and the bridge is idle. ReaderProcess finds Wellhead's
 * process through its window title, for the process figures.
 */
#include "bench/common/tidemark_session.h"

#include <cstdio>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "app/binding/mail_dll_loader.h"
#include "app/bridge/reader_bridge.h"
#include "app/frame/main_frame.h"
#include "app/views/folder_view.h"
#include "platform/groupwise/client_config.h"
#include "platform/members/groupwise_values.h"
#include "platform/ui/scripted_dialog_service.h"
#include "platform/win/window_process.h"
#include "reader/testing/fixture_post_office.h"
#include "reader/testing/wellhead_start.h"

namespace bench {

void UsePrivateFolders(const QString& folder) {
  // A desktop session's runtime folder lives in memory (/run/user/UID), and so do the transfer
  // files under it; on disk, deleting them would be timed as well.
  static QTemporaryDir inMemory(QStringLiteral("/dev/shm/tidemark-bench-XXXXXX"));
  // The static folder is made once per process and removed when the process exits, so later calls
  // reuse it; without /dev/shm the runtime folder goes under the given folder, on disk.
  const QString runtime = inMemory.isValid() ? inMemory.path() : folder + "/runtime";
  QDir().mkpath(runtime);
  // An XDG runtime folder is expected to be owner-only (0700), and Qt warns about any other mode.
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  // Settings the app writes land in folder/config, apart from the user's own.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + "/config");
}

postoffice::Id AddBenchMailbox(postoffice::PostOfficeBuilder& builder) {
  const postoffice::Id user = builder.AddUser(
      {QStringLiteral("bench"), QStringLiteral("Bench"), QStringLiteral("bench@test.example"), QStringLiteral("pw")});
  return builder.AddFolder(builder.RootFolder(user), QStringLiteral("Mailbox"), groupwise::folder_type::kMailbox);
}

void WriteClientConfig(const QString& postOfficeFile, const QString& userId) {
  groupwise::ClientConfig config;
  config.defaultPostOffice = postOfficeFile;
  config.defaultUserId = userId;
  config.postOffices.push_back({QStringLiteral("bench.local"), 1677, postOfficeFile});
  config.Save(QFileInfo(postOfficeFile).path() + "/client.conf");
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs, int intervalMs) {
  QElapsedTimer timer;
  timer.start();
  QEventLoop loop;
  QTimer check;
  // Each tick tests the condition before the deadline, so a condition that holds at the last tick
  // still ends the wait as a success.
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done() || timer.elapsed() >= timeoutMs) loop.quit();
  });
  check.start(intervalMs);
  // A condition that already holds skips the loop altogether.
  if (!done()) loop.exec();
  // The condition is asked once more, so a timed-out wait returns false unless it holds at that
  // moment.
  return done();
}

std::unique_ptr<CTidemarkApp> StartLoggedIn(const QString& mailwright, const QString& work,
                                            const ui::ScriptedDialogService& dialogs, int timeoutMs) {
  auto app = std::make_unique<CTidemarkApp>(std::make_unique<CMailDllLoader>(mailwright, work));
  app->setReaderProgram(reader::testing::AutoLoginWellheadProgram());
  // A slow start under load is waited for, never retried: a start-up regression shows.
  app->setReaderStartLimit(reader::testing::kWellheadStartBound);
  app->InitInstance();
  CMainFrame& frame = *app->mainFrame();
  auto mailbox = [&] {
    QTreeWidgetItem* root = frame.folderView().tree().topLevelItem(0);
    return root && root->childCount() > 0;
  };
  // Idle also needs the bridge to exist, so the wait keeps going until the bridge is created.
  auto idle = [&] { return frame.bridge() && !frame.bridge()->IsRequestInFlight(); };
  // A message shown (Wellhead missing its start bound, say) ends the wait at once.
  WaitUntil([&] { return idle() && (mailbox() || !dialogs.messages().isEmpty()); }, timeoutMs);
  // The wait can end on success, on a shown message or on timeout, and only success gets past this
  // check.
  if (!mailbox() || !idle()) {
    std::fprintf(stderr, "Wellhead did not log in: %s\n", qPrintable(dialogs.messageTexts().join(" / ")));
    return nullptr;
  }
  return app;
}

qint64 ReaderProcess(CTidemarkApp& app) {
  const CDlgGroupWiseData* bridge = app.mainFrame()->bridge();
  // Without a bridge or a reader title there is no window to look for, so 0 is returned without
  // searching.
  if (!bridge || bridge->readerTitle().isEmpty()) return 0;
  return win::WindowProcessId(win::FindWindow(bridge->readerTitle()));
}

}  // namespace bench
