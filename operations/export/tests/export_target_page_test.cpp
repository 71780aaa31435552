/*
 * GoogleTest cases for the export target page and the export sheet. TargetWizard puts the page
 * alone in a wizard sheet under a scripted dialog service, finds controls by numeric id and clicks
 * or types into them. OnWizardNext is then called directly: the tests check the page's getters and
 * compare the messages it showed with what the script recorded. Folder and file pickers take their
 * answers from the same script, so each AnswerFolder or AnswerFile call must come before the click
 * that opens the picker.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "operations/export/export_sheet.h"
#include "operations/export/export_status_page.h"
#include "operations/export/export_target_page.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"
#include "operations/source/tests/test_support.h"
#include "platform/ui/scripted_dialog_service.h"

namespace {

// The target page alone in a sheet, its message boxes answered by a script.
struct TargetWizard {
  ui::ScriptedDialogService dialogs;
  // Members are built in declaration order, so dialogs exists before useDialogs takes it by
  // reference, and both exist before the sheet and page are built.
  ui::ScopedDialogService useDialogs{dialogs};
  ui::WizardSheet sheet{"Export PST Files"};
  CExportTargetPage* page = new CExportTargetPage;

  TargetWizard() {
    sheet.AddPage(page);
    sheet.show();
  }
  template <typename Widget>
  Widget* Control(int id) {
    // Every control is a child named "ctl" plus its id, for example "ctl1125" for id 1125.
    // findChild returns null when no child of that type has that name.
    return page->findChild<Widget*>(QStringLiteral("ctl%1").arg(id));
  }
  bool Enabled(int id) { return Control<QWidget>(id)->isEnabled(); }
  // click() toggles checkable buttons, so clicking a checked check box unchecks it. The
  // ModesAndOptions test relies on this.
  void Click(int id) { Control<QAbstractButton>(id)->click(); }
  void Type(int id, const QString& text) { Control<QLineEdit>(id)->setText(text); }
  QStringList Messages() { return dialogs.messageTexts(); }
};

TEST(ExportTargetPage, StartsInNewFileModeWithUnicodeOn) {
  TargetWizard w;
  EXPECT_EQ(w.page->NewPst(), 1);
  EXPECT_TRUE(w.Control<QRadioButton>(1149)->isChecked());
  EXPECT_TRUE(w.Control<QCheckBox>(260)->isChecked());
  EXPECT_EQ(w.page->Unicode(), 1);
  EXPECT_EQ(w.Control<QComboBox>(1158)->currentText(), "MB");
  EXPECT_EQ(w.Control<QComboBox>(1158)->count(), 2);
  for (int id : {1151, 1125, 1126, 260, 1150, 1156}) EXPECT_TRUE(w.Enabled(id)) << id;
  // Each of these depends on something that is off at the start. 1161 and 1162 follow
  // existing-file mode (1144), 1046 follows the password option (1150), and 1160 and 1158 follow
  // split (1156).
  for (int id : {1161, 1162, 1046, 1160, 1158}) EXPECT_FALSE(w.Enabled(id)) << id;
  EXPECT_FALSE(w.Control<QWidget>(1167)->isVisible());
  EXPECT_FALSE(w.Control<QWidget>(1159)->isVisible());
}

TEST(ExportTargetPage, ModesAndOptionsEnableTheirControls) {
  TargetWizard w;
  w.Click(1150);
  EXPECT_EQ(w.page->PasswordOption(), 1);
  EXPECT_TRUE(w.Enabled(1046));
  w.Click(1144);
  EXPECT_EQ(w.page->NewPst(), 0);
  for (int id : {1161, 1162}) EXPECT_TRUE(w.Enabled(id)) << id;
  for (int id : {1151, 1125, 1126, 260, 1150, 1046}) EXPECT_FALSE(w.Enabled(id)) << id;
  w.Click(1156);
  EXPECT_EQ(w.page->Split(), 1);
  EXPECT_TRUE(w.Enabled(1160));
  EXPECT_TRUE(w.Enabled(1158));
  // Returning to new-file mode enables 1046 again, because the password option is still checked.
  // The split size field stays enabled across both mode switches.
  w.Click(1149);
  EXPECT_EQ(w.page->NewPst(), 1);
  EXPECT_TRUE(w.Enabled(1046));
  EXPECT_TRUE(w.Enabled(1160));
  w.Click(1150);
  EXPECT_EQ(w.page->PasswordOption(), 0);
  EXPECT_FALSE(w.Control<QCheckBox>(1150)->isChecked());
  EXPECT_FALSE(w.Enabled(1046));
}

TEST(ExportTargetPage, NextChecksTheChoices) {
  // A fresh wizard is built for each row. A null message means OnWizardNext must return 0 and show
  // nothing. limit is the expected SplitLimit in bytes, for example 100 MB is 100 × 1048576 =
  // 104857600 and 50 GB is 50 × 1073741824 = 53687091200.
  struct Case {
    const char* what;
    bool existing;
    const char* path;  // folder or existing file
    bool passwordOption;
    const char* password;
    bool split;
    int unit;
    const char* size;
    const char* message;  // none: the page moves on
    std::int64_t limit;
  } cases[] = {
      {"no folder", false, "", false, "", false, 0, "", "Please select the folder path to save file.", 0},
      {"password option without password", false, "/out", true, "",
       false, 0, "", "Please enter the password to protect the PST file.", 0},
      {"existing mode ignores the password option", true, "/out/a.pst", true, "",
       false, 0, "", nullptr, 0},
      {"no existing file", true, "", false, "", false, 0, "", "Please select the PST file for further process.", 0},
      {"empty size without split", false, "/out", false, "", false, 0, "", nullptr, 0},
      {"empty size with split", false, "/out", false, "", true, 0, "",
       "PST file size should be between \"100 MB\" to \"51200 MB\".", 0},
      {"99 MB", false, "/out", false, "", true, 0, "99", "PST file size should be between \"100 MB\" to \"51200 MB\".", 0},
      {"51201 MB", false, "/out", false, "", true, 0, "51201",
       "PST file size should be between \"100 MB\" to \"51200 MB\".", 0},
      {"100 MB", false, "/out", false, "", true, 0, "100", nullptr, 100LL * 1048576},
      {"51200 MB", false, "/out", false, "", true, 0, "51200", nullptr, 51200LL * 1048576},
      {"0 GB", true, "/a.pst", false, "", true, 1, "0", "PST file size should be between \"1 GB\" to \"50 GB\".", 0},
      {"51 GB", false, "/out", false, "", true, 1, "51", "PST file size should be between \"1 GB\" to \"50 GB\".", 0},
      {"1 GB", false, "/out", false, "", true, 1, "1", nullptr, 1073741824LL},
      {"50 GB", true, "/a.pst", false, "", true, 1, "50", nullptr, 53687091200LL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TargetWizard w;
    if (c.passwordOption) w.Click(1150);
    // The password is typed in every case, even when its field is disabled, so the existing-mode
    // row shows that a filled or empty password is not checked there.
    w.Type(1046, c.password);
    if (c.existing) {
      w.Click(1144);
      w.Type(1161, c.path);
    } else {
      w.Type(1125, c.path);
    }
    if (c.split) w.Click(1156);
    // Index 0 is MB, the unit shown at the start, and index 1 is GB.
    w.Control<QComboBox>(1158)->setCurrentIndex(c.unit);
    w.Type(1160, c.size);
    const int result = w.page->OnWizardNext();
    if (c.message) {
      EXPECT_EQ(result, ui::kWizardStay);
      // On failure exactly one message box is shown and the page stays.
      EXPECT_EQ(w.Messages(), QStringList{c.message});
      continue;
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(w.Messages().isEmpty()) << w.Messages().join("|").toStdString();
    EXPECT_EQ(w.page->SplitLimit(), c.limit);
    // Only the path of the chosen mode is reported. The other path getter returns an empty string.
    EXPECT_EQ(w.page->CheckedPstPath(), c.existing ? QString(c.path) : QString());
    EXPECT_EQ(w.page->PstFolder(), c.existing ? QString() : QString(c.path));
    EXPECT_EQ(w.page->ProfileName(), QString());
    EXPECT_EQ(w.page->AddToProfile(), 0);
  }
}

TEST(ExportTargetPage, BrowseButtonsFillThePaths) {
  TargetWizard w;
  w.dialogs.AnswerFolder(QString("/home/user/pst"));
  w.Click(1126);
  EXPECT_EQ(w.Control<QLineEdit>(1125)->text(), "/home/user/pst");
  // With no folder chosen, the field keeps the earlier answer.
  w.dialogs.AnswerFolder(std::nullopt);
  w.Click(1126);
  EXPECT_EQ(w.Control<QLineEdit>(1125)->text(), "/home/user/pst");

  w.Click(1144);
  w.dialogs.AnswerFile(QString("/home/user/old.pst"));
  w.Click(1162);
  EXPECT_EQ(w.Control<QLineEdit>(1161)->text(), "/home/user/old.pst");
  // Browsing for an existing file leaves the folder field unchanged.
  EXPECT_EQ(w.Control<QLineEdit>(1125)->text(), "/home/user/pst");
  EXPECT_EQ(w.page->OnWizardNext(), 0);
  EXPECT_EQ(w.page->CheckedPstPath(), "/home/user/old.pst");
}

// At the sheet's first size the path fields show a path of a few folders whole.
TEST(ExportTargetPage, PathFieldsShowATypicalPathWhole) {
  TargetWizard w;
  // Pending show and layout events are handled first, so the fields have the widths of the sheet's
  // first size.
  QApplication::processEvents();
  const QString path = "/home/alice/Documents/Outlook Files/GroupWise 2025";
  for (int id : {1125, 1161}) {
    QLineEdit* field = w.Control<QLineEdit>(id);
    field->setText(path);
    // The frame and the text margins on both sides.
    const int needed = field->fontMetrics().horizontalAdvance(path) + field->sizeHint().width() -
                       field->fontMetrics().horizontalAdvance(QString(17, QLatin1Char('x')));
    EXPECT_GE(field->width(), needed) << id;
  }
}

TEST(ExportTargetPage, PasswordAndUnicodeAreReadInNewFileMode) {
  TargetWizard w;
  w.Type(1125, "/out");
  w.Click(1150);
  w.Type(1046, "secret");
  // Unicode is on by default, so this click turns it off.
  w.Click(260);
  EXPECT_EQ(w.page->OnWizardNext(), 0);
  EXPECT_EQ(w.page->Password(), "secret");
  EXPECT_EQ(w.page->PasswordOption(), 1);
  EXPECT_EQ(w.page->Unicode(), 0);
  // The password field masks what is typed.
  EXPECT_EQ(w.Control<QLineEdit>(1046)->echoMode(), QLineEdit::Password);
}

TEST(ExportSheet, HoldsItsPagesInWizardOrder) {
  FakeMainFolderTree tree;
  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService useDialogs{dialogs};
  CExportSheet sheet;
  EXPECT_EQ(sheet.windowTitle(), "Export PST Files");
  ASSERT_EQ(sheet.GetPageCount(), 4);
  EXPECT_NE(sheet.GetPageAs<CSourceFolderPage>(0), nullptr);
  EXPECT_NE(sheet.GetPageAs<CSourceFilterPage>(1), nullptr);
  EXPECT_NE(sheet.GetPageAs<CExportTargetPage>(2), nullptr);
  EXPECT_NE(sheet.GetPageAs<CExportStatusPage>(3), nullptr);
  // Folder mapping on the filter page is on by default.
  EXPECT_EQ(sheet.GetPageAs<CSourceFilterPage>(1)->UseFolderMapping(), 1);
  sheet.SetMainWindow(tree.Links());
  sheet.show();
  // The title after SetMainWindow and show differs from the one set at construction.
  EXPECT_EQ(sheet.windowTitle(), "Export Item in PST");
  HandlePostedMessages();
}

}  // namespace
