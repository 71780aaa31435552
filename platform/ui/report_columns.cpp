#include "platform/ui/report_columns.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "platform/ui/window_frame.h"
#include "platform/ui/window_placement.h"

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

namespace {

void FitGridToColumns(QTreeView& grid) {
  const int scrollBar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
  int wanted = grid.header()->length() + 2 * grid.frameWidth() + scrollBar;
  QWidget* window = grid.window();
  const QScreen* screen = window->screen();
  // A grid not on screen has no width of its own yet: it is fitted again when it shows.
  const bool onScreen = grid.isVisible() && screen;
  if (onScreen) {
    // A window wider than the screen would hide the very columns it grew for.
    wanted = std::min(wanted, screen->availableGeometry().width() - (WindowFrame(*window).width() - grid.width()));
  }
  grid.setMinimumWidth(std::max(wanted, 0));
  if (!onScreen) return;
  // The layouts size the window now, so that it can be kept on the screen.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  MoveWithinScreen(*window);
}

// Fits the grid when it shows (rows may come in while it is hidden) and whenever a column's
// width changes. Its window may also widen later, once the window system has taken the new size:
// that window stays on the screen as well.
class ColumnsInViewKeeper : public QObject {
 public:
  explicit ColumnsInViewKeeper(QTreeView& grid) : QObject(&grid), grid_(grid) {
    grid.installEventFilter(this);
    connect(grid.header(), &QHeaderView::sectionResized, this, [this] { FitGridToColumns(grid_); });
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      KeepOnScreen(*grid_.window());
      FitGridToColumns(grid_);
    }
    return false;
  }

 private:
  QTreeView& grid_;
};

}  // namespace

void KeepColumnsInView(QTreeView& grid) {
  // A stretched last column would widen with the grid, and the grid with it, without end.
  grid.header()->setStretchLastSection(false);
  FitGridToColumns(grid);
  new ColumnsInViewKeeper(grid);
}

void FitColumnToTexts(QTreeView& grid, int column, const QStringList& texts) {
  // The margins a view's cell puts on either side of its text.
  const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
  int needed = 0;
  for (const QString& text : texts) needed = std::max(needed, grid.fontMetrics().horizontalAdvance(text) + margins);
  QHeaderView* header = grid.header();
  if (header->sectionSize(column) < needed) header->resizeSection(column, needed);
}

void ShareWidthAmong(QTreeView& grid, const QList<int>& sharingColumns) {
  QHeaderView* header = grid.header();
  header->setStretchLastSection(false);
  int columnsWidth = 0;
  for (int column = 0; column < header->count(); ++column) {
    if (header->isSectionHidden(column)) continue;
    columnsWidth += header->sectionSize(column);
    header->setSectionResizeMode(column, sharingColumns.contains(column) ? QHeaderView::Stretch : QHeaderView::Fixed);
  }
  grid.setTextElideMode(Qt::ElideMiddle);
  const int scrollBar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
  grid.setMinimumWidth(columnsWidth + 2 * grid.frameWidth() + scrollBar);
}

void ShowWholeCellText(QTreeWidgetItem& row, int column, const QString& text) {
  row.setText(column, text);
  row.setToolTip(column, text);
  QTreeWidget* grid = row.treeWidget();
  if (!grid || grid->header()->sectionResizeMode(column) != QHeaderView::Interactive) return;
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
