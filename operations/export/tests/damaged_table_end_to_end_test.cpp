// A post office whose damage the census of its items does not cover, through Tidemark over the
// real Wellhead: a run that reads from a damaged table exports what it can read, fails the folders
// whose items may lack what was lost, with the reason, and its end counts them; an item that names
// a folder the file does not hold is exported with the mailbox, whose row fails and says why.
// pffexport finds every item the run counted placed.
#include <sqlite3.h>

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

#include "app/frame/command_ids.h"
#include "formats/mapi/prop_ids.h"
#include "formats/pst/messaging/store.h"
#include "operations/export/export_sheet.h"
#include "operations/export/export_status_page.h"
#include "operations/export/tests/export_wizard_steps.h"
#include "operations/frame/export_operation.h"
#include "operations/frame/tests/frame_end_to_end.h"
#include "tools/postoffice/testing/store_damage.h"

namespace {

// The first column of the statement's first row, as text.
QString Single(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  QString result;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
    result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return result;
}

// The first line of SQLite's own check of the file.
QString QuickCheck(const QString& path) { return Single(path, "PRAGMA quick_check"); }

// A table of items' parts that lost rows, and the folders whose items hold such parts.
struct LostRows {
  const char* table;
  const char* parts;
  bool contacts;  // the address books' folders, else the folders of messages
};

void PrintTo(const LostRows& lost, std::ostream* os) { *os << lost.table; }

// The subjects of the items of the PST file's top folder of that name.
QStringList PstSubjects(const QString& file, const QString& folderName) {
  auto store = pst::messaging::Store::Open(file.toStdString(), false);
  QStringList subjects;
  for (const pst::messaging::FolderInfo& folder : store->SubFolders(store->IpmSubtree())) {
    if (QString::fromStdU16String(folder.name) != folderName) continue;
    for (pst::ndb::Nid id : store->Messages(folder.id))
      subjects << QString::fromStdU16String(store->ReadMessage(id).props.GetString(mapi::id::kSubject));
  }
  return subjects;
}

class DamagedTableEndToEnd : public frame_testing::FrameEndToEnd {
 protected:
  void SetUp() override {
    RegisterExportOperations();
    store_ = postOffice_.folder() + "/postoffice.db";
  }

  void Export() {
    atResult_ = [&] {
      auto& page = *ShownSheet<CExportSheet>()->StatusPage();
      failedTips_ = export_testing::FailedStatusTips(page);
      QFile log(page.LogPath());
      if (log.open(QIODevice::ReadOnly)) log_ = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    };
    RunWizard<CExportSheet>(cmd::kExportToPst, [&](CExportSheet& sheet) {
      export_testing::ExportMailboxIntoNewFiles(sheet, dir_.filePath("out"));
    });
  }

  // pffexport and readpst find in the exported file each item the run counted placed (pffexport
  // says which it skips for their class), and no other.
  void ExpectEveryPlacedItemInTheFile() {
    const QString file = dir_.filePath("out/Alice Archer.pst");
    const frame_testing::PffexportFinding pff = frame_testing::FindWithPffexport(file, dir_.filePath("pff"), {});
    EXPECT_EQ(pff.exported + pff.skipped, PlacedItems()) << "pffexport";
    EXPECT_EQ(frame_testing::CountWithReadpst(file, dir_.filePath("readpst")), PlacedItems()) << "readpst";
  }

