// The run pages' grids show their whole header texts in this platform's font, whose letters are
// wider than those of the font their design widths were chosen for, and every column at once.
#include <QCoreApplication>
#include <QScrollBar>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "operations/attach/save_attach_status_page.h"
#include "operations/export/export_status_page.h"
#include "operations/save/save_status_page.h"
#include "platform/ui/testing/cut_headers.h"

namespace {

TEST(RunPageGrids, HeaderTextsAreWholeAndEveryColumnInView) {
  struct Case {
    const char* page;
    std::function<std::unique_ptr<CRunStatusPage>()> make;
  };
  const Case cases[] = {
      {"export to PST", [] { return std::make_unique<CExportStatusPage>(); }},
      {"save items", [] { return std::make_unique<CSaveStatusPage>(); }},
      {"save attachments", [] { return std::make_unique<CSaveAttachStatusPage>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const std::unique_ptr<CRunStatusPage> page = c.make();
    page->OnInitDialog();
    const QStringList cut = ui::testing::CutHeaders(*page->Grid());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
    // At its smallest the page still shows every column whole: the folder columns share what
    // the others leave.
    page->resize(page->minimumSizeHint());
    page->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page->Grid()->horizontalScrollBar()->maximum(), 0) << page->width() << " pixels wide";
  }
}

}  // namespace
