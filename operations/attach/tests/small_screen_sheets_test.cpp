// The save wizards on a 1024x768 screen with a long target: every page of each sheet, the run
// page with its grid filled included, stays within the screen with its buttons on it.
#include <QAbstractButton>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "operations/attach/save_attach_sheet.h"
#include "operations/attach/save_attach_status_page.h"
#include "operations/run/tests/scripted_run_reader.h"
#include "operations/save/save_sheet.h"
#include "operations/save/save_status_page.h"
#include "operations/source/tests/test_support.h"
#include "platform/ui/scripted_dialog_service.h"

namespace {

// What is outside the screen's room: the window's frame and the buttons' frames, by name.
QStringList OutsideTheScreen(CRunSheet& sheet) {
  QStringList outside;
  const QRect room = sheet.screen()->availableGeometry();
  const QRect frame = sheet.frameGeometry();
  if (!room.contains(frame))
    outside << QStringLiteral("sheet %1x%2 at %3,%4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y());
  for (QPushButton* button : sheet.findChildren<QPushButton*>()) {
    if (!button->isVisible()) continue;
    const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
    if (!room.contains(shown)) outside << button->text();
  }
  return outside;
}

TEST(SmallScreen, SaveSheetsWithALongTargetStayOnTheScreen) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CRunSheet>(ScriptedRunReader&)> make;
  };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMainFolderTree main;
    QTreeWidgetItem* mailbox = main.AddMailbox("Alice Archer");
    QTreeWidgetItem* inbox = main.AddFolder(mailbox, "Inbox");
    main.setCurrentItem(inbox);
    QTemporaryDir temp;
    // 40 characters.
    const QString target = temp.filePath("Quarterly reports of the archive 2025-26");
    ASSERT_TRUE(QDir().mkpath(target));
    ui::ScriptedDialogService dialogs;
    ui::ScopedDialogService useDialogs(dialogs);
    ScriptedRunReader reader;
    reader.folders = {{"Alice Archer<<GWTAG>>Inbox", {}}};
    std::unique_ptr<CRunSheet> sheet = c.make(reader);
    sheet->SetMainWindow(main.Links());
    sheet->show();
    HandlePostedMessages();
    ASSERT_EQ(sheet->screen()->availableGeometry().size(), QSize(1024, 768));
    for (int page = 0; page < 3; ++page) {
      sheet->SetActivePage(page);
      HandlePostedMessages();
      EXPECT_EQ(OutsideTheScreen(*sheet), QStringList()) << "page " << page;
    }
    dialogs.AnswerFolder(target);
    sheet->findChild<QAbstractButton*>(QStringLiteral("ctl1126"))->click();
    sheet->findChild<QAbstractButton*>(ui::kNextButtonName)->click();
    ASSERT_EQ(sheet->GetActiveIndex(), 3) << dialogs.messageTexts().join('/').toStdString();
    auto* run = sheet->GetPageAs<CRunStatusPage>(3);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return run->IsCompleted(); }, 20000));
    HandlePostedMessages();
    EXPECT_EQ(OutsideTheScreen(*sheet), QStringList()) << "the run page";
    // The grid's columns (the target column holds the whole target path) are wider than the
    // screen: the grid scrolls rather than push the sheet off it.
    EXPECT_GT(run->Grid()->header()->length(), sheet->screen()->availableGeometry().width());
  }
}

}  // namespace
