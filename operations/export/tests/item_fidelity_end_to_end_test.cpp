// Items whose MIME form once changed on the way, exported through Tidemark over the real Wellhead:
// a recipient's name longer than a header line, a recurring calendar a mail carries and an event its
// fields could hold, an attached
// item's categories and importance, and a reminder before 1900, each as the post office holds it
// in the PST file, read back by our reader and by pffexport.
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "app/frame/command_ids.h"
#include "formats/mapi/guid.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/time.h"
#include "formats/pst/messaging/store.h"
#include "operations/export/export_sheet.h"
#include "operations/export/tests/export_wizard_steps.h"
#include "operations/frame/export_operation.h"
#include "operations/frame/tests/frame_end_to_end.h"
#include "tools/postoffice/testing/sibling_folders.h"
#include "tools/postoffice/testing/store_damage.h"

namespace {

namespace id = mapi::id;

// Id of the Fidelity folder; every item the test reads back is looked up under Mailbox/Fidelity in
// the PST, not by this id.
constexpr int kFidelityFolder = 3100;
// Expected back whole and unchanged in three places: the recipient's display name, the DisplayTo
// of the mail, and the single "Display name:" line of pffexport's Recipients.txt.
const QString kLongName = QStringLiteral("Recipient with a display name long enough to be folded by the writer of the header line W0011");
// A single event with no recurrence; the test expects its UID, SUMMARY, DTSTART and DTEND lines in
// the calendar attachment of the exported mail.
const QByteArray kSimpleEvent =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\nMETHOD:PUBLISH\r\nBEGIN:VEVENT\r\n"
    "UID:lunch@example.com\r\nDTSTAMP:20250301T000000Z\r\nSUMMARY:Lunch\r\nDESCRIPTION:Text of Lunch\r\n"
    "DTSTART:20250324T120000Z\r\nDTEND:20250324T130000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
// The event repeats weekly for ten occurrences (RRULE COUNT=10); the test expects these exact
// bytes as the attachment data and as a pffexport attachment file.
const QByteArray kRecurring =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\nMETHOD:PUBLISH\r\nBEGIN:VEVENT\r\n"
    "UID:sync@example.com\r\nDTSTAMP:20250301T000000Z\r\nSUMMARY:Weekly sync\r\nDTSTART:20250324T100000Z\r\n"
    "DTEND:20250324T103000Z\r\nRRULE:FREQ=WEEKLY;COUNT=10\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// The post office's local wall-clock time as an OLE date, in SQL.
QString OleDate(int year, int month, int day, int hour, int minute) {
  // The date is built in UTC so the given fields pass through with no zone offset; 17 significant
  // digits let the double survive being written into the SQL as text.
  return QString::number(mapi::UnixMsToOleDate(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch()),
                         'g', 17);
}

// A message of the demo user: in the folder, or attached (no folder) when folder is NULL.
QString Message(int messageId, const QString& folder, const QString& className, const QString& subject, int priority,
                const QString& rest = {}, const QString& values = {}) {
  // rest and values each get a leading comma, so the optional column names (%7) and values (%8)
  // stay aligned and vanish together when empty; subject sits unescaped between single quotes, so
  // it must hold none.
  return QStringLiteral("INSERT INTO messages(id, user, folder, in_trash, position, item_id, class_name, box_type, subject, "
                        "sender_display, sender_name, sender_address, sender_type, created, exclude, mail_flag, priority, "
                        "body_plain, body_rtf%7) VALUES (%1, 1, %2, 0, %1, 'FIDELITY.%1', '%3', 1, '%4', 'Bob', 'Bob', "
                        "'bob@x', 'NGW', %5, 0, 1, %6, 'Text of %4', ''%8);")
      .arg(messageId)
      .arg(folder, className, subject, OleDate(2025, 3, 10, 9, 0))
      .arg(priority)
      .arg(rest.isEmpty() ? QString() : u',' + rest, values.isEmpty() ? QString() : u',' + values);
}

// One row at position 1 with empty content, whose embedded_message points at the attached message,
// so that message is reached only through this mail.
QString Attached(int mail, int attached, const QString& name) {
  return QStringLiteral("INSERT INTO attachments(message, position, name, type, mime_type, content_id, content, embedded_message) "
                        "VALUES (%1, 1, '%2', 2, '', '', X'', %3);")
      .arg(mail)
      .arg(name)
      .arg(attached);
}

// Six items land in the Fidelity folder (9001, 9002, 9008, 9003, 9005, 9006); 9004 and 9007 have
// no folder and are reached only as attachments.
QString FidelitySql() {
  const QString folder = QString::number(kFidelityFolder);
  QString sql = QStringLiteral("INSERT INTO folders(id, user, parent, position, name, type) VALUES (%1, 1, %2, %1, 'Fidelity', 4);")
                    .arg(kFidelityFolder)
                    .arg(postoffice::testing::kFixtureMailboxFolder);
  sql += Message(9001, folder, "GW.MESSAGE.MAIL", "Long names", 2);
  // Rows are given by position in the table's column order; both recipients are of type 0.
  sql += QStringLiteral("INSERT INTO recipients VALUES (9001, 1, '%1', 'NGW', 'w0011@example.com', 0);").arg(kLongName);
  sql += QStringLiteral("INSERT INTO recipients VALUES (9001, 2, 'Short', 'NGW', 's@example.com', 0);");

  // Wraps the calendar as the second part of a multipart/alternative mail after a plain-text part;
  // the calendar is followed by CRLF and the closing boundary.
  const auto withCalendar = [](const QByteArray& subject, const QByteArray& calendar) {
    return "From: Ann <ann@example.com>\r\nTo: Alice <alice@example.com>\r\nSubject: " + subject +
           "\r\nDate: Mon, 10 Mar 2025 09:00:00 +0000\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/alternative; boundary=b\r\n\r\n"
           "--b\r\nContent-Type: text/plain\r\n\r\nText of " + subject + "\r\n"
           "--b\r\nContent-Type: text/calendar; method=PUBLISH; charset=utf-8\r\n\r\n" + calendar + "\r\n--b--\r\n";
  };
  // The MIME is written as a hex blob literal, so its CRLFs need no escaping in the SQL.
  sql += Message(9002, folder, "GW.MESSAGE.MAIL", "Published calendar", 2, "raw_mime",
                 "X'" + withCalendar("Published calendar", kRecurring).toHex() + "'");
  // Unlike the recurring one, this event is expected to leave the mail an IPM.Note that keeps its
  // calendar attachment.
  sql += Message(9008, folder, "GW.MESSAGE.MAIL", "Lunch", 2, "raw_mime", "X'" + withCalendar("Lunch", kSimpleEvent).toHex() + "'");

  sql += Message(9003, folder, "GW.MESSAGE.MAIL", "Fwd: Budget", 2);
  // Priority 3 here, while the test expects importance 2 on the attached copy, which pffexport
  // shows as High.
  sql += Message(9004, "NULL", "GW.MESSAGE.MAIL", "Budget", 3);
  // Two categories, expected back in this order as the Keywords named property.
  sql += QStringLiteral("INSERT INTO message_categories VALUES (9004, 1, 'Red'), (9004, 2, 'Q1 plans');");
  sql += Attached(9003, 9004, "Budget");

  const QString ancient = QStringLiteral("start_date, end_date, alarm");
  // Alarm at 08:45 before a 09:00 start gives 9:00 − 8:45 = 15 minutes, the ReminderDelta the test
  // expects; the year 1601 puts every time before 1900.
  const QString times = OleDate(1601, 3, 5, 9, 0) + u',' + OleDate(1601, 3, 5, 10, 0) + u',' + OleDate(1601, 3, 5, 8, 45);
  sql += Message(9005, folder, "GW.MESSAGE.APPOINTMENT", "Ancient meeting", 2, ancient, times);
  sql += Message(9006, folder, "GW.MESSAGE.MAIL", "Fwd: Ancient meeting", 2);
  // Same fields as 9005 but with no folder, so the reminder is checked on an attached copy too.
  sql += Message(9007, "NULL", "GW.MESSAGE.APPOINTMENT", "Ancient meeting", 2, ancient, times);
  sql += Attached(9006, 9007, "Ancient meeting");
  return sql;
}

class ItemFidelityEndToEnd : public frame_testing::FrameEndToEnd {
 protected:
  void SetUp() override {
    RegisterExportOperations();
    // The store is edited before the base SetUp runs, so the added rows are already in it by then.
    postoffice::testing::EditStore(postOffice_.folder() + "/postoffice.db", FidelitySql());
    FrameEndToEnd::SetUp();
  }
};

QString ReadText(const QString& path) {
  QFile file(path);
  // An unreadable file gives an empty string, which then simply fails the contains checks below.
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST_F(ItemFidelityEndToEnd, WhatTheItemsHoldReachesThePst) {
  RunWizard<CExportSheet>(cmd::kExportToPst,
                          [&](CExportSheet& sheet) { export_testing::ExportMailboxIntoNewFiles(sheet, dir_.filePath("out")); });
  // Checked first because last() on an empty list is undefined.
  ASSERT_FALSE(dialogs_.messages().isEmpty());
  EXPECT_EQ(dialogs_.messages().last().text, "Process completed successfully.");

  const QString file = dir_.filePath("out/Alice Archer.pst");
  auto store = pst::messaging::Store::Open(file.toStdString(), false);
  std::map<QString, mapi::Message> items;
  for (const pst::messaging::FolderInfo& mailbox : store->SubFolders(store->IpmSubtree())) {
    if (mailbox.name != u"Mailbox") continue;
    for (const pst::messaging::FolderInfo& folder : store->SubFolders(mailbox.id)) {
      if (folder.name != u"Fidelity") continue;
      for (pst::ndb::Nid nid : store->Messages(folder.id)) {
        mapi::Message message = store->ReadMessage(nid);
        // Items are keyed by subject; the attached copies of "Budget" and "Ancient meeting" are
        // not walked here, since they are not in the folder.
        items[QString::fromStdU16String(message.props.GetString(id::kSubject))] = std::move(message);
      }
    }
  }
  // Exactly the six folder items; a lost or duplicate-subject item changes this count.
  ASSERT_EQ(items.size(), 6u);

  const mapi::Message& names = items["Long names"];
  ASSERT_EQ(names.recipients.size(), 2u);
  EXPECT_EQ(names.recipients[0].props.GetString(id::kDisplayName), kLongName.toStdU16String());
  // The recipients' names are joined with "; " in recipient order.
  EXPECT_EQ(names.props.GetString(id::kDisplayTo), (kLongName + QStringLiteral("; Short")).toStdU16String());

  const mapi::Message& published = items["Published calendar"];
  ASSERT_EQ(published.attachments.size(), 1u);
  EXPECT_EQ(published.attachments[0].props.GetString(id::kAttachMimeTag), u"text/calendar");
  const auto* calendar = published.attachments[0].props.Get(id::kAttachDataBin);
  ASSERT_NE(calendar, nullptr);
  // A byte-for-byte comparison, so any re-folding or re-encoding of the calendar fails.
  EXPECT_EQ(*calendar->As<mapi::Bytes>(), mapi::Bytes(kRecurring.begin(), kRecurring.end()));

  // An event the fields could hold stays on the mail as a calendar of the same event.
  const mapi::Message& lunch = items["Lunch"];
  EXPECT_EQ(lunch.props.GetString(id::kMessageClass), u"IPM.Note");
  ASSERT_EQ(lunch.attachments.size(), 1u);
  EXPECT_EQ(lunch.attachments[0].props.GetString(id::kAttachMimeTag), u"text/calendar");
  const auto* lunchCalendar = lunch.attachments[0].props.Get(id::kAttachDataBin);
  ASSERT_NE(lunchCalendar, nullptr);
  // The attachment bytes are copied into a QByteArray only to search them for lines.
  const QByteArray lunchText(reinterpret_cast<const char*>(lunchCalendar->As<mapi::Bytes>()->data()),
                             static_cast<qsizetype>(lunchCalendar->As<mapi::Bytes>()->size()));
  for (const char* line : {"UID:lunch@example.com\r\n", "SUMMARY:Lunch\r\n", "DTSTART:20250324T120000Z\r\n",
                           "DTEND:20250324T130000Z\r\n"})
    EXPECT_TRUE(lunchText.contains(line)) << line << " in " << lunchText.toStdString();

  const mapi::Message& forward = items["Fwd: Budget"];
  ASSERT_EQ(forward.attachments.size(), 1u);
  ASSERT_TRUE(forward.attachments[0].embedded);
  const mapi::PropertyBag& budget = forward.attachments[0].embedded->props;
  // Defaults to 1 when the property is missing, so a missing importance fails as 1, not as 2.
  EXPECT_EQ(budget.GetInt32(id::kImportance, 1), 2);
  // Categories are looked up as the named property Keywords in the public-strings set.
  const auto* keywords = budget.Get(mapi::PropName{mapi::guids::kPsPublicStrings, std::u16string(u"Keywords")});
  ASSERT_NE(keywords, nullptr);
  EXPECT_TRUE(*keywords == mapi::PropValue::MultiUnicode({u"Red", u"Q1 plans"}));

  const mapi::PropName reminderDelta{mapi::guids::kPsetidCommon, mapi::lid::kReminderDelta};
  // Checked before the loop, which dereferences the embedded message.
  ASSERT_TRUE(items["Fwd: Ancient meeting"].attachments.size() == 1 && items["Fwd: Ancient meeting"].attachments[0].embedded);
  for (const mapi::PropertyBag* ancient : {&items["Ancient meeting"].props, &items["Fwd: Ancient meeting"].attachments[0].embedded->props}) {
    const auto* minutes = ancient->Get(reminderDelta);
    ASSERT_NE(minutes, nullptr);
    EXPECT_TRUE(*minutes == mapi::PropValue::Int32(15));
  }

  // pffexport: the names whole, the calendar as it came, the attached mail's importance.
  ASSERT_EQ(frame_testing::RunQuietly(QStringLiteral("pffexport -q -f all -m all -t '%1' '%2'").arg(dir_.filePath("pff"), file)), 0);
  QStringList recipients, attachments, attachedHeaders;
  QDirIterator found(dir_.filePath("pff.export/Top of Personal Folders/Mailbox/Fidelity"), QDir::Files, QDirIterator::Subdirectories);
  while (found.hasNext()) {
    const QString path = found.next();
    // Only the top-level items' recipient lists are kept; those inside attached items are left
    // out.
    if (path.endsWith("/Recipients.txt") && !path.contains("/Attachments/")) recipients << ReadText(path);
    // Files lying directly in an Attachments directory are taken as attachment data.
    if (QFileInfo(path).dir().dirName() == "Attachments") attachments << ReadText(path);
    if (path.endsWith("/OutlookHeaders.txt") && path.contains("/Attachments/")) attachedHeaders << ReadText(path);
  }
  // The name is followed directly by a newline, showing it stayed on one line and whole.
  EXPECT_TRUE(recipients.join('\n').contains("Display name:\t\t" + kLongName + "\n")) << recipients.join('\n').toStdString();
  EXPECT_TRUE(attachments.contains(QString::fromUtf8(kRecurring))) << attachments.join('\n').toStdString();
  // \s+ accepts whatever run of tabs pffexport puts between the label and the value.
  EXPECT_TRUE(attachedHeaders.filter("Subject:\t\t\t\tBudget").join('\n').contains(QRegularExpression("Importance:\\s+High")))
      << attachedHeaders.join('\n').toStdString();
}

}  // namespace
