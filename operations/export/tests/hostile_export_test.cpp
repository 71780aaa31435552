// A post office whose content is made to cost a reader far more than its size, exported through
// the wizard by the real Wellhead, Mailwright and the PST target: each hostile item (message or
// address-book entry) fails at once with its reason while the run goes on with the next, a folder
// whose name is too long is exported under its cut name, and a folder whose path no request can
// hold fails with why. Neither process swells: their peaks while the address book is listed and
// the export runs stay within generous bounds.
#include <algorithm>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "app/frame/command_ids.h"
#include "app/views/item_view.h"
#include "bench/common/process_figures.h"
#include "formats/mapi/prop_ids.h"
#include "formats/pst/messaging/store.h"
#include "operations/export/export_sheet.h"
#include "operations/export/export_status_page.h"
#include "operations/export/tests/export_wizard_steps.h"
#include "operations/frame/export_operation.h"
#include "operations/frame/tests/frame_end_to_end.h"
#include "tools/postoffice/testing/store_damage.h"

namespace {

using frame_testing::FindWithPffexport;

// Far above what the export needs with the test build's sanitizers (a few hundred MB), far below
// what the hostile items took before they were refused (Tidemark alone passed 1.5 GB).
constexpr double kPeakBoundMb = 1200;

// A mail of the demo user's in the folder, its subject and raw MIME copy given as SQL.
// A message with the plain body given; one with a MIME copy has none of its own unless given.
QString Mail(int folder, int position, const QString& subjectSql, const QString& rawMimeSql = QStringLiteral("NULL"),
             const QString& bodySql = {}) {
  const QString body = !bodySql.isEmpty() ? bodySql : rawMimeSql == QStringLiteral("NULL") ? "'body'" : "''";
  return QStringLiteral(
             "INSERT INTO messages(user, folder, in_trash, position, item_id, class_name, box_type, subject, "
             "sender_display, sender_name, sender_address, sender_type, exclude, mail_flag, priority, body_plain, "
             "body_rtf, raw_mime) VALUES (1, %1, 0, %2, 'HOSTILE.%1.%2', 'GW.MESSAGE.MAIL', 1, %3, 'Bob', 'Bob', "
             "'bob@x', 'NGW', 0, 1, 2, %5, '', CAST(%4 AS BLOB));")
      .arg(folder)
      .arg(position)
      .arg(subjectSql, rawMimeSql, body);
}

QString Folder(int id, int parent, const QString& nameSql) {
  return QStringLiteral("INSERT INTO folders(id, user, parent, position, name, type) VALUES (%1, 1, %2, %1, %3, 4);")
      .arg(id)
      .arg(parent)
      .arg(nameSql);
}

// times copies of a text, as SQL.
QString Repeated(const QString& textSql, int64_t times) {
  return QStringLiteral("replace(hex(zeroblob(%1)), '00', %2)").arg(times).arg(textSql);
}

constexpr int kHostileBook = 2000;

// An entry of the address book, with the field given when its name is not NULL; all as SQL.
QString Entry(int id, int position, const QString& displayTextSql, const QString& fieldNameSql = QStringLiteral("NULL"),
              const QString& fieldValueSql = QStringLiteral("NULL")) {
  return QStringLiteral(
             "INSERT INTO entries(id, book, position, display_text, name) VALUES (%1, %2, %3, %4, 'n');"
             "INSERT INTO entry_fields(entry, position, name, value) SELECT %1, 1, %5, %6 WHERE %5 IS NOT NULL;")
      .arg(id)
      .arg(kHostileBook)
      .arg(position)
      .arg(displayTextSql, fieldNameSql, fieldValueSql);
}

constexpr int kMailbox = 4;
constexpr int kHostile = 1000;
constexpr int kLongName = 1001;
constexpr int kDeepPath = 1002;  // and the levels below it
constexpr int kDeepLevels = 5;
constexpr int kLongNameItems = 100;
constexpr int kHostileContacts = 1100;

const QString kCrLf = QStringLiteral("char(13, 10)");

// The hostile items, each followed by one that is read as any other.
QString HostileContent() {
  QString sql = Folder(kHostile, kMailbox, QStringLiteral("'Hostile'"));
  const QString header = "'MIME-Version: 1.0' || " + kCrLf;
  const QString items[] = {
      // 24 MB of 3,000,000 header fields.
      "'Subject: Fields' || " + kCrLf + " || " + Repeated("'X-A: b' || " + kCrLf, 3000000) + " || " + kCrLf + " || 'body'",
      // One field of 200,000 addresses.
      "'Subject: Addresses' || " + kCrLf + " || 'To: ' || " + Repeated(QStringLiteral("'a@x.org, '"), 200000) +
          " || 'b@x.org' || " + kCrLf + " || " + kCrLf + " || 'body'",
      // 10 MB: 1,000 nested multiparts, then 2,000,000 lines that begin with "--".
      "'Subject: Deep' || " + kCrLf + " || " + header + " || 'Content-Type: multipart/mixed; boundary=b' || " + kCrLf +
          " || " + kCrLf + " || " +
          Repeated("'--b' || " + kCrLf + " || 'Content-Type: multipart/mixed; boundary=b' || " + kCrLf + " || " + kCrLf,
                   999) +
          " || '--b' || " + kCrLf + " || 'Content-Type: text/plain' || " + kCrLf + " || " + kCrLf + " || " +
          Repeated("'--x' || " + kCrLf, 2000000),
      // 15 MB of 3,000,000 lines that begin with a colon.
      "'Subject: Colons' || " + kCrLf + " || " + Repeated("': y' || " + kCrLf, 3000000) + " || " + kCrLf + " || 'body'",
      // 200 KB of 99,990 names without domains, each read again to the end of the list.
      "'Subject: Names' || " + kCrLf + " || 'To: ' || " + Repeated(QStringLiteral("'a,'"), 99989) + " || 'a' || " + kCrLf +
          " || " + kCrLf + " || 'body'",
      // 400 KB of 99,990 names of two words.
      "'Subject: Words' || " + kCrLf + " || 'To: ' || " + Repeated(QStringLiteral("'a b,'"), 99990) + " || " + kCrLf +
          " || " + kCrLf + " || 'body'",
      // Groups nested 60,000 deep, which overflow the parser's stack.
      "'Subject: Groups' || " + kCrLf + " || 'To: ' || " + Repeated(QStringLiteral("'a:'"), 60000) + " || " + kCrLf +
          " || " + kCrLf + " || 'body'",
      // A subject of 20,000,000 characters in the copy alone.
      "'Subject: ' || " + Repeated(QStringLiteral("'SS'"), 10000000) + " || " + kCrLf + " || " + kCrLf + " || 'body'",
  };
  const QString subjects[] = {QStringLiteral("'Fields'"), QStringLiteral("'Addresses'"), QStringLiteral("'Deep'"),
                              QStringLiteral("'Colons'"), QStringLiteral("'Names'"),     QStringLiteral("'Words'"),
                              QStringLiteral("'Groups'"), QStringLiteral("'Long'")};
  int position = 0;
  for (size_t i = 0; i < std::size(items); ++i) {
    sql += Mail(kHostile, ++position, subjects[i], items[i]);
    sql += Mail(kHostile, ++position, QStringLiteral("'After %1'").arg(i + 1));
  }
  // A subject of 20,000,000 characters: as far beyond what a store reads as the 200,000,000 that
  // froze the run, at a tenth of the cost of setting it up.
  sql += Mail(kHostile, ++position, Repeated(QStringLiteral("'SS'"), 10000000));
  sql += Mail(kHostile, ++position, QStringLiteral("'After 9'"));

  // An address book of entries whose display text or field value is 20,000,000 characters long,
  // each followed by one that is read as any other.
  sql += QStringLiteral("INSERT INTO address_books(id, name, is_system) VALUES (%1, 'Hostile Contacts', 0);"
                        "INSERT INTO folders(id, user, parent, position, name, type, address_book) "
                        "VALUES (%2, 1, %3, %2, 'Hostile Contacts', 14, %1);")
             .arg(kHostileBook)
             .arg(kHostileContacts)
             .arg(kMailbox);
  sql += Entry(5001, 1, Repeated(QStringLiteral("'DD'"), 10000000));
  sql += Entry(5002, 2, QStringLiteral("'After A'"));
  sql += Entry(5003, 3, QStringLiteral("'Valued'"), QStringLiteral("'Hobbies'"), Repeated(QStringLiteral("'VV'"), 10000000));
  sql += Entry(5004, 4, QStringLiteral("'After B'"));
  // A contact's note is its body, content rather than a short text: a megabyte of it is exported.
  sql += Entry(5005, 5, QStringLiteral("'Noted'"), QStringLiteral("'Comments'"), Repeated(QStringLiteral("'NN'"), 500000));

  // A folder name of 50,000,000 characters, with readable items.
  sql += Folder(kLongName, kMailbox, Repeated(QStringLiteral("'LL'"), 25000000));
  for (int i = 1; i <= kLongNameItems; ++i) sql += Mail(kLongName, i, QStringLiteral("'Item %1'").arg(i));

  // Names that fit a file name, nested until the path no request can hold; an item at the bottom.
  for (int level = 0; level < kDeepLevels; ++level)
    sql += Folder(kDeepPath + level, level == 0 ? kMailbox : kDeepPath + level - 1,
                  QStringLiteral("'%1'").arg(QString(250, QChar(u'A' + level))));
  sql += Mail(kDeepPath + kDeepLevels - 1, 1, QStringLiteral("'Too deep to ask for'"));
  return sql;
}

// What take reads of every item of a PST file's folders below the top of its folders, by folder name.
template <typename Value>
QMap<QString, QList<Value>> ItemsByFolder(const QString& path, const std::function<Value(const mapi::Message&)>& take) {
  auto store = pst::messaging::Store::Open(path.toStdString(), false);
  QMap<QString, QList<Value>> items;
  std::function<void(pst::ndb::Nid)> walk = [&](pst::ndb::Nid folder) {
    for (const pst::messaging::FolderInfo& sub : store->SubFolders(folder)) {
      QList<Value>& values = items[QString::fromStdU16String(sub.name)];
      for (pst::ndb::Nid id : store->Messages(sub.id)) values << take(store->ReadMessage(id));
      walk(sub.id);
    }
  };
  walk(store->IpmSubtree());
  return items;
}

QString Title(const mapi::Message& message) {
  const std::u16string subject = message.props.GetString(mapi::id::kSubject);
  return QString::fromStdU16String(subject.empty() ? message.props.GetString(mapi::id::kDisplayName) : subject);
}

class HostileExport : public frame_testing::FrameEndToEnd {
 protected:
  void SetUp() override {
    RegisterExportOperations();
    postoffice::testing::EditStore(postOffice_.folder() + "/postoffice.db", HostileContent());
    FrameEndToEnd::SetUp();
  }
};

TEST_F(HostileExport, HostileItemsFailAtOnceWithTheirReasonAndEverythingElseIsExported) {
  const QList<qint64> wellheads = postOffice_.WellheadsRunning();
  ASSERT_EQ(wellheads.size(), 1);
  bench::ResetPeak(wellheads.front());
  bench::ResetPeak(QCoreApplication::applicationPid());
  // The listing shows a row for each entry, none of them carrying the whole text.
  QString errorText;
  CQvItemList& grid = frame().itemView().grid();
  ASSERT_TRUE(frame().bridge()->ListFolderItems("Alice Archer<<GWTAG>>Mailbox<<GWTAG>>Hostile Contacts", errorText, &grid))
      << errorText.toStdString();
  ASSERT_TRUE(frame_testing::WaitUntil([&] { return Idle() && frame().itemView().isEnabled(); }));
  QStringList listed;
  for (int row = 0; row < grid.topLevelItemCount(); ++row) listed << grid.topLevelItem(row)->text(itemgrid::kSubject);
  EXPECT_EQ(listed, (QStringList{"", "After A", "", "After B", "Noted"}));

  QStringList failedTips;
  QString log;
  atResult_ = [&] {
    const CExportStatusPage& page = *ShownSheet<CExportSheet>()->StatusPage();
    failedTips = export_testing::FailedStatusTips(page);
    QFile file(page.LogPath());
    if (file.open(QIODevice::ReadOnly)) log = QString::fromUtf8(file.readAll());
  };
  RunWizard<CExportSheet>(cmd::kExportToPst, [&](CExportSheet& sheet) {
    export_testing::ExportMailboxIntoNewFiles(sheet, dir_.filePath("out"));
  });
  for (const qint64 process : {QCoreApplication::applicationPid(), wellheads.front()}) {
    const double peak = bench::PeakMegabytes(process);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, kPeakBoundMb);
  }

