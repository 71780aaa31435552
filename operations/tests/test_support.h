// What the wizard page tests share: the application object, a main folder tree to copy and a
// private folder for mapping files.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "operations/main_window_links.h"

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "operations_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's input devices outlive a static application at exit.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Handles what is waiting, including what the handled messages post in turn.
inline void HandlePostedMessages() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
}

// Constructed first by whatever needs the application before its own widgets.
struct ApplicationReady {
  ApplicationReady() { App(); }
};

// A main folder tree as the bridge builds it: root "GroupWise Mailbox" (data 19), mailboxes
// (16) and folders (18), each with its folder kind as image. Installed as the main window's tree
// while it lives.
class FakeMainFolderTree : private ApplicationReady, public QTreeWidget, public MainFolderTree {
 public:
  FakeMainFolderTree() {
    root_ = new QTreeWidgetItem({QStringLiteral("GroupWise Mailbox")});
    addTopLevelItem(root_);
    Mark(root_, 0, 19);
    MainWindow().folderTree = this;
  }
  ~FakeMainFolderTree() override { MainWindow().folderTree = nullptr; }

  QTreeWidgetItem* AddMailbox(const QString& name) { return Add(root_, name, 12, 16); }
  QTreeWidgetItem* AddFolder(QTreeWidgetItem* parent, const QString& name, int kind = 3) {
    return Add(parent, name, kind, 18);
  }
  QTreeWidgetItem* root() const { return root_; }

  QTreeWidgetItem* GetRootItem() const override { return root_; }
  QTreeWidgetItem* GetSelectedItem() const override { return currentItem(); }
  int GetItemImage(const QTreeWidgetItem* item) const override { return item->data(0, Qt::UserRole).toInt(); }
  qintptr GetItemData(const QTreeWidgetItem* item) const override {
    return item->data(0, Qt::UserRole + 1).value<qintptr>();
  }

 private:
  static void Mark(QTreeWidgetItem* item, int kind, qintptr data) {
    item->setData(0, Qt::UserRole, kind);
    item->setData(0, Qt::UserRole + 1, QVariant::fromValue(data));
  }
  static QTreeWidgetItem* Add(QTreeWidgetItem* parent, const QString& name, int kind, qintptr data) {
    auto* item = new QTreeWidgetItem(parent, {name});
    Mark(item, kind, data);
    return item;
  }
  QTreeWidgetItem* root_;
};
