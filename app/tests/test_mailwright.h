// What the tests' builder library records and how it answers, reached through its
// TestMailwrightState export.
#pragma once

#include <QString>
#include <QStringList>

struct TestMailwrightState {
  bool openResult = true;
  bool createResult = true;
  bool saveResult = true;
  QString error;  // the library's kept error text
  QByteArray mht;  // what a successful MHT save writes
  bool buildsItem = true;  // a successful build hands back an item
  QStringList calls;  // export names with their arguments, in call order
};

using TestMailwrightStateFn = TestMailwrightState* (*)();
inline constexpr char kTestMailwrightStateExport[] = "TestMailwrightStateOf";
