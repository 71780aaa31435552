/*
 * Returns main's QApplication, else one made on first call and never deleted.
 */
#include "app/tests/qt_test_app.h"

#include <QApplication>

QApplication& QtTestApp() {
  if (auto* made = qobject_cast<QApplication*>(QCoreApplication::instance())) return *made;
  // Static, since QApplication keeps using argc and argv while it lives.
  static int argc = 1;
  static char name[] = "tidemark-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}