  EXPECT_TRUE(grid_.contains("Mailbox\\Hostile|Mailbox\\Hostile|18|9|0|9|Completed")) << grid_.join('\n').toStdString();
  EXPECT_TRUE(grid_.contains("Mailbox\\Hostile Contacts|Mailbox\\Hostile Contacts|5|3|0|2|Completed"))
      << grid_.join('\n').toStdString();
  // The run's log names each failed item with its reason.
  for (const char* reason : {"The message \"Fields\" cannot be written as a MIME file: its own MIME copy holds more than "
                             "100000 header fields.",
                             "The message \"Addresses\" cannot be written as a MIME file: its own MIME copy has address "
                             "fields that name more than 100000 addresses.",
                             "The message \"Deep\" cannot be written as a MIME file: its own MIME copy nests its "
                             "multiparts 1000 levels deep",
                             "The message \"Colons\" cannot be written as a MIME file: its own MIME copy holds more than "
                             "100000 header fields.",
                             "The message \"Names\" cannot be written as a MIME file: its own MIME copy has address "
                             "fields whose names, without the domains that would end them, take longer to read than a "
                             "message of its size may.",
                             "The message \"Words\" cannot be written as a MIME file: its own MIME copy has address "
                             "fields whose names",
                             "The message \"Groups\" cannot be written as a MIME file: its own MIME copy nests the "
                             "groups of an address field more than 100 levels deep.",
                             "The message \"Long\" cannot be written as a MIME file: its own MIME copy has a text of "
                             "20000000 bytes in its \"Subject\" field, more than the 262144 a text of 65536 bytes takes "
                             "written in a header.",
                             "cannot be read: its subject is 20000000 bytes long, more than the 65536 that can be read.",
                             "cannot be read: its display text is 20000000 bytes long, more than the 65536 that can be read.",
                             "The address-book entry \"Valued\" cannot be read: its field value \"VVV"})
    EXPECT_TRUE(log.contains(QString::fromUtf8(reason))) << reason << "\n" << log.left(4000).toStdString();
  // An item whose subject is too long to read is named by the start of it that can be read.
  EXPECT_TRUE(log.contains(QStringLiteral(", subject \"SSSSSSSS"))) << log.left(4000).toStdString();

