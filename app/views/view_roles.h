// Where the panes keep what the original controls kept beside their texts, and the records'
// own values the panes show, each in a role of its own so that no one reads them off a picture.
#pragma once

#include <QTreeWidgetItem>
#include <algorithm>

// A tree item's data word (19 root, 16 account, 18 folder).
constexpr int kItemDataRole = Qt::UserRole;
// The image index of a grid cell; absent when the cell has no image.
constexpr int kImageRole = Qt::UserRole + 1;
// A grid cell's typed value (an integer where the grid holds a 32-bit integer).
constexpr int kCellValueRole = Qt::UserRole + 2;
// A grid row's identity, never reused for a later row.
constexpr int kRowSerialRole = Qt::UserRole + 3;
// A folder tree item's folder kind, as the reader sent it; the item's icon is drawn from it.
constexpr int kFolderKindRole = Qt::UserRole + 4;
// An item list row's item kind (Wellhead's item kind code); the row's icon is drawn from it.
constexpr int kItemKindRole = Qt::UserRole + 5;
// Which of its sibling folders whose names compare equal (ComparableFolderName) a folder tree item
// is, from 1, in the order the reader sent them; absent for the root, accounts and the trash.
constexpr int kNameOccurrenceRole = Qt::UserRole + 6;

inline int FolderKindOf(const QTreeWidgetItem& item) { return item.data(0, kFolderKindRole).toInt(); }
inline int NameOccurrenceOf(const QTreeWidgetItem& item) { return std::max(1, item.data(0, kNameOccurrenceRole).toInt()); }
inline int ItemKindOf(const QTreeWidgetItem& row) { return row.data(0, kItemKindRole).toInt(); }
