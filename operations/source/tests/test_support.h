// What the wizard page tests share: handling posted messages and a main folder tree to copy.
#pragma once

#include <QCoreApplication>
#include <QTreeWidget>
#include <algorithm>
#include <unordered_map>

#include "model/helpers/folder_paths.h"
#include "operations/source/main_window_links.h"

// Handles what is waiting, including what the handled messages post in turn.
inline void HandlePostedMessages() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
}

// A main folder tree as the bridge builds it: root "GroupWise Mailbox" (data 19), mailboxes
// (16) and folders (18), each with its folder kind.
class FakeMainFolderTree : public QTreeWidget, public MainFolderTree {
 public:
  FakeMainFolderTree() {
    root_ = new QTreeWidgetItem({QStringLiteral("GroupWise Mailbox")});
    addTopLevelItem(root_);
    Mark(root_, 0, 19);
  }
  // What a wizard opened from a main window with this tree and no bridge is handed.
  MainWindowLinks Links() { return {this, nullptr}; }

  QTreeWidgetItem* AddMailbox(const QString& name) { return Add(root_, name, 12, 16); }
  QTreeWidgetItem* AddFolder(QTreeWidgetItem* parent, const QString& name, int kind = 3) {
    return Add(parent, name, kind, 18);
  }
  QTreeWidgetItem* root() const { return root_; }

  QTreeWidgetItem* GetRootItem() const override { return root_; }
  QTreeWidgetItem* GetSelectedItem() const override { return currentItem(); }
  int GetFolderKind(const QTreeWidgetItem* item) const override { return item->data(0, Qt::UserRole).toInt(); }
  qintptr GetItemData(const QTreeWidgetItem* item) const override {
    return item->data(0, Qt::UserRole + 1).value<qintptr>();
  }
  // Folders are added in the reader's order, as the bridge adds them; mailboxes go by name alone.
  int GetNameOccurrence(const QTreeWidgetItem* item) const override { return std::max(1, item->data(0, kOccurrenceRole).toInt()); }

 private:
  static void Mark(QTreeWidgetItem* item, int kind, qintptr data) {
    item->setData(0, Qt::UserRole, kind);
    item->setData(0, Qt::UserRole + 1, QVariant::fromValue(data));
  }
  static constexpr int kOccurrenceRole = Qt::UserRole + 2;
  QTreeWidgetItem* Add(QTreeWidgetItem* parent, const QString& name, int kind, qintptr data) {
    auto* item = new QTreeWidgetItem(parent, {name});
    Mark(item, kind, data);
    if (parent->parent()) item->setData(0, kOccurrenceRole, siblingNames_[parent].Next(name));
    return item;
  }
  QTreeWidgetItem* root_;
  std::unordered_map<const QTreeWidgetItem*, SiblingNames> siblingNames_;
};
