// What the multiple-mailbox wizard's end-to-end tests share: the main window over the real
// Wellhead logged in online as Alice with the mailboxes she may open as a proxy, and the wizard
// run from the folder tree's command into the fixture organisation's stores. The organisation's
// directory serves the first case of a program only: each program runs one case.
#pragma once

#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "app/frame/command_ids.h"
#include "operations/frame/frame_operations.h"
#include "operations/frame/tests/frame_end_to_end.h"
#include "operations/live/tests/live_test_support.h"
#include "operations/multi/multi_mapping_page.h"
#include "operations/multi/multi_sheet.h"
#include "operations/multi/multi_sheet_pages.h"
#include "operations/multi/multi_status_page.h"
#include "operations/multi/multi_target_page.h"
#include "operations/source/source_filter_page.h"
#include "targets/tests/target_test_support.h"
#include "tools/postoffice/testing/store_damage.h"

namespace live_testing {

using Mapping = CExportMultipleMailboxInLiveMappingPage;
using Sheet = CExportMultipleMailboxInLiveSheet;

inline const QString kAlice = QStringLiteral("Alice Archer");
inline const QString kBob = QStringLiteral("Bob Baker");

class MultiExportEndToEnd : public frame_testing::FrameEndToEnd {
 protected:
  static void SetUpTestSuite() {
    FrameEndToEnd::SetUpTestSuite();
    StartOrganisation();
  }
  void SetUp() override {
    RegisterFrameOperations();
    if (!storeEdit_.isEmpty()) postoffice::testing::EditStore(postOffice_.folder() + "/postoffice.db", storeEdit_);
    postOffice_.SetProxyLogin(QStringLiteral("alice"));
    FrameEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(frame_testing::WaitUntil([&] { return Idle() && Accounts().size() == 2; }))
        << Accounts().join(", ").toStdString() << " / " << MessageTexts().toStdString();
  }

  // Sends the command with every mailbox checked, lists the targets from the online profile's
  // address book, lets map adjust the automatic mapping, and runs to the end; the grid is kept as
  // each group's text followed by its rows, indented.
  void Run(const std::function<void(Sheet&)>& map) {
    frame().folderView().tree().setCurrentItem(Mailbox());
    ASSERT_TRUE(frame_testing::WaitUntil([&] { return Idle(); }));
    grid_.clear();
    bool driven = false;
    QTimer::singleShot(0, [&] {
      Sheet* sheet = ShownSheet<Sheet>();
      ASSERT_NE(sheet, nullptr);
      CloseOnFailure<Sheet> closeOnFailure{sheet};
      ASSERT_TRUE(frame_testing::WaitUntil([&] { return sheet->FolderPage()->Tree().GetRootItem() != nullptr; }));
      CSourceFolderTree& tree = sheet->FolderPage()->Tree();
      for (int index = 0; index < tree.GetRootItem()->childCount(); ++index) {
        QTreeWidgetItem* mailbox = tree.GetRootItem()->child(index);
        mailbox->setCheckState(0, Qt::Checked);
        tree.PropagateCheck(mailbox);
      }
      auto next = [&] {
        sheet->findChild<QPushButton*>(ui::kNextButtonName)->click();
        QTest::qWait(0);
      };
      next();
      ASSERT_EQ(sheet->GetActiveIndex(), kMultiTargetPagePosition) << MessageTexts().toStdString();
      sheet->TargetPage()->ProfileRadio()->click();
      sheet->TargetPage()->ProfileCombo()->setCurrentText(QStringLiteral("Alice Online"));
      sheet->TargetPage()->ListingCombo()->setCurrentIndex(CExportMultipleMailboxInLiveTargetPage::kAddressBookListing);
      next();
      ASSERT_EQ(sheet->GetActiveIndex(), kMultiMappingPagePosition) << MessageTexts().toStdString();
      map(*sheet);
      next();
      ASSERT_EQ(sheet->GetActiveIndex(), kMultiFilterPagePosition) << MessageTexts().toStdString();
      // No folder mapping: this run would not apply one.
      sheet->FilterPage()->findChild<QAbstractButton*>(QStringLiteral("ctl1170"))->click();
      next();
      ASSERT_EQ(sheet->GetActiveIndex(), kMultiStatusPagePosition) << MessageTexts().toStdString();
      QPushButton* finish = sheet->findChild<QPushButton*>(ui::kFinishButtonName);
      EXPECT_TRUE(frame_testing::WaitUntil(
          [&] { return sheet->StatusPage()->IsCompleted() && finish->isEnabled(); }, 120000));
      QTreeWidget* grid = sheet->StatusPage()->Grid();
      for (int g = 0; g < grid->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = grid->topLevelItem(g);
        grid_ << group->text(0);
        for (int r = 0; r < group->childCount(); ++r) {
          QStringList cells;
          for (int c = 0; c < grid->columnCount(); ++c) cells << group->child(r)->text(c);
          grid_ << "  " + cells.join('|');
        }
      }
      finish->click();
      driven = !sheet->isVisible();
    });
    // The folder tree's menu is where the command is offered.
    frame().folderView().tree().OnContextCommand(cmd::kExportMultipleMailboxes);
    EXPECT_TRUE(driven);
    EXPECT_TRUE(frame().isEnabled());
  }

  // The row of the mapping page for a source mailbox.
  static QTreeWidgetItem* RowOf(Sheet& sheet, const QString& source) {
    QTreeWidget* grid = sheet.MappingPage()->Grid();
    for (int index = 0; index < grid->topLevelItemCount(); ++index)
      if (grid->topLevelItem(index)->text(Mapping::kSourceMailboxColumn) == source) return grid->topLevelItem(index);
    return nullptr;
  }

  QStringList grid_;
  // SQL run on the post office before Wellhead starts.
  QString storeEdit_;
};

}  // namespace live_testing
