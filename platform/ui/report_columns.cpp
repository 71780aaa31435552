#include "platform/ui/report_columns.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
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

}  // namespace ui
