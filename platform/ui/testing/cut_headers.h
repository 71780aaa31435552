// The header and cell texts of a grid that its columns cut, measured with the grid's own fonts
// and margins: what a user would see shortened.
#pragma once

#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>

namespace ui::testing {

inline QStringList CutHeaders(const QTreeView& grid) {
  const QHeaderView& header = *grid.header();
  const QFontMetrics metrics(header.font());
  const int margins = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  QStringList cut;
  for (int column = 0; column < header.count(); ++column) {
    const QString text = grid.model()->headerData(column, Qt::Horizontal).toString();
    if (text.isEmpty() || header.isSectionHidden(column) || header.sectionSize(column) == 0) continue;
    const int needed = metrics.horizontalAdvance(text) + margins;
    if (header.sectionSize(column) < needed)
      cut << QStringLiteral("%1 (%2 < %3 pixels)").arg(text).arg(header.sectionSize(column)).arg(needed);
  }
  return cut;
}

// The cell texts of a grid's rows, at every depth, that their visible columns cut; each as
// "text (width < needed pixels)". With exceptWholeTips, those whose tooltip holds them whole
// are left out.
inline QStringList CutCells(const QTreeWidget& grid, bool exceptWholeTips = false) {
  QStringList cut;
  const std::function<void(QTreeWidgetItem*, int)> visit = [&](QTreeWidgetItem* row, int depth) {
    for (int column = 0; column < grid.columnCount(); ++column) {
      if (row->text(column).isEmpty() || grid.isColumnHidden(column) || (column > 0 && row->isFirstColumnSpanned()))
        continue;
      int needed = grid.sizeHintForIndex(grid.indexFromItem(row, column)).width();
      if (column == 0) needed += (depth + (grid.rootIsDecorated() ? 1 : 0)) * grid.indentation();
      const int width = row->isFirstColumnSpanned() ? grid.header()->length() : grid.header()->sectionSize(column);
      if (exceptWholeTips && row->toolTip(column) == row->text(column)) continue;
      if (width < needed) cut << QStringLiteral("%1 (%2 < %3 pixels)").arg(row->text(column)).arg(width).arg(needed);
    }
    for (int i = 0; i < row->childCount(); ++i) visit(row->child(i), depth + 1);
  };
  for (int i = 0; i < grid.topLevelItemCount(); ++i) visit(grid.topLevelItem(i), 0);
  return cut;
}

}  // namespace ui::testing
