#include "platform/ui/report_columns.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

namespace ui {

double AverageCharWidth(const QFontMetricsF& metrics) {
  static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return metrics.horizontalAdvance(kLetters) / kLetters.size();
}

int ScaledColumnWidth(const QFontMetricsF& metrics, int designWidth) {
  return static_cast<int>(std::lround(designWidth * AverageCharWidth(metrics) / kDesignAverageCharWidth));
}

void SetDesignColumnWidths(QTreeView& grid, const QList<int>& designWidths) {
  QHeaderView* header = grid.header();
  const QFontMetricsF metrics(grid.font());
  const auto showsText = [&](int column) {
    return !grid.model()->headerData(column, Qt::Horizontal).toString().isEmpty();
  };
  // The view's smallest section follows the font; an image column must not grow with it.
  for (int column = 0; column < designWidths.size(); ++column) {
    if (designWidths[column] > 0 && !showsText(column))
      header->setMinimumSectionSize(std::min(header->minimumSectionSize(), designWidths[column]));
  }
  for (int column = 0; column < designWidths.size(); ++column) {
    const int design = designWidths[column];
    if (design <= 0 || !showsText(column)) {
      header->resizeSection(column, design);
      continue;
    }
    header->resizeSection(column, std::max(ScaledColumnWidth(metrics, design), header->sectionSizeHint(column)));
  }
}

void KeepColumnsInView(QTreeView& grid) {
  const int scrollBar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
  grid.setMinimumWidth(grid.header()->length() + 2 * grid.frameWidth() + scrollBar);
}

void ShowWholeCellText(QTreeWidgetItem& row, int column, const QString& text) {
  row.setText(column, text);
  row.setToolTip(column, text);
  QTreeWidget* grid = row.treeWidget();
  if (!grid) return;
  int needed = grid->sizeHintForIndex(grid->indexFromItem(&row, column)).width();
  if (column == 0) {
    int depth = grid->rootIsDecorated() ? 1 : 0;
    for (const QTreeWidgetItem* up = row.parent(); up; up = up->parent()) ++depth;
    needed += depth * grid->indentation();
  }
  QHeaderView* header = grid->header();
  if (header->sectionSize(column) < needed) header->resizeSection(column, needed);
}

}  // namespace ui
