// A Tidemark of the tests' own inside the test process: its builder library is the tests'
// library, its Wellhead the scripted one, and its runtime folder, settings and temporary files
// live in a folder of the test's own.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

#include "app/application/tidemark_app.h"
#include "app/binding/mail_dll_loader.h"
#include "app/bridge/reader_bridge.h"
#include "app/bridge/reader_payloads.h"
#include "app/frame/main_frame.h"
#include "app/tests/qt_test_app.h"
#include "app/tests/reader_start_wait.h"
#include "app/views/folder_view.h"
#include <QMenuBar>
#include "platform/ui/scripted_dialog_service.h"
#include "platform/win/window.h"

class TidemarkFixture : public ::testing::Test {
 protected:
  // The scripted Wellhead's script (see scripted_wellhead.cpp).
  virtual QByteArray Script() const { return R"({"cancelLogin": true})"; }

  void SetUp() override {
    QtTestApp();
    ASSERT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkdir("runtime");
    QFile::setPermissions(dir_.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.filePath("runtime")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.filePath("config"));
    QFile script(dir_.filePath("script.json"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(Script());
    script.close();
    qputenv("SCRIPTED_WELLHEAD_SCRIPT", QFile::encodeName(script.fileName()));
    qputenv("SCRIPTED_WELLHEAD_LOG", QFile::encodeName(dir_.filePath("wellhead.log")));
  }

  void TearDown() override {
    Stop();
    // A Wellhead left behind would hold the test's output open; every one this test started goes.
    for (const QString& pid : LogOf("started"))
      if (::kill(pid.toInt(), 0) == 0) ::kill(pid.toInt(), SIGKILL);
  }

  // Ends Tidemark the way the close question's Yes does, Wellhead with it.
  void Stop() {
    if (app_ && app_->mainFrame() && app_->mainFrame()->bridge()) {
      CDlgGroupWiseData& bridge = *app_->mainFrame()->bridge();
      WaitUntil([&] { return !bridge.IsRequestInFlight(); });
      bridge.OnShutdownReader();
    }
    app_.reset();
  }

  // Starts Tidemark, whose start-up runs Add GroupWise; a Wellhead that the bridge starts has
  // startLimit to show its window.
  void Launch(const QString& readerProgram, const QString& library, std::chrono::milliseconds startLimit) {
    app_ = std::make_unique<CTidemarkApp>(std::make_unique<CMailDllLoader>(library, dir_.path()));
    app_->setReaderProgram(readerProgram);
    app_->setReaderStartLimit(startLimit);
    app_->InitInstance();
  }

  // Starts Tidemark and waits until its start-up's Add GroupWise is over. Wellhead gets the
  // tests' start bound, here and at every later Add GroupWise.
  CMainFrame& Start(const QString& readerProgram = SCRIPTED_WELLHEAD, const QString& library = TEST_MAILWRIGHT_FULL) {
    Launch(readerProgram, library, reader::testing::kWellheadStartBound);
    EXPECT_TRUE(WaitAfterWellheadStart(
        [&] {
          CDlgGroupWiseData* bridge = frame().bridge();
          return bridge && !bridge->IsRequestInFlight() && frame().menuBar()->isEnabled();
        },
        dialogs_));
    return frame();
  }

  QList<ui::MessageRequest> Messages() const { return dialogs_.messages(); }
  CMainFrame& frame() { return *app_->mainFrame(); }

  template <typename Predicate>
  static bool WaitUntil(Predicate done, int timeoutMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    return done();
  }

  // What the scripted Wellhead noted, one request a line.
  QStringList Log() const {
    QFile log(dir_.filePath("wellhead.log"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  // The lines of one kind ("login", "list", "fetch", "started", "quit"), without the kind.
  QStringList LogOf(const QString& kind) const {
    QStringList lines;
    for (const QString& line : Log())
      if (line == kind || line.startsWith(kind + " ")) lines << line.mid(kind.size() + 1);
    return lines;
  }

  QTemporaryDir dir_;
  ui::ScriptedDialogService dialogs_;
  ui::ScopedDialogService scoped_{dialogs_};
  std::unique_ptr<CTidemarkApp> app_;
};
