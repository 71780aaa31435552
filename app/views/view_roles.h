// Where the panes keep what the original controls kept beside their texts.
#pragma once

#include <Qt>

// A tree item's data word (19 root, 16 account, 18 folder).
constexpr int kItemDataRole = Qt::UserRole;
// The image index of a tree item or a grid cell; absent when the cell has no image.
constexpr int kImageRole = Qt::UserRole + 1;
// A grid cell's typed value (an integer where the grid holds a 32-bit integer).
constexpr int kCellValueRole = Qt::UserRole + 2;
// A grid row's identity, never reused for a later row.
constexpr int kRowSerialRole = Qt::UserRole + 3;
