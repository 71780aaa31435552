/*
 * Drives the save wizard's target group, its page and the whole save sheet through their Qt
 * widgets, with every folder chooser and message box answered or recorded by a scripted dialog
 * service. GroupWindow builds one group, initialises and shows it, then finds each control by its
 * object name, "ctl" followed by a number, so the tests press buttons and read fields as a user
 * would. The group tests cover defaults, enabling, the date sample, folder choice and the
 * attachment variant, and they call UpdateData(true) before reading settings back through the
 * getters. The page test checks that Next is refused until a folder is chosen, and the sheet test
 * checks page order and title.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "operations/save/save_sheet.h"
#include "operations/save/save_status_page.h"
#include "operations/save/save_target_group.h"
#include "operations/save/save_target_page.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"
#include "operations/source/tests/test_support.h"
#include "platform/ui/scripted_dialog_service.h"

namespace {

// A window with the group alone, its questions answered by a script.
struct GroupWindow {
  // The script answers folder questions and records each request and message; it is declared
  // before useDialogs, so it is built first and destroyed last.
  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService useDialogs{dialogs};
  CSaveTargetGroup group;

  // Default options give the window the first test checks: a save-type radio button, a "Browse..."
  // button and no control 1137.
  explicit GroupWindow(const SaveTargetGroupOptions& options = {}) : group(options) {
    group.OnInitGroup();
    group.show();
  }
  template <typename Widget>
  Widget* Control(int id) {
    // For example, id 1131 looks for "ctl1131"; findChild gives nullptr when no such child exists,
    // which the tests use to check that a control is absent.
    return group.findChild<Widget*>(QStringLiteral("ctl%1").arg(id));
  }
  bool Enabled(int id) { return Control<QWidget>(id)->isEnabled(); }
  void Click(int id) { Control<QAbstractButton>(id)->click(); }
  QString Sample() { return Control<QLineEdit>(1131)->text(); }
};

// The formats use strftime-style codes (%d day, %m month, %y two-digit year), so the sample for
// the first one, %d-%m-%y, must equal Qt's dd-MM-yy rendering of the group's own clock.
TEST(SaveTargetGroup, StartsWithFolderNamesAndTheFirstDateFormat) {
  GroupWindow w;
  EXPECT_EQ(w.group.ByFolderName(), 1);
  EXPECT_TRUE(w.Control<QCheckBox>(1128)->isChecked());
  EXPECT_FALSE(w.Control<QCheckBox>(1129)->isChecked());
  EXPECT_TRUE(w.Control<QRadioButton>(1163)->isChecked());
  EXPECT_EQ(w.Control<QPushButton>(1126)->text(), "Browse...");
  EXPECT_EQ(w.Control<QCheckBox>(1137), nullptr);
  QComboBox* formats = w.Control<QComboBox>(1130);
  QStringList listed;
  for (int i = 0; i < formats->count(); ++i) listed << formats->itemText(i);
  EXPECT_EQ(listed, QStringList({"%d-%m-%y", "%d-%m-%Y", "%m-%d-%y", "%m-%d-%Y", "%A, %B %d, %Y", "%A, %B %d, %y"}));
  EXPECT_EQ(formats->currentIndex(), 0);
  EXPECT_TRUE(w.Control<QLineEdit>(1125)->isReadOnly());
  EXPECT_TRUE(w.Control<QLineEdit>(1131)->isReadOnly());
  EXPECT_EQ(w.Sample(), w.group.CurrentDateTime().toString("dd-MM-yy"));
}

// The format list and the sample are disabled until 1129 is checked, and disabled again when it is
// unchecked.
TEST(SaveTargetGroup, ByMessageDateEnablesTheFormatsAndTheSampleFollowsThem) {
  GroupWindow w;
  EXPECT_FALSE(w.Enabled(1130));
  EXPECT_FALSE(w.Enabled(1131));
  w.Click(1129);
  EXPECT_TRUE(w.Enabled(1130));
  EXPECT_TRUE(w.Enabled(1131));
  const QDateTime opened = w.group.CurrentDateTime();
  w.Control<QComboBox>(1130)->setCurrentIndex(3);
  EXPECT_EQ(w.Sample(), opened.toString("MM-dd-yyyy"));
  w.Control<QComboBox>(1130)->setCurrentIndex(4);
  // Index 4 spells out day and month names, so the expected text is built with the C locale to
  // stay independent of the machine's language.
  EXPECT_EQ(w.Sample(), QLocale::c().toString(opened, "dddd, MMMM dd, yyyy"));
  // The group's clock does not move while formats change, so every sample shows the same moment.
  EXPECT_EQ(w.group.CurrentDateTime(), opened);
  w.Click(1129);
  EXPECT_FALSE(w.Enabled(1130));
  EXPECT_FALSE(w.Enabled(1131));
}

// Every setting is moved off its default before browsing, so a browse that reset any of them would
// show here; index 2 is %m-%d-%y.
TEST(SaveTargetGroup, ChoosingAFolderKeepsTheOtherSettings) {
  GroupWindow w;
  w.Click(1128);
  w.Click(1129);
  w.Click(1164);
  w.Control<QComboBox>(1130)->setCurrentIndex(2);
  w.dialogs.AnswerFolder(QString("/home/user/saved"));
  w.Click(1126);
  ASSERT_EQ(w.dialogs.folderRequests().size(), 1);
  EXPECT_EQ(w.dialogs.folderRequests().front().title, "Select The Target Folder");
  EXPECT_EQ(w.Control<QLineEdit>(1125)->text(), "/home/user/saved");
  EXPECT_FALSE(w.Control<QCheckBox>(1128)->isChecked());
  EXPECT_TRUE(w.Control<QCheckBox>(1129)->isChecked());
  EXPECT_TRUE(w.Control<QRadioButton>(1164)->isChecked());
  EXPECT_EQ(w.Control<QComboBox>(1130)->currentText(), "%m-%d-%y");
  // After UpdateData(true), checkboxes read back as 1 or 0, and the radio button 1164 reads back
  // as the .eml save type.
  w.group.UpdateData(true);
  EXPECT_EQ(w.group.TargetFolder(), "/home/user/saved");
  EXPECT_EQ(w.group.ByFolderName(), 0);
  EXPECT_EQ(w.group.ByMessageDate(), 1);
  EXPECT_EQ(w.group.DateFormat(), "%m-%d-%y");
  EXPECT_EQ(w.group.SaveType(), kSaveTypeEml);
}

// Once /first is set, a cancelled chooser (no value), an empty path and a relative path are each
// ignored, and the field keeps /first.
TEST(SaveTargetGroup, CancelledOrRelativeChoicesChangeNothing) {
  GroupWindow w;
  w.dialogs.AnswerFolder(QString("/first"));
  w.Click(1126);
  for (const std::optional<QString>& answer : {std::optional<QString>(), std::optional<QString>(""),
                                               std::optional<QString>("relative/folder")}) {
    w.dialogs.AnswerFolder(answer);
    w.Click(1126);
    EXPECT_EQ(w.Control<QLineEdit>(1125)->text(), "/first");
  }
}

// With the by-subject-name variant the save-type radio 1163 is gone, the browse button takes the
// given text, and checkbox 1137 appears unchecked with its given label.
TEST(SaveTargetGroup, AttachmentWindowsHaveBySubjectNameInPlaceOfTheSaveType) {
  GroupWindow w({SaveTargetGroupOptions::kBySubjectName, "Brose..", "By Subject name"});
  EXPECT_EQ(w.Control<QRadioButton>(1163), nullptr);
  EXPECT_EQ(w.Control<QPushButton>(1126)->text(), "Brose..");
  ASSERT_NE(w.Control<QCheckBox>(1137), nullptr);
  EXPECT_EQ(w.Control<QCheckBox>(1137)->text(), "By Subject name");
  EXPECT_FALSE(w.Control<QCheckBox>(1137)->isChecked());
  w.Click(1137);
  w.group.UpdateData(true);
  EXPECT_EQ(w.group.BySubjectName(), 1);
}

// On a real wizard sheet, OnWizardNext stays and shows one message while no folder is set, then
// returns 0 once browsing has filled one in, with no second message; the save type defaults to
// .msg.
TEST(SaveTargetPage, NextNeedsATargetFolder) {
  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService useDialogs{dialogs};
  ui::WizardSheet sheet{"Save Items in Disk"};
  auto* page = new CSaveTargetPage;
  sheet.AddPage(page);
  sheet.show();
  EXPECT_EQ(page->OnWizardNext(), ui::kWizardStay);
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.messages().front().text, "Please select the folder path to save file.");
  dialogs.AnswerFolder(QString("/out"));
  page->findChild<QPushButton*>("ctl1126")->click();
  EXPECT_EQ(page->OnWizardNext(), 0);
  EXPECT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(page->Group().TargetFolder(), "/out");
  EXPECT_EQ(page->Group().SaveType(), kSaveTypeMsg);
}

// Four pages in the order source folder, source filter, save target, status; the filter page
// starts with folder mapping off.
TEST(SaveSheet, HoldsItsPagesInWizardOrder) {
  FakeMainFolderTree tree;
  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService useDialogs{dialogs};
  CSaveSheet sheet;
  ASSERT_EQ(sheet.GetPageCount(), 4);
  EXPECT_NE(sheet.GetPageAs<CSourceFolderPage>(0), nullptr);
  EXPECT_NE(sheet.GetPageAs<CSourceFilterPage>(1), nullptr);
  EXPECT_NE(sheet.GetPageAs<CSaveTargetPage>(2), nullptr);
  EXPECT_NE(sheet.GetPageAs<CSaveStatusPage>(3), nullptr);
  EXPECT_EQ(sheet.GetPageAs<CSourceFilterPage>(1)->UseFolderMapping(), 0);
  sheet.SetMainWindow(tree.Links());
  sheet.show();
  EXPECT_EQ(sheet.windowTitle(), "Save Items in Disk");
  // Messages posted while the sheet was shown are handled while the sheet and the fake tree still
  // exist.
  HandlePostedMessages();
}

}  // namespace