  // The long name is cut to a file name's 255 bytes; the levels whose paths fit are exported.
  const QString cutName(255, u'L');
  const QString shownPath = "Mailbox\\" + cutName;
  EXPECT_TRUE(grid_.contains(QStringLiteral("%1|%1|%2|%2|0|0|Completed").arg(shownPath).arg(kLongNameItems)))
      << grid_.join('\n').toStdString();
  // The two levels whose paths no request holds are refused with why, and get no target folder.
  const QStringList refused =
      grid_.filter(QStringLiteral("levels as 9, more than the 1023 a request to \"Wellhead.exe\" can hold."));
  ASSERT_EQ(refused.size(), 2) << grid_.join('\n').toStdString();
  EXPECT_TRUE(failedTips.isEmpty()) << failedTips.join('\n').toStdString();
  EXPECT_NE(dialogs_.messageTexts().last(), "Process completed successfully.");

  const QString file = dir_.filePath("out/Alice Archer.pst");
  const QMap<QString, QStringList> items = ItemsByFolder<QString>(file, Title);
  EXPECT_EQ(items.value("Hostile"), (QStringList{"After 1", "After 2", "After 3", "After 4", "After 5", "After 6",
                                                "After 7", "After 8", "After 9"}));
  EXPECT_EQ(items.value("Hostile Contacts"), (QStringList{"After A", "After B", "Noted"}));
  const QMap<QString, QList<qsizetype>> bodies = ItemsByFolder<qsizetype>(file, [](const mapi::Message& message) {
    return static_cast<qsizetype>(message.props.GetString(mapi::id::kBody).size());
  });
  EXPECT_EQ(bodies.value("Hostile Contacts").value(2), 1'000'000);
  EXPECT_EQ(items.value(cutName).size(), kLongNameItems);
  EXPECT_TRUE(items.contains(QString(250, u'C')));
  EXPECT_FALSE(items.contains(QString(250, u'D')));
  EXPECT_FALSE(items.contains(QString(250, u'E')));
  // pffexport finds them too.
  QStringList expected{"Hostile: After 1", "Hostile: After 9", "After A", "After B"};
  for (int i = 1; i <= kLongNameItems; i += 33) expected << cutName + QStringLiteral(": Item %1").arg(i);
  const frame_testing::PffexportFinding pff = FindWithPffexport(file, dir_.filePath("pff"), expected);
  EXPECT_EQ(pff.lacking, QStringList()) << pff.skipped;
}

