// What the tests' builder library records and how it answers, reached through its
// TestMailwrightState export.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct TestMailwrightState {
  bool openResult = true;
  bool createResult = true;
  bool saveResult = true;
  QString error;  // the library's kept error text
  QByteArray mht;  // what a successful MHT save writes
  bool buildsItem = true;  // a successful build hands back an item
  // A record whose sender name starts with this is not built; set before a run, it does not race
  // with builds on another thread as the flags above would.
  QString unbuiltSenderPrefix;
  QStringList calls;  // export names with their arguments, in call order
  // Runs inside each build, on the thread that builds; set before the builds it watches.
  std::function<void()> duringBuild;
};

using TestMailwrightStateFn = TestMailwrightState* (*)();
inline constexpr char kTestMailwrightStateExport[] = "TestMailwrightStateOf";
