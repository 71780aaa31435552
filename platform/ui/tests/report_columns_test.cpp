#include <QApplication>
#include <QDialog>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/ui/report_columns.h"
#include "platform/ui/testing/cut_headers.h"

namespace ui {
namespace {

// Design widths follow the grid's font; header texts are never cut; image columns keep their
// pixels.
TEST(ReportColumns, DesignWidthsFollowTheFontAndFitTheirHeaders) {
  for (const double points : {6.0, 9.0, 16.0}) {
    SCOPED_TRACE(points);
    QTreeWidget grid;
    QFont font = grid.font();
    font.setPointSizeF(points);
    grid.setFont(font);
    grid.header()->setFont(font);
    // The view's stretched last section aside.
    grid.header()->setStretchLastSection(false);
    grid.setHeaderLabels({"Item Count", "", "Source Folder", "Subject"});
    SetDesignColumnWidths(grid, {60, 20, 120, 400});

    const QStringList cut = testing::CutHeaders(grid);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
    const QFontMetricsF metrics(font);
    const double scale = AverageCharWidth(metrics) / kDesignAverageCharWidth;
    EXPECT_GE(grid.header()->sectionSize(0), std::lround(60 * scale));
    EXPECT_EQ(grid.header()->sectionSize(1), 20);
    EXPECT_GE(grid.header()->sectionSize(2), std::lround(120 * scale));
    // Room to spare for the text: the scaled width itself.
    EXPECT_EQ(grid.header()->sectionSize(3), std::lround(400 * scale));
  }
}

// A grid kept in view whose first column widens to a whole cell text (a run's folder path, say),
// before its window shows or while the window is open: the window widens with it, so that every
// column, the last one included, shows whole; never past the screen, where the columns scroll.
TEST(ReportColumns, ItsWindowWidensWithItsColumnsAsFarAsTheScreenAllows) {
  const struct {
    const char* name;
    int pathLength;
    bool rowBeforeShow;
    bool allInView;
  } cases[] = {{"LongPathWhileOpen", 60, false, true},
               {"PathWiderThanTheScreenWhileOpen", 400, false, false},
               {"LongPathBeforeShow", 60, true, true},
               {"PathWiderThanTheScreenBeforeShow", 400, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDialog window;
    auto* grid = new QTreeWidget(&window);
    (new QVBoxLayout(&window))->addWidget(grid);
    grid->setHeaderLabels({"Source Folder", "Item Count", "Status"});
    SetDesignColumnWidths(*grid, {120, 40, 70});
    KeepColumnsInView(*grid);
    QTreeWidgetItem* row = nullptr;
    const auto addRow = [&] {
      row = new QTreeWidgetItem(grid);
      ShowWholeCellText(*row, 0, QString(c.pathLength, u'x'));
      ShowWholeCellText(*row, 2, "Completed");
      QApplication::processEvents();
    };
    if (c.rowBeforeShow) addRow();
    window.show();
    QApplication::processEvents();
    const QRect room = window.screen()->availableGeometry();
    if (!c.rowBeforeShow) {
      // At the screen's right edge, where the window can only widen to the left.
      window.move(room.right() + 1 - window.frameGeometry().width(), room.top());
      QApplication::processEvents();
      addRow();
    }

    EXPECT_TRUE(room.contains(window.frameGeometry())) << "the window left the screen";
    const int lastColumnEnd = grid->header()->sectionPosition(2) + grid->header()->sectionSize(2);
    EXPECT_EQ(lastColumnEnd <= grid->viewport()->width(), c.allInView)
        << lastColumnEnd << " of " << grid->viewport()->width() << " pixels";
    if (!c.allInView) {
      EXPECT_EQ(window.frameGeometry().width(), room.width());
    }
    // Nothing is cut but by scrolling.
    EXPECT_GE(grid->header()->sectionSize(2), grid->sizeHintForIndex(grid->indexFromItem(row, 2)).width());
  }
}

}  // namespace
}  // namespace ui