// Mail as large as it really comes, beside a message whose own MIME copy is beyond what our import
// reads: every recipient and every attached message reaches the PST.
constexpr int kSound = 1200;
constexpr int kInner = 900000;

// count rows of the recipients table for the message at the position of the folder, their name
// made by the SQL expression of i.
QString RecipientsOf(int folder, int position, int count, const QString& nameSql) {
  return QStringLiteral(
             "INSERT INTO recipients(message, position, name, address_type, address, type) "
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %3) "
             "SELECT (SELECT id FROM messages WHERE item_id = 'HOSTILE.%1.%2'), i, %4, 'SMTP', 'a' || i || '@example.org', "
             "i % 3 FROM n;")
      .arg(folder)
      .arg(position)
      .arg(count)
      .arg(nameSql);
}

QString SoundContent() {
  QString sql = Folder(kSound, kMailbox, QStringLiteral("'Sound'"));
  sql += Mail(kSound, 1, QStringLiteral("'Named'"));
  sql += RecipientsOf(kSound, 1, 9000, QStringLiteral("'Baker, Ann; Sales: East, ' || i || '; Floor: 3'"));
  // More recipients than a message may have parts.
  sql += Mail(kSound, 2, QStringLiteral("'Recipients'"));
  sql += RecipientsOf(kSound, 2, 10001, QStringLiteral("'R' || i"));
  sql += Mail(kSound, 3, QStringLiteral("'Surnames'"),
              "'Subject: Surnames' || " + kCrLf +
                  " || 'To: ' || (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                  "SELECT group_concat('\"Baker' || i || ', Ann\" <a' || i || '@x.org>', ', ') FROM n) || " +
                  kCrLf + " || " + kCrLf + " || 'body'");
  // 2,500 attached messages with an HTML body: 10,002 parts written, four of each its own.
  sql += Mail(kSound, 4, QStringLiteral("'Attached'"));
  sql += QStringLiteral(
             "INSERT INTO messages(id, user, folder, in_trash, position, item_id, class_name, box_type, subject, "
             "sender_display, sender_name, sender_address, sender_type, exclude, mail_flag, priority, body_plain, body_rtf) "
             "VALUES (%1, 1, NULL, 0, %1, 'SOUND.INNER', 'GW.MESSAGE.MAIL', 1, 'Inner', 'Bob', 'Bob', 'bob@x', 'NGW', 0, 1, "
             "2, 'inner', '');"
             "INSERT INTO attachments(message, position, name, type, mime_type, content_id, content) "
             "VALUES (%1, 1, 'text.htm', 1, 'text/html', '', CAST('<p>inner</p>' AS BLOB));"
             "INSERT INTO attachments(message, position, name, type, mime_type, content_id, content, embedded_message) "
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
             "SELECT (SELECT id FROM messages WHERE item_id = 'HOSTILE.%2.4'), i, 'Inner', 2, '', '', X'', %1 FROM n;")
             .arg(kInner)
             .arg(kSound);
  sql += Mail(kSound, 5, QStringLiteral("'After S'"));
  // A copy of 200,000 parts beyond what can be read, of a message with a body of its own.
  sql += Mail(kSound, 6, QStringLiteral("'Copied'"),
              "'Subject: Copied' || " + kCrLf + " || 'Content-Type: multipart/mixed; boundary=b' || " + kCrLf + " || " +
                  kCrLf + " || " + Repeated("'--b' || " + kCrLf + " || " + kCrLf + " || 'x' || " + kCrLf, 200000),
              QStringLiteral("'its own body'"));
  return sql;
}

