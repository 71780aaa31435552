// Items the builder makes, placed through a live session into a mailbox, an archive and the
// public folders of the fixture organisation, then read back from the store files by our reader,
// readpst and pffexport: each item in its folder, with its subject, body and attachment.
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <optional>

#include "builder/pst_mail_creator.h"
#include "common/testing/calendar_seconds.h"
#include "common/testing/scoped_time_zone.h"
#include "formats/mapi/guid.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/time.h"
#include "platform/exchange/mailbox_database.h"
#include "targets/outlook_target_placement.h"
#include "targets/tests/live_test_support.h"
#include "targets/tests/mail_record.h"
#include "tools/organisation/testing/reader_output.h"

namespace targets::testing {
namespace {

using organisation::testing::RunReader;
namespace id = mapi::id;

constexpr double kDelivered = 46000.5;  // 2025-12-09 12:00

// An item as a reader shows it: "folder: subject | body | attachment name size", the folder path
// taken below the session's root folder ("" for the root itself).
QString ItemLine(const QStringList& folder, const QString& subject, const QString& body, const QString& attachment) {
  // The body is trimmed so that line endings a reader leaves around it do not count. For example,
  // {"Projects","Reports"} with the subject "Mailbox report" gives "Projects/Reports: Mailbox
  // report | Body of Mailbox report | figures.csv 32".
  return folder.join(u'/') + QStringLiteral(": ") + subject + QStringLiteral(" | ") + body.trimmed() +
         QStringLiteral(" | ") + attachment;
}

// The part of a folder path below the last level that carries the root's name.
QStringList BelowRoot(const QStringList& path, const QString& rootName) {
  // The last match is taken, because the root's name can also appear higher up, as readpst's
  // store-named top does.
  const qsizetype at = path.lastIndexOf(rootName);
  // A path without the root is kept with a marker, so that it fails the comparison visibly.
  // Otherwise, {"Mailbox - Alice Archer","Top of Information Store","Projects"} with the root "Top
  // of Information Store" gives {"Projects"}, and a path ending at the root gives an empty list,
  // shown as "".
  return at < 0 ? QStringList{QStringLiteral("<outside the root>")} + path : path.mid(at + 1);
}

QString Slurp(const QString& path) {
  QFile file(path);
  // An unreadable file yields an empty string, so that a missing export file shows up as empty
  // fields in the item line.
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Walks the store depth first, adding each subfolder's name to the path. The order of the lines
// does not matter, since the caller sorts them.
void OurReaderFolder(pst::messaging::Store& store, pst::ndb::Nid folder, const QStringList& path, const QString& rootName,
                     QStringList& lines) {
  for (const pst::ndb::Nid nid : store.Messages(folder)) {
    const mapi::Message message = store.ReadMessage(nid);
    QStringList attachments;
    for (const mapi::Attachment& attachment : message.attachments) {
      // An attachment without data is counted as size 0 rather than skipped.
      const auto* data = attachment.props.Get(id::kAttachDataBin);
      attachments << QStringLiteral("%1 %2")
                         .arg(QString::fromStdU16String(attachment.props.GetString(id::kAttachLongFilename)))
                         .arg(data ? data->As<mapi::Bytes>()->size() : 0);
    }
    lines << ItemLine(BelowRoot(path, rootName), QString::fromStdU16String(message.props.GetString(id::kSubject)),
                      QString::fromStdU16String(message.props.GetString(id::kBody)), attachments.join(u','));
  }
  for (const pst::messaging::FolderInfo& sub : store.SubFolders(folder))
    OurReaderFolder(store, sub.id, path + QStringList{QString::fromStdU16String(sub.name)}, rootName, lines);
}

QStringList OurReader(const QString& storePath, const QString& rootName) {
  auto store = pst::messaging::Store::Open(storePath.toStdString(), false);
  QStringList lines;
  // The walk starts at the store's root folder with an empty path, so the paths include the levels
  // above the session's root. BelowRoot then cuts those levels off.
  OurReaderFolder(*store, store->RootFolder(), {}, rootName, lines);
  // Each reader walks in its own order, so all three lists are sorted before they are compared
  // with the expected list.
  lines.sort();
  return lines;
}

// pffexport writes a folder per message: its headers, its plain body and its attachments.
QStringList PffExport(const QString& storePath, const QString& target, const QString& rootName) {
  // A failed run returns one line saying so, which the EXPECT_EQ then prints in place of the
  // items.
  if (!RunReader(QStringLiteral("pffexport"), {"-q", "-f", "all", "-m", "all", "-t", target, storePath})) return {"pffexport failed"};
  const QString exported = target + QStringLiteral(".export");
  QStringList lines;
  // The Message* directories are searched at every depth below the export, since mail folders
  // nest.
  QDirIterator messages(exported, {QStringLiteral("Message*")}, QDir::Dirs, QDirIterator::Subdirectories);
  while (messages.hasNext()) {
    const QDir dir(messages.next());
    // Only directories holding a header file count as exported messages.
    if (!dir.exists(QStringLiteral("OutlookHeaders.txt"))) continue;
    QString subject;
    for (const QString& line : Slurp(dir.filePath(QStringLiteral("OutlookHeaders.txt"))).split(u'\n'))
      if (line.startsWith(QStringLiteral("Subject:"))) subject = line.section(u':', 1).trimmed();
    QStringList attachments;
    for (const QFileInfo& file : QDir(dir.filePath(QStringLiteral("Attachments"))).entryInfoList(QDir::Files, QDir::Name))
      attachments << QStringLiteral("%1 %2").arg(file.fileName().section(u'_', 1)).arg(file.size());
    // The message directory's path relative to the export gives the folder levels, followed by the
    // message directory itself.
    QStringList folder = QDir(exported).relativeFilePath(dir.absolutePath()).split(u'/');
    folder.removeLast();  // the message's own folder
    lines << ItemLine(BelowRoot(folder, rootName), subject, Slurp(dir.filePath(QStringLiteral("Message.txt"))),
                      attachments.join(u','));
  }
  lines.sort();
  return lines;
}

// readpst -S writes each item as a file of its own named by a number, its attachments beside it
// as "<number>-<name>", in a folder per mail folder.
QStringList Readpst(const QString& storePath, const QString& target, const QString& rootName) {
  // The output folder given to -o is made before readpst runs.
  QDir().mkpath(target);
  // One job: readpst's parallel jobs can lose an item's file when each item gets its own (-S).
  if (!RunReader(QStringLiteral("readpst"), {"-j", "0", "-S", "-D", "-b", "-o", target, storePath})) return {"readpst failed"};
  // Item files have all-digit names, while their attachments carry "-<name>" after the number, so
  // the pattern tells them apart.
  static const QRegularExpression itemFile(QStringLiteral("^\\d+$"));
  QStringList lines;
  QDirIterator files(target, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QFileInfo file(files.next());
    if (!itemFile.match(file.fileName()).hasMatch()) continue;
    const QString text = Slurp(file.filePath());
    // The headers end at the first blank line. The subject is looked for only above it, so that
    // the text of a later part cannot supply one.
    const qsizetype headerEnd = text.indexOf(QStringLiteral("\n\n"));
    QString subject;
    for (const QString& line : text.left(headerEnd).split(u'\n'))
      if (line.startsWith(QStringLiteral("Subject: "))) subject = line.mid(9).trimmed();
    // The plain body is the first text part; its first line is all the items carry.
    QString body;
    // The search starts after the headers, so the first text/plain part of the body is the one
    // found.
    const qsizetype plain = text.indexOf(QStringLiteral("Content-Type: text/plain"), headerEnd);
    if (plain >= 0) {
      // The +2 skips the blank line after the part's headers. The body is then read up to the next
      // newline.
      const qsizetype start = text.indexOf(QStringLiteral("\n\n"), plain) + 2;
      body = text.mid(start, text.indexOf(u'\n', start) - start);
    }
    QStringList attachments;
    // The attachments beside an item are matched as "<number>-*" and sorted by name. The number is
    // cut off at the first hyphen, and the names used here contain none.
    for (const QFileInfo& beside : file.dir().entryInfoList({file.fileName() + QStringLiteral("-*")}, QDir::Files, QDir::Name))
      attachments << QStringLiteral("%1 %2").arg(beside.fileName().section(u'-', 1)).arg(beside.size());
    QStringList folder = QDir(target).relativeFilePath(file.absolutePath()).split(u'/');
    lines << ItemLine(BelowRoot(folder, rootName), subject, body, attachments.join(u','));
  }
  lines.sort();
  return lines;
}

struct TargetCase {
  const char* name;
  // A session target kind, used for the logon.
  int kind;
  // Selects which of Alice's store files is read back after the export.
  exchange::StoreKind store;
  const char* rootName;         // the folder the session's root is
  const char* readpstRootName;  // readpst names the top of the store after the store
};
// Gives gtest the case's name to print in place of its bytes.
void PrintTo(const TargetCase& target, std::ostream* out) { *out << target.name; }

class LiveExportTest : public LiveTargetTest, public ::testing::WithParamInterface<TargetCase> {
 protected:
  // Builds a mail record and, for a non-empty attachment name, writes the attachment file first.
  // The recorded size is the number of bytes actually written.
  std::unique_ptr<CQvGWItem> Record(const QString& subject, const QString& attachmentName) {
    auto record = MailRecord(subject, QStringLiteral("IPM.Note"), kDelivered);
    if (!attachmentName.isEmpty()) {
      // For "Mailbox report" this is 11 + 14 + 7 = 32 bytes.
      const QByteArray content = "figures of " + subject.toUtf8() + "\n1,2,3\n";
      QFile file(File(attachmentName.toUtf8().constData()));
      // EXPECT rather than ASSERT, because gtest's ASSERT macros can only return from functions
      // that return void.
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(content);
      auto attachment = std::make_unique<CQvGWAttachment>();
      attachment->name = attachmentName;
      attachment->savedFilePath = file.fileName();
      attachment->size = content.size();
      attachment->keepFile = 1;
      record->attachments->Add(std::move(attachment));
    }
    return record;
  }
};

TEST_P(LiveExportTest, BuiltItemsLandInTheirFoldersOfTheTargetStore) {
  const TargetCase& target = GetParam();
  CLiveExchangeSession session;
  // No user is given, so the items go to Alice's stores, which are read below.
  ASSERT_TRUE(LogOn(session, Logon::Mailbox, target.kind)) << error_.toStdString();
  CPstMailCreator creator;
  creator.SetPstPath(File("GroupWise.Pst"));

  const QString prefix = QString::fromUtf8(target.name);
  struct Placed {
    QStringList folder;  // below the root; empty for the root
    QString subject;
    QString attachment;
  };
  // Two items share a nested folder, so the second open reuses folders made by the first; the
  // third goes to the root.
  const std::vector<Placed> placed = {
      {{"Projects", "Reports"}, prefix + QStringLiteral(" report"), QStringLiteral("figures.csv")},
      {{"Projects", "Reports"}, prefix + QStringLiteral(" note"), QString()},
      {{}, prefix + QStringLiteral(" at the top"), QStringLiteral("top.txt")},
  };
  QStringList expected;
  for (const Placed& item : placed) {
    // An empty folder becomes the store name alone, which opens the root, as the session tests
    // check.
    const QStringList path = item.folder.isEmpty() ? QStringList{session.GetStoreName()} : item.folder;
    QStringList classes;
    for (qsizetype i = 0; i < path.size(); ++i) classes << QStringLiteral("IPF.Note");
    // The target folder is opened again before each item, so each item lands in its own folder.
    ASSERT_TRUE(session.OpenTargetFolder(Chain(path), Chain(classes), error_)) << error_.toStdString();
    const auto record = Record(item.subject, item.attachment);
    com::DispatchDriver built;
    ASSERT_TRUE(creator.CreateMail(built, record.get(), error_, false)) << error_.toStdString();
    // The built item is written into whatever folder the writer currently holds, which is why the
    // open above must come first.
    ASSERT_TRUE(PlaceItemInFolder(error_, built, session.FolderWriter())) << error_.toStdString();
    const QString attachment =
        item.attachment.isEmpty() ? QString()
                                  : QStringLiteral("%1 %2").arg(item.attachment).arg(record->attachments->list.front()->size);
    // The expected line uses the path below the root, not the opened path. The body "Body of
    // <subject>" is what the readers are expected to find for a record from MailRecord.
    expected << ItemLine(item.folder, item.subject, QStringLiteral("Body of ") + item.subject, attachment);
  }
  expected.sort();
  // The session and creator are closed before any reader opens the store file on disk.
  session.Logoff();
  creator.CloseSession();

  directory::MailUser alice;
  alice.accountName = QStringLiteral("alice");
  // Only the account name is set on the user; it is enough here to locate Alice's store file of
  // the target's kind.
  const QString storePath = exchange::MailboxDatabase(FixtureOrganisation::Shared().File().storeFolder).PathOf(target.store, alice);
  const QString rootName = QString::fromUtf8(target.rootName);
  EXPECT_EQ(OurReader(storePath, rootName), expected);
  // readpst is given the store-derived top name, while our reader and pffexport are both given the
  // root folder's name.
  EXPECT_EQ(Readpst(storePath, File("readpst"), QString::fromUtf8(target.readpstRootName)), expected);
  EXPECT_EQ(PffExport(storePath, File("pff"), rootName), expected);
}

// The moment the local midnight of a day in the zone in force falls on, as Iso writes it.
std::string LocalMidnight(int year, int month, int day) {
  // Converts the local midnight to UTC. For 26 March 2025 this gives 2025-03-25T13:30:00Z in
  // Adelaide (UTC+10:30) and 2025-03-26T04:00:00Z in New York (UTC−4).
  return QDateTime::fromSecsSinceEpoch(common::testing::LocalSeconds(year, month, day), Qt::UTC).toString(Qt::ISODate).toStdString();
}

std::string Iso(const mapi::PropValue* value) {
  // A FILETIME is converted to Unix seconds and then to UTC ISO text. A missing property reads as
  // "none", so it fails the comparison instead of crashing.
  return value ? QDateTime::fromSecsSinceEpoch(mapi::FiletimeToUnixSeconds(*value->As<int64_t>()), Qt::UTC).toString(Qt::ISODate).toStdString()
               : "none";
}

// A task exported into a live mailbox east and west of UTC starts and is due on the days the
// post office gives: our reader finds the days and the moments of their midnights, pffexport
// shows the days. Bob's mailbox, which the other cases leave alone.
TEST_F(LiveTargetTest, ATaskInAMailboxStartsAndIsDueOnItsOwnDays) {
  const struct {
    const char* zone;
    const char* subject;
  } zones[] = {{"Australia/Adelaide", "Task made east of UTC"}, {"America/New_York", "Task made west of UTC"}};
  // The property set under which the two task dates are added to the record.
  const QString taskSet = QStringLiteral("{00062003-0000-0000-C000-000000000046}");
  const QStringList folder = {QStringLiteral("Task list")};
  // Computed once, since both zones write into Bob's mailbox store and it is read back after each.
  const std::string storePath = [] {
    directory::MailUser bob;
    bob.accountName = QStringLiteral("bob");
    return exchange::MailboxDatabase(FixtureOrganisation::Shared().File().storeFolder)
        .PathOf(exchange::StoreKind::Mailbox, bob)
        .toStdString();
  }();
  for (const auto& z : zones) {
    SCOPED_TRACE(z.zone);
    // The zone stays in force for this iteration, covering both the export and LocalMidnight.
    common::testing::ScopedTimeZone zone(z.zone);
    CLiveExchangeSession session;
    ASSERT_TRUE(LogOn(session, Logon::Mailbox, CLiveExchangeSession::kExchangeMailbox, QStringLiteral("bob")))
        << error_.toStdString();
    CPstMailCreator creator;
    creator.SetPstPath(File("GroupWise.Pst"));
    ASSERT_TRUE(session.OpenTargetFolder(Chain(folder), Chain({QStringLiteral("IPF.Task")}), error_)) << error_.toStdString();
    auto record = MailRecord(QString::fromLatin1(z.subject), QStringLiteral("IPM.Task"), kDelivered);
    // The post office's local dates: from 26 March at midnight, due 31 March in the afternoon.
    record->propertySet->AddDateProperty(0x8104, QStringLiteral("Sheduled Date"), 0x8104, taskSet, {}, 45742.0);
    // The .625 fraction of a day is 15:00 on 31 March.
    record->propertySet->AddDateProperty(0x8105, QStringLiteral("Due Date"), 0x8105, taskSet, {}, 45747.625);
    com::DispatchDriver built;
    ASSERT_TRUE(creator.CreateMail(built, record.get(), error_, false)) << error_.toStdString();
    ASSERT_TRUE(PlaceItemInFolder(error_, built, session.FolderWriter())) << error_.toStdString();
    session.Logoff();
    creator.CloseSession();

    // The store file is reopened after the logoff, so the item written in this zone can be read
    // back.
    auto store = pst::messaging::Store::Open(storePath, false);
    std::optional<mapi::Message> task;
    const auto found = store->FindSubFolder(store->IpmSubtree(), folder.front().toStdU16String());
    ASSERT_TRUE(found);
    for (const pst::ndb::Nid nid : store->Messages(*found)) {
      mapi::Message message = store->ReadMessage(nid);
      // Matched by subject, because the folder also holds the task from the other zone.
      if (message.props.GetString(id::kSubject) == QString::fromLatin1(z.subject).toStdU16String()) task = std::move(message);
    }
    ASSERT_TRUE(task);
    const auto named = [&](const mapi::Guid& set, uint32_t lid) { return Iso(task->props.Get(mapi::PropName{set, lid})); };
    // The task's own start and due dates are the UTC midnights of the days. The 15:00 time of the
    // due date is dropped.
    EXPECT_EQ(named(mapi::guids::kPsetidTask, mapi::lid::kTaskStartDate), "2025-03-26T00:00:00Z");
    EXPECT_EQ(named(mapi::guids::kPsetidTask, mapi::lid::kTaskDueDate), "2025-03-31T00:00:00Z");
    // The common start and end are the moments of the local midnights, so they differ between
    // Adelaide and New York.
    EXPECT_EQ(named(mapi::guids::kPsetidCommon, mapi::lid::kCommonStart), LocalMidnight(2025, 3, 26));
    EXPECT_EQ(named(mapi::guids::kPsetidCommon, mapi::lid::kCommonEnd), LocalMidnight(2025, 3, 31));
  }

  // One export after both zones covers both tasks.
  ASSERT_TRUE(RunReader(QStringLiteral("pffexport"), {"-q", "-f", "all", "-m", "all", "-t", File("pff-tasks"),
                                                       QString::fromStdString(storePath)}));
  QStringList shown;
  QDirIterator tasks(File("pff-tasks") + QStringLiteral(".export"), {QStringLiteral("Task.txt")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (tasks.hasNext()) {
    const QString text = Slurp(tasks.next());
    QStringList lines;
    for (const QString& line : text.split(u'\n'))
      if (line.startsWith(QStringLiteral("Subject:")) || line.startsWith(QStringLiteral("Start date:")) ||
          line.startsWith(QStringLiteral("Due date:")))
        lines << line.simplified();
    shown << lines.join(QStringLiteral(" | "));
  }
  shown.sort();
  // Both tasks show the same days whichever zone they were made in.
  EXPECT_EQ(shown, (QStringList{
                       "Subject: Task made east of UTC | Start date: Mar 26, 2025 00:00:00.000000000 UTC | Due date: Mar 31, 2025 "
                       "00:00:00.000000000 UTC",
                       "Subject: Task made west of UTC | Start date: Mar 26, 2025 00:00:00.000000000 UTC | Due date: Mar 31, 2025 "
                       "00:00:00.000000000 UTC"}));
}

// The name lambda gives each instance its case's name, e.g.
// Targets/LiveExportTest.BuiltItemsLandInTheirFoldersOfTheTargetStore/Archive.
INSTANTIATE_TEST_SUITE_P(Targets, LiveExportTest,
                         ::testing::Values(TargetCase{"Mailbox", CLiveExchangeSession::kExchangeMailbox, exchange::StoreKind::Mailbox,
                                                      "Top of Information Store", "Mailbox - Alice Archer"},
                                           TargetCase{"Archive", CLiveExchangeSession::kExchangeArchive, exchange::StoreKind::Archive,
                                                      "Top of Information Store", "Archive Mailbox - Alice Archer"},
                                           TargetCase{"PublicFolders", CLiveExchangeSession::kExchangePublicFolders,
                                                      exchange::StoreKind::PublicFolders, "All Public Folders", "All Public Folders"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace targets::testing
