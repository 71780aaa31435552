/*
 * Drives the source filter page alone in a wizard sheet. On Next, the type checks and date mode
 * become the ST_ITEM_FILTER. In export mode the mapping list is edited through the mapping dialog
 * and written to the mapping file; save mode hides the list and never writes it. Message boxes go
 * to a scripted dialog service, so tests read their texts instead of blocking, and modal dialogs
 * are answered from a zero-delay timer that fires inside the dialog's event loop.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "model/item/ole_date.h"
#include "operations/source/dlg_folder_mapping.h"
#include "operations/source/folder_mapping_file.h"
#include "operations/source/source_filter_page.h"
#include "platform/ui/scripted_dialog_service.h"
#include "test_support.h"

namespace {

// The filter page alone in a sheet, with its mapping file in a folder of its own.
struct FilterWizard {
  QTemporaryDir dir;
  // Declared after dir because it is built from it; members start in declaration order.
  QString mappingFile = dir.filePath("FolderMapping.dat");
  ui::ScriptedDialogService dialogs;
  // Installs the scripted service for the wizard's lifetime; declared after dialogs, so it is
  // destroyed before it.
  ui::ScopedDialogService useDialogs{dialogs};
  ui::WizardSheet sheet{"Export PST Files"};
  CSourceFilterPage* page;

  // The file is written before the page is built and given its path, so the page can load the
  // pairs; the write's result is not checked.
  explicit FilterWizard(CSourceFilterPage::Mode mode, std::vector<FolderMappingPair> pairs = {}) {
    QString error;
    if (!pairs.empty()) WriteFolderMappingFile(mappingFile, pairs, &error);
    page = new CSourceFilterPage(mode);
    page->SetFolderMappingFile(mappingFile);
    sheet.AddPage(page);
    sheet.show();
  }
  template <typename Widget>
  Widget* Control(int id) {
    return page->findChild<Widget*>(QStringLiteral("ctl%1").arg(id));
  }
  void Click(int id) { Control<QAbstractButton>(id)->click(); }
  QTreeWidget* MappingList() { return Control<QTreeWidget>(1178); }
  // Each row as "source=target", taken from the list's two columns.
  QStringList Rows() {
    QStringList rows;
    for (int i = 0; i < MappingList()->topLevelItemCount(); ++i)
      rows << MappingList()->topLevelItem(i)->text(0) + "=" + MappingList()->topLevelItem(i)->text(1);
    return rows;
  }
  QStringList Messages() { return dialogs.messageTexts(); }
  // Clicks a button that opens the mapping dialog and answers the dialog with the two names.
  void RunMappingDialog(int button, const QString& source, const QString& target) {
    // Fires inside the modal loop that the click starts. The dialog's checks may refuse accept, so
    // a dialog still visible is rejected to end the loop. ASSERT_NE here only leaves the lambda.
    QTimer::singleShot(0, [source, target] {
      auto* dialog = qobject_cast<CDlgFolderMapping*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->findChild<QComboBox*>("ctl1179")->setEditText(source);
      dialog->findChild<QLineEdit*>("ctl1177")->setText(target);
      dialog->accept();
      if (dialog->isVisible()) dialog->reject();
    });
    Click(button);
  }
};

// Each case gets a fresh save-mode wizard. A case with a message expects the page to stay and show
// exactly that message; any other expects Next to return 0 with no message, and the filter fields
// to match.
TEST(SourceFilterPage, NextChecksTheChoicesAndSetsTheFilter) {
  const QDate today = QDate::currentDate();
  struct Case {
    const char* what;
    std::function<void(FilterWizard&)> choose;
    const char* message;  // none: the page moves on
    int dateMode;
    bool dateFilter;
    double from, to;  // checked when the date filter is on
  } cases[] = {
      {"no type checked",
       [](FilterWizard& w) {
         // Every type check starts on, so clicking each one turns all of them off.
         for (int id : {1165, 1166, 1167, 1168, 1169, 1175}) w.Click(id);
       },
       "Please Select at least one item type", 0, false, 0, 0},
      {"between on one day", [](FilterWizard& w) { w.Control<QComboBox>(1119)->setCurrentIndex(6); },
       "\"From\" date is less then \"To\" date.", 0, false, 0, 0},
      {"between backwards",
       [&](FilterWizard& w) {
         w.Control<QComboBox>(1119)->setCurrentIndex(6);
         w.Control<QDateEdit>(1120)->setDate(today.addDays(1));
       },
       "\"From\" date is less then \"To\" date.", 0, false, 0, 0},
      {"between", [&](FilterWizard& w) {
         w.Control<QComboBox>(1119)->setCurrentIndex(6);
         w.Control<QDateEdit>(1120)->setDate(today.addDays(-3));
       },
       nullptr, kDateBetween, true, ToOleDate(today.addDays(-3)), ToOleDate(today)},
      {"all", [](FilterWizard&) {}, nullptr, kDateAll, false, 0, 0},
      {"last 7 days", [](FilterWizard& w) { w.Control<QComboBox>(1119)->setCurrentIndex(1); }, nullptr,
       kDateBetween, true, ToOleDate(today) - 7, ToOleDate(today)},
      {"last 30 days", [](FilterWizard& w) { w.Control<QComboBox>(1119)->setCurrentIndex(2); }, nullptr,
       kDateBetween, true, ToOleDate(today) - 30, ToOleDate(today)},
      {"before", [&](FilterWizard& w) {
         w.Control<QComboBox>(1119)->setCurrentIndex(4);
         w.Control<QDateEdit>(1120)->setDate(QDate(2020, 2, 29));
       },
       nullptr, kDateBefore, true, ToOleDate(QDate(2020, 2, 29)), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FilterWizard w(CSourceFilterPage::kSaveMode);
    c.choose(w);
    const int result = w.page->OnWizardNext();
    if (c.message) {
      EXPECT_EQ(result, ui::kWizardStay);
      EXPECT_EQ(w.Messages(), QStringList{c.message});
      continue;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(w.Messages(), QStringList{});
    const ST_ITEM_FILTER& filter = *w.page->Filter();
    EXPECT_EQ(filter.dateMode, c.dateMode);
    EXPECT_EQ(filter.dateFilter, c.dateFilter);
    if (c.dateFilter) {
      // Exact double equality holds because both sides come from ToOleDate of whole dates.
      EXPECT_EQ(filter.from, c.from);
    }
    if (c.dateFilter && c.to >= 0) {
      EXPECT_EQ(filter.to, c.to);
    }
  }
}

TEST(SourceFilterPage, TypeChecksBecomeTheFilterFlagsAndDateControlsFollowTheMode) {
  FilterWizard w(CSourceFilterPage::kSaveMode);
  w.Click(1165);
  w.Click(1169);
  ASSERT_EQ(w.page->OnWizardNext(), 0);
  const ST_ITEM_FILTER& filter = *w.page->Filter();
  // Compared as ints so a failure shows which of the six flags differ; the two clicked checks
  // became 0.
  EXPECT_EQ((std::vector<int>{filter.mail, filter.calendar, filter.contact, filter.task, filter.note, filter.document}),
            (std::vector<int>{0, 1, 1, 1, 0, 1}));
  struct Visible {
    int mode;
    bool from, to;
  } modes[] = {{0, false, false}, {2, false, false}, {3, true, false}, {5, true, false}, {6, true, true}};
  for (const Visible& v : modes) {
    w.Control<QComboBox>(1119)->setCurrentIndex(v.mode);
    EXPECT_EQ(w.Control<QDateEdit>(1120)->isVisible(), v.from) << v.mode;
    EXPECT_EQ(w.Control<QDateEdit>(1121)->isVisible(), v.to) << v.mode;
  }
}

// Three fresh wizards: without pairs Next refuses until mapping is turned off, which passes
// without writing; loaded pairs plus an added one are written in order; an unwritable path keeps
// the page and says so.
TEST(SourceFilterPage, ExportModeWritesTheMappingOrRefuses) {
  {
    FilterWizard w(CSourceFilterPage::kExportMode);
    EXPECT_EQ(w.page->OnWizardNext(), ui::kWizardStay);
    EXPECT_EQ(w.Messages(), QStringList{"Please add at least one mapping folder"});
    w.Click(1170);  // mapping off: the list no longer matters and the file is not written
    EXPECT_FALSE(w.MappingList()->isEnabled());
    EXPECT_EQ(w.page->UseFolderMapping(), 0);
    EXPECT_EQ(w.page->OnWizardNext(), 0);
    EXPECT_FALSE(QFile::exists(w.mappingFile));
  }
  {
    FilterWizard w(CSourceFilterPage::kExportMode, {{"Sent Items", "Sent"}});
    EXPECT_EQ(w.Rows(), QStringList{"Sent Items=Sent"});
    // The added row goes after the loaded ones, and Next writes the whole list back.
    w.RunMappingDialog(1177, "Inbox", "Posteingang");
    EXPECT_EQ(w.page->OnWizardNext(), 0);
    EXPECT_EQ(ReadFolderMappingFile(w.mappingFile),
              (std::vector<FolderMappingPair>{{"Sent Items", "Sent"}, {"Inbox", "Posteingang"}}));
  }
  {
    // An export must not go on unmapped because the file could not be written.
    FilterWizard w(CSourceFilterPage::kExportMode, {{"Sent Items", "Sent"}});
    // Repointed after construction to a path under a folder that does not exist.
    w.page->SetFolderMappingFile(w.dir.filePath("missing/FolderMapping.dat"));
    EXPECT_EQ(w.page->OnWizardNext(), ui::kWizardStay);
    ASSERT_EQ(w.Messages().size(), 1);
    EXPECT_TRUE(w.Messages()[0].startsWith("The folder mapping could not be saved in")) << w.Messages()[0].toStdString();
  }
}

TEST(SourceFilterPage, SaveModeHidesTheMappingAndNeverWritesIt) {
  FilterWizard w(CSourceFilterPage::kSaveMode, {{"Sent Items", "Sent"}});
  // Every mapping control is hidden, yet the list is still loaded from the file, as the rows show.
  for (int id : {1170, 1177, 1047, 1048, 1178}) EXPECT_FALSE(w.Control<QWidget>(id)->isVisible()) << id;
  EXPECT_EQ(w.page->UseFolderMapping(), 0);
  EXPECT_EQ(w.Rows(), QStringList{"Sent Items=Sent"});
  // Gone, so that any write would show.
  ASSERT_TRUE(QFile::remove(w.mappingFile));
  EXPECT_EQ(w.page->OnWizardNext(), 0);
  EXPECT_FALSE(QFile::exists(w.mappingFile));
}

// A new source is compared trimmed and ignoring case against existing rows, and added rows are
// stored trimmed: " Inbox " and " In " become "Inbox=In".
TEST(SourceFilterPage, MappingRowsRefuseDuplicateSources) {
  FakeMainFolderTree mainTree;
  FilterWizard w(CSourceFilterPage::kExportMode, {{"Sent Items", "Sent"}});
  w.page->SetMainTree(&mainTree);
  w.RunMappingDialog(1177, "  sent ITEMS ", "Other");
  EXPECT_EQ(w.Messages(), QStringList{"Source folder is already mapped"});
  w.RunMappingDialog(1177, " Inbox ", " In ");
  EXPECT_EQ(w.Rows(), (QStringList{"Sent Items=Sent", "Inbox=In"}));

  // With no row selected, both buttons refuse; mid(1) skips the earlier duplicate message.
  w.Click(1047);
  w.Click(1048);
  EXPECT_EQ(w.Messages().mid(1), (QStringList{"Please select at least one row", "Please select at least one row"}));

  w.MappingList()->setCurrentItem(w.MappingList()->topLevelItem(1));
  // Editing the second row to the first row's source is refused; editing it to its own source in
  // other letter case is accepted, and the count staying at 4 shows no new message.
  w.RunMappingDialog(1047, "SENT ITEMS", "x");
  EXPECT_EQ(w.Messages().size(), 4);
  EXPECT_EQ(w.Messages().last(), "Source folder is already mapped");
  w.RunMappingDialog(1047, "inbox", "Eingang");  // its own source may stay
  EXPECT_EQ(w.Rows(), (QStringList{"Sent Items=Sent", "inbox=Eingang"}));
  EXPECT_EQ(w.Messages().size(), 4);

  // Deleting the selected first row leaves the other row in place.
  w.MappingList()->setCurrentItem(w.MappingList()->topLevelItem(0));
  w.Click(1048);
  EXPECT_EQ(w.Rows(), QStringList{"inbox=Eingang"});
}

// The combo lists only the first mailbox's folders, in the main tree's order with no sorting, and
// preselects the first one; Beta's folder never appears.
TEST(DlgFolderMapping, ListsTheFirstMailboxInTreeOrderAndChecksTheNames) {
  FakeMainFolderTree mainTree;
  QTreeWidgetItem* acme = mainTree.AddMailbox("Acme");
  mainTree.AddFolder(acme, "Sent Items");
  mainTree.AddFolder(acme, "Inbox");
  mainTree.AddFolder(mainTree.AddMailbox("Beta"), "Other");
  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService useDialogs(dialogs);

  struct Case {
    const char *source, *target, *message;
  } cases[] = {
      {"  ", "Sent", "Please enter Source folder name"},
      {"Inbox", " \t", "Please enter Target folder name"},
      {" Inbox ", "Inbox", "Source and Target folder name is not same"},
      {"Inbox", "INBOX", nullptr},
  };
  for (const Case& c : cases) {
    // A new dialog for each case, since each case closes its dialog.
    CDlgFolderMapping dialog(&mainTree);
    QStringList listed;
    QTimer::singleShot(0, [&] {
      auto* box = dialog.findChild<QComboBox*>("ctl1179");
      for (int i = 0; i < box->count(); ++i) listed << box->itemText(i);
      EXPECT_EQ(box->currentText(), "Sent Items");
      box->setEditText(c.source);
      dialog.findChild<QLineEdit*>("ctl1177")->setText(c.target);
      dialog.accept();
      if (dialog.isVisible()) dialog.reject();
    });
    // Runs until the timer's callback accepts or rejects the dialog.
    const int result = dialog.DoModal();
    EXPECT_EQ(listed, (QStringList{"Sent Items", "Inbox"}));
    EXPECT_EQ(result, c.message ? QDialog::Rejected : QDialog::Accepted) << c.source;
    if (c.message) {
      EXPECT_EQ(dialogs.messages().last().text, c.message);
    } else {
      EXPECT_EQ(dialog.SourceFolder(), "Inbox");
      EXPECT_EQ(dialog.TargetFolder(), "INBOX");
    }
  }
}

}  // namespace
