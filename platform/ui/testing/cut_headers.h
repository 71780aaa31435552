// The header texts of a grid that its columns cut, measured with the header's own font and
// margins: what a user would see shortened.
#pragma once

#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QTreeView>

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

}  // namespace ui::testing
