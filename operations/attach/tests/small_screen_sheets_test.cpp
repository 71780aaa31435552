// The save wizards on a 1024x768 screen, with folders at several depths below the account and
// long targets: every page of each sheet, the run page with its grid filled included, stays
// within the screen with its buttons and every column on it, and the run page is as wide
// whatever the folder and the target. Run on a screen with and without a window manager, which
// frames and places the windows in its own time: the checks wait for the state they look at.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "common/shown_value.h"
#include "model/helpers/folder_paths.h"
#include "operations/attach/save_attach_sheet.h"
#include "operations/attach/save_attach_status_page.h"
#include "operations/run/tests/scripted_run_reader.h"
#include "operations/save/save_sheet.h"
#include "operations/save/save_status_page.h"
#include "operations/source/tests/test_support.h"
#include "platform/ui/scripted_dialog_service.h"
#include "platform/ui/window_frame.h"

namespace {

constexpr int kSettleMs = 5000;

// What is outside the screen's room: the window's frame and the buttons' frames, by name.
QStringList OutsideTheScreen(CRunSheet& sheet) {
  QStringList outside;
  const QRect room = sheet.screen()->availableGeometry();
  const QRect frame = ui::WindowFrame(sheet);
  if (!room.contains(frame))
    outside << QStringLiteral("sheet %1x%2 at %3,%4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y());
  for (QPushButton* button : sheet.findChildren<QPushButton*>()) {
    if (!button->isVisible()) continue;
    const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
    if (!room.contains(shown)) outside << button->text();
  }
  return outside;
}

// Once the window system has framed and placed the sheet, or what is still outside.
std::string OutsideOnceSettled(CRunSheet& sheet) {
  const bool framed = QTest::qWaitFor(
      [&] { return ui::WindowFrame(sheet) != sheet.geometry() && OutsideTheScreen(sheet).isEmpty(); }, kSettleMs);
  if (framed) return {};
  if (ui::WindowFrame(sheet) == sheet.geometry()) return "no frame";
  return OutsideTheScreen(sheet).join(", ").toStdString();
}

TEST(SmallScreen, SaveSheetsKeepTheirWidthAndStayOnTheScreenWhateverTheFolderAndTarget) {
  struct Sheet {
    const char* name;
    std::function<std::unique_ptr<CRunSheet>(ScriptedRunReader&)> make;
  };
  const Sheet sheets[] = {
      {"save items",
       [](ScriptedRunReader& reader) {
         auto sheet = std::make_unique<CSaveSheet>();
         sheet->StatusPage()->SetReader(&reader);
         return std::unique_ptr<CRunSheet>(std::move(sheet));
       }},
      {"save attachments",
       [](ScriptedRunReader& reader) {
         auto sheet = std::make_unique<CSaveAttachSheet>();
         sheet->StatusPage()->SetReader(&reader);
         return std::unique_ptr<CRunSheet>(std::move(sheet));
       }},
  };
  // Source folders below the account "Alice Archer".
  const QStringList sources[] = {
      {"Inbox"}, {"Mailbox", "Inbox"}, {"Mailbox", "Sort 30"}, {"Projects", "Quarterly", "Sort 30"}};
  // 40 and 80 characters.
  const QString targets[] = {"Quarterly reports of the archive 2025-26",
                             "Quarterly reports of the archive 2025-26 with the minutes of the board meetings."};
  for (const Sheet& s : sheets) {
    SCOPED_TRACE(s.name);
    int runPageWidth = 0;
    for (const QStringList& source : sources) {
      for (const QString& targetName : targets) {
        SCOPED_TRACE(source.join('\\').toStdString() + " to " + std::to_string(targetName.size()) + " characters");
        FakeMainFolderTree main;
        QTreeWidgetItem* folder = main.AddMailbox("Alice Archer");
        QStringList path = {"Alice Archer"};
        for (const QString& name : source) {
          folder = main.AddFolder(folder, name);
          path << name;
        }
        main.setCurrentItem(folder);
        QTemporaryDir temp;
        const QString target = temp.filePath(targetName);
        ASSERT_TRUE(QDir().mkpath(target));
        ui::ScriptedDialogService dialogs;
        ui::ScopedDialogService useDialogs(dialogs);
        ScriptedRunReader reader;
        reader.folders = {{path.join(kFolderPathSeparator), {"a1", "a2", "a3"}}};
        std::unique_ptr<CRunSheet> sheet = s.make(reader);
        sheet->SetMainWindow(main.Links());
        sheet->show();
        HandlePostedMessages();
        ASSERT_EQ(sheet->screen()->availableGeometry().size(), QSize(1024, 768));
        for (int page = 0; page < 3; ++page) {
          sheet->SetActivePage(page);
          HandlePostedMessages();
          EXPECT_EQ(OutsideOnceSettled(*sheet), "") << "page " << page;
        }
        dialogs.AnswerFolder(target);
        sheet->findChild<QAbstractButton*>(QStringLiteral("ctl1126"))->click();
        sheet->findChild<QAbstractButton*>(ui::kNextButtonName)->click();
        ASSERT_EQ(sheet->GetActiveIndex(), 3) << dialogs.messageTexts().join('/').toStdString();
        auto* run = sheet->GetPageAs<CRunStatusPage>(3);
        ASSERT_NE(run, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return run->IsCompleted(); }, 20000));
        HandlePostedMessages();
        EXPECT_EQ(OutsideOnceSettled(*sheet), "") << "the run page";

        // Every column in view, the status included; the paths are cut, and whole in the
        // cells' tooltips.
        QTreeWidget* grid = run->Grid();
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
        ASSERT_EQ(grid->topLevelItemCount(), 1);
        const QTreeWidgetItem* row = grid->topLevelItem(0);
        EXPECT_EQ(row->toolTip(CRunStatusPage::kSourceColumn).toStdString(),
                  path.join('\\').toStdString());
        EXPECT_TRUE(row->toolTip(CRunStatusPage::kTargetColumn).startsWith(target))
            << row->toolTip(CRunStatusPage::kTargetColumn).toStdString();
        if (runPageWidth == 0) runPageWidth = ui::WindowFrame(*sheet).width();
        EXPECT_EQ(ui::WindowFrame(*sheet).width(), runPageWidth) << "the run page's width follows the texts";
      }
    }
  }
}