  QString store_;
  QStringList failedTips_;
  QStringList log_;  // the run's log, line by line
};

class LostRowsEndToEnd : public DamagedTableEndToEnd, public ::testing::WithParamInterface<LostRows> {};

// Damaged before Wellhead logs in: SQLite reads the rest of the table without an error.
TEST_P(LostRowsEndToEnd, FoldersWhoseItemsMayLackPartsFailAndTheEndCountsThem) {
  const LostRows& lost = GetParam();
  postoffice::testing::DropIndexEntries(store_, lost.table);
  ASSERT_NE(QuickCheck(store_), "ok");
  FrameEndToEnd::SetUp();
  Export();

  const QStringList addressBooks = {"Contacts", "Frequent Contacts"};
  QStringList failed;
  for (const QString& row : grid_) {
    const QString folder = row.section('|', 0, 0);
    const bool holdsParts = row.section('|', 2, 2).toInt() > 0 && addressBooks.contains(folder) == lost.contacts;
    EXPECT_EQ(row.endsWith("|Failed"), holdsParts) << row.toStdString();
    // Every item read was exported.
    EXPECT_EQ(row.section('|', 2, 2), row.section('|', 3, 3)) << row.toStdString();
    EXPECT_EQ(row.section('|', 5, 5), "0") << row.toStdString();
    if (holdsParts) failed << row;
  }
  ASSERT_FALSE(failed.isEmpty()) << grid_.join('\n').toStdString();
  ASSERT_EQ(failedTips_.size(), failed.size());
  const QString reason = QStringLiteral("The post office file %1 is damaged: its table %2 fails SQLite's check (")
                             .arg(store_, QLatin1String(lost.table));
  const QString end = QStringLiteral("), so items of this folder may lack some of their %1.").arg(lost.parts);
  for (const QString& tip : failedTips_)
    EXPECT_TRUE(tip.startsWith(reason) && tip.endsWith(end)) << tip.toStdString();
  ASSERT_FALSE(dialogs_.messages().isEmpty());
  EXPECT_EQ(dialogs_.messages().last().text,
            QStringLiteral("Process completed with %1 folders failed.").arg(failed.size()));
  EXPECT_EQ(PlacedItems(), frame_testing::SeenItems(grid_));
  ExpectEveryPlacedItemInTheFile();
}

INSTANTIATE_TEST_SUITE_P(Tables, LostRowsEndToEnd,
                         ::testing::Values(LostRows{"recipients", "recipients", false},
                                           LostRows{"entry_fields", "fields", true}),
                         [](const ::testing::TestParamInfo<LostRows>& info) { return std::string(info.param.table); });

// SQLite's check passes the file: only the census of the items finds the item whose folder is gone.
TEST_F(DamagedTableEndToEnd, AnItemOfAMissingFolderIsExportedWithTheMailboxWhoseRowSaysWhy) {
  postoffice::testing::EditStore(store_, "UPDATE messages SET folder = 9999 WHERE subject = 'Kelp kick-off'");
  ASSERT_EQ(QuickCheck(store_), "ok");
  FrameEndToEnd::SetUp();
  Export();

  for (const QString& row : grid_) {
    EXPECT_EQ(row.endsWith("|Failed"), row.startsWith("Mailbox|Mailbox|")) << row.toStdString();
    EXPECT_EQ(row.section('|', 2, 2), row.section('|', 3, 3)) << row.toStdString();
  }
  EXPECT_EQ(failedTips_, QStringList{QStringLiteral("1 item of this mailbox names a folder that the post office file "
                                                    "%1 does not hold; it is shown in this folder.")
                                         .arg(store_)});
  ASSERT_FALSE(dialogs_.messages().isEmpty());
  EXPECT_EQ(dialogs_.messages().last().text, "Process completed with 1 folder failed.");
  const QString file = dir_.filePath("out/Alice Archer.pst");
  EXPECT_TRUE(PstSubjects(file, "Mailbox").contains("Kelp kick-off")) << PstSubjects(file, "Mailbox").join(", ").toStdString();
  EXPECT_EQ(PlacedItems(), frame_testing::SeenItems(grid_));
  ExpectEveryPlacedItemInTheFile();
}

// The pages of the Mailbox folder's long name damaged: the folder and its items are exported under
// a name that says so, its row fails with why, and so does every folder a read of that row fails;
// the end counts them.
TEST_F(DamagedTableEndToEnd, AFolderWhoseNameCannotBeReadIsExportedAndItsRowSaysWhy) {
  postoffice::testing::EditStore(store_, "UPDATE folders SET name = replace(hex(zeroblob(12000)), '00', 'M') WHERE "
                                         "name = 'Mailbox' AND user = (SELECT id FROM users WHERE user_id = 'alice')");
  const QString id = Single(store_, "SELECT id FROM folders WHERE length(name) = 12000");
  ASSERT_FALSE(id.isEmpty());
  postoffice::testing::DamagePages(store_, "folders", postoffice::testing::DamagedPages::Overflow);
  FrameEndToEnd::SetUp();
  Export();

  const QString name = QStringLiteral("Folder %1 (its name cannot be read)").arg(id);
  const QString reason = QStringLiteral("The post office file %1 cannot be read: it is damaged or not a post office "
                                        "(database disk image is malformed).")
                             .arg(store_);
  EXPECT_TRUE(failedTips_.contains(
      QStringLiteral("The name and type of this folder cannot be read; it is shown as \"%1\". ").arg(name) + reason))
      << failedTips_.join('\n').toStdString();
  for (const QString& tip : failedTips_) EXPECT_TRUE(tip.endsWith(reason)) << tip.toStdString();
  const QStringList failed = grid_.filter(QRegularExpression("\\|Failed$"));
  EXPECT_TRUE(std::any_of(failed.begin(), failed.end(), [&](const QString& row) { return row.startsWith(name + '|'); }))
      << grid_.join('\n').toStdString();
  ASSERT_FALSE(dialogs_.messages().isEmpty());
  EXPECT_EQ(dialogs_.messages().last().text,
            QStringLiteral("Process completed with %1 folder%2 failed.")
                .arg(failed.size())
                .arg(failed.size() == 1 ? "" : "s"));
  const QString file = dir_.filePath("out/Alice Archer.pst");
  const QStringList mailbox = PstSubjects(file, name);
  for (const char* subject : {"Welcome to the demo mailbox", "Quarterly figures", "Phone message: call Dave back"})
    EXPECT_TRUE(mailbox.contains(subject)) << subject << ": " << mailbox.join(", ").toStdString();
  ExpectEveryPlacedItemInTheFile();
}

// A folder whose name is empty is left out of the tree at login with the folders below it, and
// Wellhead tells the user so: none of its items can be exported, so the run's end counts it failed
// and its log names it with why.
TEST_F(DamagedTableEndToEnd, AFolderTheLoginLeftOutFailsInTheEndAndTheLog) {
  postoffice::testing::EditStore(store_, "UPDATE folders SET name = '' WHERE name = 'Project Kelp' AND "
                                         "user = (SELECT id FROM users WHERE user_id = 'alice')");
  FrameEndToEnd::SetUp();
  Export();

  EXPECT_TRUE(postOffice_.WellheadMessages().join('\n').contains("Some GroupWise folders could not be read."))
      << postOffice_.WellheadMessages().join(" / ").toStdString();
  EXPECT_TRUE(grid_.filter(QRegularExpression("\\|Failed$")).isEmpty()) << grid_.join('\n').toStdString();
  ASSERT_FALSE(dialogs_.messages().isEmpty());
  EXPECT_EQ(dialogs_.messages().last().text, "Process completed with 1 folder failed.");
  EXPECT_EQ(log_.filter(" left out at login: "), QStringList{"Folder \"Alice Archer\\Mailbox\" left out at login: sub-folder 1"})
      << log_.join('\n').toStdString();
  EXPECT_TRUE(log_.last().endsWith(": Process completed with 1 folder failed.")) << log_.join('\n').toStdString();
  ExpectEveryPlacedItemInTheFile();
}

}  // namespace
