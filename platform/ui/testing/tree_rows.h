// The top-level rows of a tree or grid as tests compare them: each row's cells joined by '|'.
#pragma once

#include <QStringList>
#include <QTreeWidget>

namespace ui::testing {

inline QStringList TreeRows(const QTreeWidget& tree) {
  QStringList rows;
  for (int r = 0; r < tree.topLevelItemCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < tree.columnCount(); ++c) cells << tree.topLevelItem(r)->text(c);
    rows << cells.join('|');
  }
  return rows;
}

}  // namespace ui::testing