class SoundMailExport : public frame_testing::FrameEndToEnd {
 protected:
  void SetUp() override {
    RegisterExportOperations();
    postoffice::testing::EditStore(postOffice_.folder() + "/postoffice.db", SoundContent());
    FrameEndToEnd::SetUp();
  }
};

TEST_F(SoundMailExport, ThousandsOfRecipientsAndOfAttachedMessagesReachThePst) {
  RunWizard<CExportSheet>(cmd::kExportToPst, [&](CExportSheet& sheet) {
    export_testing::ExportMailboxIntoNewFiles(sheet, dir_.filePath("out"));
  });
  EXPECT_TRUE(grid_.contains("Mailbox\\Sound|Mailbox\\Sound|6|6|0|0|Completed")) << grid_.join('\n').toStdString();

  const QString file = dir_.filePath("out/Alice Archer.pst");
  EXPECT_EQ(ItemsByFolder<QString>(file, Title).value("Sound"),
            (QStringList{"Named", "Recipients", "Surnames", "Attached", "After S", "Copied"}));
  const QMap<QString, QList<qsizetype>> recipients = ItemsByFolder<qsizetype>(
      file, [](const mapi::Message& message) { return static_cast<qsizetype>(message.recipients.size()); });
  EXPECT_EQ(recipients.value("Sound"), (QList<qsizetype>{9000, 10001, 20000, 0, 0, 0}));
  const QMap<QString, QList<qsizetype>> attached = ItemsByFolder<qsizetype>(file, [](const mapi::Message& message) {
    return std::count_if(message.attachments.begin(), message.attachments.end(), [](const mapi::Attachment& a) {
      return a.embedded && a.embedded->props.GetString(mapi::id::kSubject) == u"Inner" &&
             a.embedded->props.GetString(mapi::id::kBody).starts_with(u"inner");
    });
  });
  EXPECT_EQ(attached.value("Sound"), (QList<qsizetype>{0, 0, 0, 2500, 0, 0}));
  // The copy beyond the bounds gave way to the record's own body.
  const QMap<QString, QList<QString>> bodies = ItemsByFolder<QString>(file, [](const mapi::Message& message) {
    return QString::fromStdU16String(message.props.GetString(mapi::id::kBody)).trimmed();
  });
  EXPECT_EQ(bodies.value("Sound").value(5), QStringLiteral("its own body"));
  // pffexport finds each recipient too.
  const frame_testing::PffexportFinding pff =
      FindWithPffexport(file, dir_.filePath("pff"), {"Sound: Named", "Sound: Recipients", "Sound: Surnames"});
  EXPECT_EQ(pff.lacking, QStringList()) << pff.skipped;
  qsizetype named = 0;
  for (QDirIterator it(dir_.filePath("pff.export"), {QStringLiteral("Recipients.txt")}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();) {
    QFile recipientsFile(it.next());
    if (recipientsFile.open(QIODevice::ReadOnly))
      named += QString::fromUtf8(recipientsFile.readAll()).count(QStringLiteral("Baker, Ann; Sales: East, "));
  }
  EXPECT_EQ(named, 9000);
  // And every attached message, a folder of its own below the attachment it is.
  const QRegularExpression attachedMessage(QStringLiteral("/Sound/.*/Attachments/Attachment[0-9]{5}/Message[0-9]{5}$"));
  qsizetype inner = 0;
  for (QDirIterator it(dir_.filePath("pff.export"), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
       it.hasNext();) {
    const QString folder = it.next();
    QFile headers(folder + QStringLiteral("/OutlookHeaders.txt"));
    if (attachedMessage.match(folder).hasMatch() && headers.open(QIODevice::ReadOnly) &&
        QString::fromUtf8(headers.readAll()).contains(QStringLiteral("Inner")))
      ++inner;
  }
  EXPECT_EQ(inner, 2500);
}

}  // namespace
