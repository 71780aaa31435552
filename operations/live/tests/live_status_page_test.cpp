// The live run page over a scripted reader, with Mailwright building the items and the target
// page's session placing them into the fixture organisation's mailbox: the grid and counters,
// target paths that ignore the folder mapping, and a folder whose target cannot be opened.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/binding/mail_dll_loader.h"
#include "model/item/item.h"
#include "operations/source/folder_mapping_file.h"
#include "operations/live/live_export_sheet.h"
#include "operations/live/live_status_page.h"
#include "operations/live/tests/live_test_support.h"
#include "operations/run/tests/scripted_run_reader.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"
#include "operations/source/tests/test_support.h"
#include "platform/members/outlook.h"
#include "platform/ui/testing/tree_rows.h"
#include "targets/tests/target_test_support.h"

namespace live_testing {
namespace {

class LiveStatusPageTest : public LiveWizardTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    QString errorText;
    ASSERT_TRUE(builder_.OpenPSTSession(errorText)) << errorText.toStdString();
    // Each item becomes a mail whose subject names it and the run.
    reader_.fetch = [this](const QString& id, bool, CQvGWItem* item, QString&) {
      item->propertySet->AddProperty(0x001A, mapi::PropType::Unicode, QStringLiteral("IPM.Note"), {});
      item->propertySet->AddProperty(0x0037, mapi::PropType::Unicode, run_ + QStringLiteral(" ") + id, {});
      return true;
    };
  }

  // Alice Archer's Inbox, Kelp and Projects checked, into her mailbox through a Live Exchange
  // logon; the run goes until it is over.
  void Run(const std::function<void(CExportInLiveExchangeSheet&)>& prepare = {}) {
    FakeMainFolderTree main;
    QTreeWidgetItem* mailbox = main.AddMailbox(QStringLiteral("Alice Archer"));
    for (const char* name : {"Inbox", "Kelp", "Projects"}) main.AddFolder(mailbox, QString::fromUtf8(name));
    main.setCurrentItem(mailbox);
    CExportInLiveExchangeSheet sheet(QStringLiteral("Export In Live Exchange"));
    sheet.StatusPage()->SetReader(&reader_);
    sheet.StatusPage()->SetBuilder(&builder_);
    sheet.SetMainWindow(main.Links());
    sheet.show();
    HandlePostedMessages();
    QTreeWidgetItem* source = sheet.FolderPage()->Tree().GetRootItem()->child(0);
    for (int i = 0; i < source->childCount(); ++i) source->child(i)->setCheckState(0, Qt::Checked);
    if (prepare) prepare(sheet);
    sheet.SetActivePage(2);
    sheet.findChild<QLineEdit*>("ctl1173")->setText("EXCH01");
    sheet.findChild<QLineEdit*>("ctl1175")->setText(kAliceAddress);
    sheet.findChild<QPushButton*>(ui::kNextButtonName)->click();
    ASSERT_EQ(sheet.GetActiveIndex(), 3) << Messages().join(" / ").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.StatusPage()->IsCompleted(); }, 60000));
    HandlePostedMessages();
    rows_ = ui::testing::TreeRows(*sheet.StatusPage()->Grid());
    for (int row = 0; row < sheet.StatusPage()->Grid()->topLevelItemCount(); ++row)
      statusTips_ << sheet.StatusPage()->Grid()->topLevelItem(row)->toolTip(CExportStatusPage::kStatusColumn);
    hiddenColumn_ = sheet.StatusPage()->Grid()->isColumnHidden(CExportInLiveExchangeStatusPage::kHiddenPathColumn);
    seen_ = sheet.StatusPage()->ItemsSeen();
    processed_ = sheet.StatusPage()->ItemsProcessedOrFiltered();
    sheet.findChild<QPushButton*>(ui::kFinishButtonName)->click();
    EXPECT_FALSE(sheet.isVisible());
  }

  QTemporaryDir temp_;
  CMailDllLoader builder_{qEnvironmentVariable("TIDEMARK_BIN_DIR") + QStringLiteral("/Mailwright.Dll"), temp_.path()};
  ScriptedRunReader reader_;
  QString run_;
  QStringList rows_;
  QStringList statusTips_;
  bool hiddenColumn_ = false;
  int seen_ = -1;
  int processed_ = -1;
};

TEST_F(LiveStatusPageTest, ItemsLandInTheirFoldersAndAFolderWithoutTargetTakesNone) {
  run_ = QStringLiteral("run-a");
  reader_.folders = {{"Alice Archer<<GWTAG>>Inbox", {"i1", "i2"}},
                     {"Alice Archer<<GWTAG>>Kelp", {"k1", "k2"}},
                     {"Alice Archer<<GWTAG>>Projects", {"p1"}}};
  // The folder Kelp cannot be made in the mailbox.
  outlook::testing::InjectFault(outlook::testing::ObjectKind::Folders, outlook::member::folders::kAdd,
                                {outlook::testing::FaultType::DispatchError, QStringLiteral("No room for the folder"),
                                 com::status::kFail, [](const std::vector<com::Variant>& arguments) {
                                   return !arguments.empty() && arguments[0].ToString() == QStringLiteral("Kelp");
                                 }});
  // A mapping the filter page offers is not applied to a live run.
  const QString mappingFile = temp_.filePath(QStringLiteral("FolderMapping.dat"));
  QString error;
  ASSERT_TRUE(WriteFolderMappingFile(mappingFile, {{"inbox", "Posteingang"}}, &error));
  Run([&](CExportInLiveExchangeSheet& sheet) {
    sheet.FilterPage()->SetFolderMappingFile(mappingFile);
    sheet.SetActivePage(1);
  });

  EXPECT_EQ(rows_, QStringList({"Inbox|Inbox|2|2|0|0|Completed", "Kelp|Kelp|1|0|0|1|Failed",
                                "Projects|Projects|1|1|0|0|Completed"}));
  EXPECT_TRUE(hiddenColumn_);
  EXPECT_EQ(seen_, 4);
  EXPECT_EQ(processed_, 4);
  // Kelp's first item ended the folder; none of its items was fetched or placed.
  EXPECT_EQ(reader_.fetches(), QStringList({"i1", "i2", "p1"}));
  ASSERT_FALSE(Messages().isEmpty());
  EXPECT_EQ(Messages().last(), "Process completed with 1 folder and 1 item failed.");
  // Kelp's row says why under the pointer, and names the item that found no place.
  ASSERT_EQ(statusTips_.size(), 3);
  const QStringList kelp = statusTips_[1].split('\n');
  ASSERT_EQ(kelp.size(), 2) << statusTips_[1].toStdString();
  EXPECT_EQ(kelp[0], "The target folder \"Kelp\" could not be opened in the Exchange mailbox: Problem to access the folder.");
  EXPECT_EQ(kelp[1], kelp[0] + " (\"\")");

  const QStringList lines = targets::testing::DescribeFile(StoreFile(QStringLiteral("mailbox")).toStdString()).filter("run-a ");
  EXPECT_EQ(lines, QStringList({"Inbox: run-a i1", "Inbox: run-a i2", "Projects: run-a p1"}));
  const QStringList folders = targets::testing::DescribeFile(StoreFile(QStringLiteral("mailbox")).toStdString());
  EXPECT_TRUE(folders.filter("Kelp").isEmpty()) << folders.join('\n').toStdString();
  EXPECT_TRUE(folders.filter("Posteingang").isEmpty()) << folders.join('\n').toStdString();
}

}  // namespace
}  // namespace live_testing