// A row's tooltip names each failed item by its reason, which quotes the item's subject: the
// subject is not quoted again before it. Shown under the pointer, the tooltip wraps within the
// screen however long its lines.
TEST(SmallScreen, AFailedItemsToolTipWrapsWithinTheScreenAndLeadsWithTheReason) {
  const struct {
    const char* name;
    QString subject;
  } cases[] = {
      {"words", ("Board 2025: " + QString("minutes of the quarterly meeting ").repeated(8)).left(kShownValueLength)},
      {"one long word", "Unbroken" + QString(kShownValueLength - 8, u'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMainFolderTree main;
    QTreeWidgetItem* inbox = main.AddFolder(main.AddMailbox("Alice Archer"), "Inbox");
    main.setCurrentItem(inbox);
    QTemporaryDir temp;
    ui::ScriptedDialogService dialogs;
    ui::ScopedDialogService useDialogs(dialogs);
    ScriptedRunReader reader;
    reader.folders = {{"Alice Archer<<GWTAG>>Inbox", {"a1"}}};
    reader.describe = [&](const QString& id) {
      ST_GW_ITEM_INFO item;
      item.itemId = id;
      item.subject = c.subject;
      return item;
    };
    const QString readerText = QStringLiteral(
                                   "The message \"%1\" cannot be read: its subject is 70033 bytes long, more than the "
                                   "65536 that can be read.")
                                   .arg(c.subject);
    reader.fetch = [&](const QString&, bool, CQvGWItem*, QString& errorText) {
      errorText = readerText;
      return false;
    };
    CSaveSheet sheet;
    sheet.StatusPage()->SetReader(&reader);
    sheet.SetMainWindow(main.Links());
    sheet.show();
    HandlePostedMessages();
    // The target page.
    sheet.SetActivePage(2);
    dialogs.AnswerFolder(temp.path());
    sheet.findChild<QAbstractButton*>(QStringLiteral("ctl1126"))->click();
    sheet.findChild<QAbstractButton*>(ui::kNextButtonName)->click();
    ASSERT_EQ(sheet.GetActiveIndex(), 3) << dialogs.messageTexts().join('/').toStdString();
    CSaveStatusPage* run = sheet.StatusPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->IsCompleted(); }, 20000));
    HandlePostedMessages();

    QTreeWidget* grid = run->Grid();
    ASSERT_EQ(grid->topLevelItemCount(), 1);
    const int status = grid->columnCount() - 1;
    const QStringList lines = grid->topLevelItem(0)->toolTip(status).split('\n');
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[1].startsWith("The item could not be read")) << lines[1].toStdString();
    EXPECT_EQ(lines[1].count(c.subject.left(8)), 1) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("more than the 65536 that can be read.")) << lines[1].toStdString();

    const QRect cell = grid->visualRect(grid->model()->index(0, status));
    QHelpEvent hover(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid->viewport(), &hover);
    QWidget* tip = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == "qtooltip_label" && window->isVisible()) tip = window;
    ASSERT_NE(tip, nullptr) << "no tooltip shown";
    const QRect room = tip->screen()->availableGeometry();
    EXPECT_TRUE(room.contains(tip->geometry())) << tip->width() << "x" << tip->height() << " at " << tip->x() << ","
                                                << tip->y();
    QToolTip::hideText();
  }
}

}  // namespace
