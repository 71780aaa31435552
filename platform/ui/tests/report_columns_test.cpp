#include <QFontMetricsF>
#include <QHeaderView>
#include <QTreeWidget>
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

}  // namespace
}  // namespace ui
