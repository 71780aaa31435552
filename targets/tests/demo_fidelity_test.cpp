// Mails and a task of the demo mailbox as a user gets them: extracted by the reader, carried in
// transfer files, built by the builder, exported into new Unicode and ANSI PST files and saved as
// .msg and .eml files; then read back by our PST reader, readpst, pffexport, olefile and Python's
// e-mail parser, each view reduced to the same lines so that one check covers every output.
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <tuple>

#include "builder/pst_mail_creator.h"
#include "formats/mapi/guid.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/mapi/time.h"
#include "model/transfer/item_file_reader.h"
#include "model/transfer/item_file_writer.h"
#include "platform/members/groupwise.h"
#include "reader/extract/extraction_calls.h"
#include "reader/extract/message_dispatch.h"
#include "reader/extract/tests/extract_fixture.h"
#include "targets/outlook_target_placement.h"
#include "targets/pst_target_session.h"
#include "targets/tests/target_test_support.h"

namespace targets::testing {
namespace {

namespace gw_member = groupwise::member;
namespace id = mapi::id;

const QString kWelcome = QStringLiteral("Welcome to the demo mailbox");
const QString kFigures = QStringLiteral("Quarterly figures");
const QString kContract = QStringLiteral("Signed contract");
const QString kInvitation = QStringLiteral("Conference invitation");
const QString kReview = QStringLiteral("Design review");
const QString kTask = QStringLiteral("Write the quarterly report");
const QString kForward = QStringLiteral("Fwd: Original travel plan");

// One reader's view of one output: the lines of each message, by subject.
using View = std::map<QString, QStringList>;

QString Iso(int64_t filetime) {
  return QDateTime::fromSecsSinceEpoch(mapi::FiletimeToUnixSeconds(filetime), Qt::UTC)
      .toString(Qt::ISODate)
      .replace(u'Z', QStringLiteral("+00:00"));
}

// A day as describe_message.py writes it: the date of a time at midnight UTC, else the whole time.
QString Day(const QDateTime& utc) {
  return utc.time() == QTime(0, 0) ? utc.date().toString(Qt::ISODate)
                                   : utc.toString(Qt::ISODate).replace(u'Z', QStringLiteral("+00:00"));
}

QString OneLine(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n")).replace(u'\n', QStringLiteral("\\n")); }

// An appointment's start, a task's days and the moments their midnights fall on, each word after
// the prefix.
QStringList NamedTimes(const mapi::PropertyBag& props, const QString& prefix) {
  const std::tuple<mapi::Guid, uint32_t, const char*> namedTimes[] = {
      {mapi::guids::kPsetidAppointment, mapi::lid::kAppointmentStartWhole, "start"},
      {mapi::guids::kPsetidTask, mapi::lid::kTaskStartDate, "startday"},
      {mapi::guids::kPsetidTask, mapi::lid::kTaskDueDate, "dueday"},
      {mapi::guids::kPsetidCommon, mapi::lid::kCommonStart, "startmoment"},
      {mapi::guids::kPsetidCommon, mapi::lid::kCommonEnd, "duemoment"}};
  QStringList lines;
  for (const auto& [set, lid, word] : namedTimes) {
    const auto* value = props.Get(mapi::PropName{set, lid});
    if (!value) continue;
    const QString text = QString::fromLatin1(word);
    const int64_t filetime = *value->As<int64_t>();
    lines << prefix + text + u' ' +
                 (text.endsWith(QStringLiteral("day"))
                      ? Day(QDateTime::fromSecsSinceEpoch(mapi::FiletimeToUnixSeconds(filetime), Qt::UTC))
                      : Iso(filetime));
  }
  return lines;
}

// A message as our PST reader reads it, in the lines of describe_message.py.
QStringList Describe(const mapi::Message& message) {
  const auto& props = message.props;
  QStringList lines{QStringLiteral("subject ") + QString::fromStdU16String(props.GetString(id::kSubject))};
  for (const auto& [tag, word] : {std::pair{id::kClientSubmitTime, "sent"}, std::pair{id::kMessageDeliveryTime, "delivered"},
                                  std::pair{id::kCreationTime, "created"}})
    if (const auto* value = props.Get(tag)) lines << QString::fromLatin1(word) + u' ' + Iso(*value->As<int64_t>());
  lines << NamedTimes(props, {});
  if (props.Get(id::kBody)) lines << QStringLiteral("body ") + OneLine(QString::fromStdU16String(props.GetString(id::kBody)));
  if (props.Get(id::kRtfCompressed)) lines << QStringLiteral("rtf");
  for (const auto& attachment : message.attachments) {
    if (attachment.embedded) {
      const auto& inner = attachment.embedded->props;
      lines << QStringLiteral("message - ") + QString::fromStdU16String(inner.GetString(id::kSubject));
      for (const auto& [tag, word] : {std::pair{id::kCreationTime, "created"}, std::pair{id::kLastModificationTime, "modified"}})
        if (const auto* value = inner.Get(tag)) lines << QStringLiteral("attached %1 ").arg(QLatin1String(word)) + Iso(*value->As<int64_t>());
      lines << NamedTimes(inner, QStringLiteral("attached "));
      continue;
    }
    const auto* data = attachment.props.Get(id::kAttachDataBin);
    lines << QStringLiteral("attachment %1 %2")
                 .arg(QString::fromStdU16String(attachment.props.GetString(id::kAttachLongFilename)))
                 .arg(data ? data->As<mapi::Bytes>()->size() : 0);
  }
  return lines;
}

View OurReader(const std::string& path) {
  View view;
  auto store = pst::messaging::Store::Open(path, false);
  const auto folder = store->FindSubFolder(store->IpmSubtree(), u"Mailbox");
  if (!folder) return view;
  for (const auto nid : store->Messages(*folder)) {
    mapi::Message message = store->ReadMessage(nid);
    view[QString::fromStdU16String(message.props.GetString(id::kSubject))] = Describe(message);
  }
  return view;
}

QString ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A time as pffexport writes it ("Mar 21, 2025 09:01:00.000000000 UTC"); invalid when unread.
QDateTime PffDateTime(const QString& text) {
  const QDateTime time = QLocale::c().toDateTime(text.section(u'.', 0, 0), QStringLiteral("MMM d, yyyy HH:mm:ss"));
  return time.isValid() && text.endsWith(QStringLiteral(" UTC")) ? QDateTime(time.date(), time.time(), Qt::UTC) : QDateTime();
}

// The time in the form of Iso.
QString PffTime(const QString& text) {
  const QDateTime time = PffDateTime(text);
  return time.isValid() ? time.toString(Qt::ISODate).replace(u'Z', QStringLiteral("+00:00")) : QStringLiteral("unread time ") + text;
}

// The lines of the labelled times in a header file of pffexport's, each as word + its time (a
// day where the word names one).
QStringList PffTimes(const QString& headers, std::initializer_list<std::pair<QString, QString>> labels) {
  QStringList lines;
  for (const QString& line : headers.split(u'\n')) {
    for (const auto& [label, word] : labels) {
      if (!line.startsWith(label)) continue;
      const QString text = line.mid(label.size()).trimmed();
      const QDateTime time = PffDateTime(text);
      lines << word + (!word.endsWith(QStringLiteral("day ")) ? PffTime(text)
                       : time.isValid()                      ? Day(time)
                                                             : QStringLiteral("unread time ") + text);
    }
  }
  return lines;
}

// pffexport writes a folder per message: its headers (an appointment's or a task's with its own
// fields), its bodies and its attachments, an attached message in a folder of its own.
View PffExport(const QString& pst, const QString& target) {
  View view;
  if (RunQuietly("pffexport -q -f all -m all -t '" + target.toStdString() + "' '" + pst.toStdString() + "'") != 0) return view;
  QDirIterator messages(target + QStringLiteral(".export"),
                        {QStringLiteral("Message*"), QStringLiteral("Appointment*"), QStringLiteral("Task*")}, QDir::Dirs,
                        QDirIterator::Subdirectories);
  while (messages.hasNext()) {
    const QDir dir(messages.next());
    QString headers;
    for (const char* file : {"OutlookHeaders.txt", "Appointment.txt", "Task.txt"})
      if (headers.isEmpty()) headers = ReadText(dir.filePath(QString::fromLatin1(file)));
    if (headers.isEmpty()) continue;
    QString subject;
    for (const QString& line : headers.split(u'\n'))
      if (line.startsWith(QStringLiteral("Subject:"))) subject = line.section(u':', 1).trimmed();
    QStringList lines = PffTimes(headers, {{QStringLiteral("Client submit time:"), QStringLiteral("sent ")},
                                           {QStringLiteral("Delivery time:"), QStringLiteral("delivered ")},
                                           {QStringLiteral("Creation time:"), QStringLiteral("created ")},
                                           {QStringLiteral("Start time:"), QStringLiteral("start ")},
                                           {QStringLiteral("Start date:"), QStringLiteral("startday ")},
                                           {QStringLiteral("Due date:"), QStringLiteral("dueday ")}});
    QDirIterator attached(dir.filePath(QStringLiteral("Attachments")),
                          {QStringLiteral("OutlookHeaders.txt"), QStringLiteral("Appointment.txt"), QStringLiteral("Task.txt")},
                          QDir::Files, QDirIterator::Subdirectories);
    while (attached.hasNext())
      lines << PffTimes(ReadText(attached.next()), {{QStringLiteral("Creation time:"), QStringLiteral("attached created ")},
                                                   {QStringLiteral("Modification time:"), QStringLiteral("attached modified ")},
                                                   {QStringLiteral("Start time:"), QStringLiteral("attached start ")},
                                                   {QStringLiteral("Start date:"), QStringLiteral("attached startday ")},
                                                   {QStringLiteral("Due date:"), QStringLiteral("attached dueday ")}});
    lines.prepend(QStringLiteral("subject ") + subject);
    if (dir.exists(QStringLiteral("Message.txt"))) lines << QStringLiteral("body ") + OneLine(ReadText(dir.filePath(QStringLiteral("Message.txt"))));
    if (dir.exists(QStringLiteral("Message.rtf"))) lines << QStringLiteral("rtf");
    for (const QFileInfo& file : QDir(dir.filePath(QStringLiteral("Attachments"))).entryInfoList(QDir::Files, QDir::Name))
      lines << QStringLiteral("attachment %1 %2").arg(file.fileName().section(u'_', 1)).arg(file.size());
    view[subject] = lines;
  }
  return view;
}

// Python's readers on every file given, through describe_message.py; one view per file.
std::map<QString, View> PythonReaders(const QStringList& files) {
  std::map<QString, View> views;
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               QStringList{qEnvironmentVariable("TIDEMARK_SOURCE_DIR") + QStringLiteral("/targets/tests/describe_message.py")} +
                   files);
  if (!python.waitForFinished(120000) || python.exitCode() != 0) {
    ADD_FAILURE() << python.readAllStandardError().toStdString();
    return views;
  }
  QString file;
  QStringList lines;
  auto flush = [&] {
    if (!file.isEmpty() && !lines.isEmpty()) views[file][lines.first().section(u' ', 1)] = lines;
    lines.clear();
  };
  for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
    if (line.startsWith(QStringLiteral("file "))) {
      flush();
      file = line.mid(5);
    } else {
      lines << line;
    }
  }
  flush();
  return views;
}

// The lines that begin with the word, sorted and joined by "|".
std::string Starting(const QStringList& lines, const char* word) {
  QStringList found;
  for (const QString& line : lines)
    if (line.startsWith(QLatin1String(word))) found << line;
  found.sort();
  return found.join(u'|').toStdString();
}

// The record as Tidemark reads it from the transfer file the reader writes.
std::unique_ptr<CQvGWItem> ThroughTransferFile(CQvGWItem& item, const QString& transfer) {
  auto record = reader::testing::NewItem();
  QString error;
  if (WriteItemFile(&item, transfer, QString()) != transfer || !ReadItemFile(record.get(), transfer, error)) {
    ADD_FAILURE() << "not carried: " << error.toStdString();
    return nullptr;
  }
  return record;
}

// The records built by the builder, exported into new Unicode and ANSI PST files as the export
// wizard places items and saved as .msg and .eml files as the save-items wizard saves them; each
// output as our PST reader, pffexport, readpst and Python's readers see it.
void AddViews(const std::vector<std::unique_ptr<CQvGWItem>>& records, const QString& out, std::map<QString, View>& views) {
  CPstMailCreator creator;
  creator.SetPstPath(out + QStringLiteral("/GroupWise.Pst"));
  auto build = [&](const CQvGWItem& record) {
    com::DispatchDriver item;
    QString error;
    EXPECT_TRUE(creator.CreateMail(item, &record, error, false)) << error.toStdString();
    EXPECT_FALSE(item.IsEmpty());
    return item;
  };

  QStringList files;
  for (const bool unicode : {true, false}) {
    const QString name = unicode ? QStringLiteral("unicode") : QStringLiteral("ansi");
    const QString pst = out + u'/' + name + QStringLiteral(".pst");
    CPstTargetSession target;
    QString error;
    ASSERT_TRUE(target.Open(pst, QStringLiteral("Alice"), error, 0, unicode, QString(), QString())) << error.toStdString();
    ASSERT_TRUE(target.CreateFolderPath(Chain({QStringLiteral("Mailbox")}), Chain({QStringLiteral("IPM.Note")}), error));
    for (const auto& record : records) {
      com::DispatchDriver item = build(*record);
      ASSERT_TRUE(PlaceItemInFolder(error, item, target.FolderWriter())) << error.toStdString();
    }
    target.Close();
    views[name + QStringLiteral(" PST, our reader")] = OurReader(pst.toStdString());
    views[name + QStringLiteral(" PST, pffexport")] = PffExport(pst, out + QStringLiteral("/pff-") + name);
    // One job: readpst's parallel jobs can lose an item's file when every item gets its own.
    const QString readpst = out + QStringLiteral("/readpst-") + name;
    QDir().mkpath(readpst);
    ASSERT_EQ(RunQuietly("readpst -j 0 -e -D -b -o '" + readpst.toStdString() + "' '" + pst.toStdString() + "'"), 0);
    QDirIterator emls(readpst, {QStringLiteral("*.eml"), QStringLiteral("*.ics")}, QDir::Files, QDirIterator::Subdirectories);
    while (emls.hasNext()) files << emls.next();
  }

  for (size_t i = 0; i < records.size(); ++i) {
    com::DispatchDriver item = build(*records[i]);
    for (const auto& [suffix, format] : {std::pair{".msg", 9}, std::pair{".eml", 1024}}) {
      files << out + u'/' + QString::number(i) + QString::fromLatin1(suffix);
      item.Method(member::item::kSaveAs, com::VarType::Empty, {Variant::BStr(files.back()), Variant::I4(format)});
    }
  }
  creator.CloseSession();

  // readpst's many small files make one view per PST; each saved file is a view of its own.
  for (auto& [file, view] : PythonReaders(files)) {
    const QString name = file.contains(QStringLiteral("/readpst-unicode/")) ? QStringLiteral("unicode PST, readpst")
                         : file.contains(QStringLiteral("/readpst-ansi/"))  ? QStringLiteral("ansi PST, readpst")
                                                                             : QFileInfo(file).suffix() + QStringLiteral(" file");
    views[name].merge(view);
  }
}

// The outputs of a suite made once, by the suite's Produce: building them is the slow part.
template <typename Suite>
class OutputsOnce : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    outlook::Register();
    out_ = new QTemporaryDir;
    views_ = new std::map<QString, View>;
    Suite::Produce(out_->path());
  }
  static void TearDownTestSuite() {
    delete views_;
    delete out_;
  }

  // Every view's lines of the message with that subject; a view without it fails the test.
  // readpst's views can be left out: it writes no tasks.
  static std::map<QString, QStringList> LinesOf(const QString& subject, bool withReadpst = true) {
    std::map<QString, QStringList> found;
    for (const auto& [name, view] : *views_) {
      if (!withReadpst && name.endsWith(QStringLiteral("readpst"))) continue;
      const auto message = view.find(subject);
      if (message == view.end()) {
        ADD_FAILURE() << name.toStdString() << " has no " << subject.toStdString();
        continue;
      }
      found[name] = message->second;
    }
    return found;
  }

  static inline QTemporaryDir* out_ = nullptr;
  static inline std::map<QString, View>* views_ = nullptr;
};

class DemoFidelity : public OutputsOnce<DemoFidelity> {
 public:
  static void Produce(const QString& out);
};

void DemoFidelity::Produce(const QString& out) {
  // The reader's records of the mails, as Tidemark reads them from their transfer files.
  reader::CQvGWSession reader;
  reader::testing::OpenDemo(reader, out + QStringLiteral("/demo"));
  std::vector<std::unique_ptr<CQvGWItem>> records;
  com::DispatchDriver folders = reader::gw::GetObject(reader.rootFolder, gw_member::folder::kChildFolders);
  for (int f = 1; f <= reader::gw::GetLong(folders, gw_member::folders::kCount); ++f) {
    com::DispatchDriver folder = reader::gw::ItemAt(folders, f);
    const QString folderName = reader::gw::GetText(folder, gw_member::folder::kName);
    if (!QStringList{QStringLiteral("Mailbox"), QStringLiteral("Calendar"), QStringLiteral("Checklist")}.contains(folderName)) continue;
    com::DispatchDriver messages = reader::gw::GetObject(folder, gw_member::folder::kMessages);
    for (int m = 1; m <= reader::gw::GetLong(messages, gw_member::messages::kCount); ++m) {
      com::DispatchDriver message = reader::gw::ItemAt(messages, m);
      auto item = reader::testing::NewItem();
      QString error;
      ASSERT_TRUE(reader::FillMessageProperty2(reader, reader::gw::GetText(message, gw_member::message::kItemId), item.get(), error));
      const QString subject = item->propertySet->GetStringProperty(0x0037);
      if (!QStringList{kWelcome, kFigures, kContract, kInvitation, kReview, kTask, kForward}.contains(subject)) continue;
      records.push_back(ThroughTransferFile(*item, out + u'/' + QString::number(records.size()) + QStringLiteral(".dat")));
      ASSERT_TRUE(records.back());
    }
  }
  ASSERT_EQ(records.size(), 7u);
  AddViews(records, out, *views_);
}

TEST_F(DemoFidelity, TheRtfBodySaysItsAllInEveryOutput) {
  for (const auto& [view, lines] : LinesOf(kFigures)) {
    // What only the RTF body says.
    const QString body = lines.filter(QStringLiteral("body ")).join(u'\n');
    EXPECT_TRUE(body.contains(QStringLiteral("see the table in the attachment.")))
        << view.toStdString() << ": " << lines.join(u'\n').toStdString();
    // Those who read RTF bodies find one where MAPI keeps it.
    if (!view.endsWith(QStringLiteral("readpst")) && view != QStringLiteral("eml file")) {
      EXPECT_TRUE(lines.contains(QStringLiteral("rtf"))) << view.toStdString();
    }
  }
}

TEST_F(DemoFidelity, EachAttachmentOnceWithItsBytes) {
  const std::pair<QString, const char*> expected[] = {
      {kContract, "attachment contract.txt 15|attachment smime.p7s 256"},
      {kFigures, "attachment figures.csv 30"},
  };
  for (const auto& [subject, attachments] : expected) {
    for (const auto& [view, lines] : LinesOf(subject))
      EXPECT_EQ(Starting(lines, "attachment "), attachments) << view.toStdString();
  }
}

// GroupWise's copy of an Internet mail as it arrived, which the MIME copy of the message does
// not hold, stays an attachment; in an .eml file its headers stay readable.
TEST_F(DemoFidelity, TheOriginalOfAnInternetMailStaysReadable) {
  for (const auto& [view, lines] : LinesOf(kInvitation)) {
    if (view.endsWith(QStringLiteral("readpst"))) continue;  // readpst writes attachments its own way
    const char* expected = view == QStringLiteral("eml file") ? "message 7bit Conference invitation" : "attachment MIME.822 335";
    EXPECT_TRUE(lines.contains(QString::fromLatin1(expected))) << view.toStdString() << ": " << lines.join(u'\n').toStdString();
  }
}

// The post office keeps local wall-clock times; every output holds the UTC moment each names
// in the zone the test runs in, with the offset of that date. The invitation's sent time is the
// one its own Internet header gives.
TEST_F(DemoFidelity, EveryDateIsTheMomentOfThePostOfficesLocalTime) {
  auto local = [](int month, int day, int hour, int minute) {
    return Iso(*mapi::UnixSecondsToFiletime(QDateTime(QDate(2025, month, day), QTime(hour, minute), Qt::LocalTime).toSecsSinceEpoch()));
  };
  struct Expected {
    QString subject, sent, delivered, start;
  };
  const Expected expected[] = {
      {kWelcome, local(3, 10, 9, 16), local(3, 10, 9, 16), {}},
      {kFigures, local(3, 11, 14, 1), local(3, 11, 14, 1), {}},
      {kContract, local(3, 19, 16, 46), local(3, 19, 16, 46), {}},
      {kInvitation, QStringLiteral("2025-03-18T08:30:00+00:00"), local(3, 18, 8, 31), {}},
      {kReview, local(3, 21, 10, 1), local(3, 21, 10, 1), local(3, 24, 10, 0)},
  };
  for (const Expected& e : expected) {
    for (const auto& [view, lines] : LinesOf(e.subject)) {
      SCOPED_TRACE(view.toStdString() + ": " + lines.join(u'\n').toStdString());
      const bool readpst = view.endsWith(QStringLiteral("readpst"));
      // readpst writes an appointment as a calendar file, and no reader of RFC 822 files finds a delivery time.
      const bool sent = !(readpst && !e.start.isEmpty());
      const bool delivered = !readpst && view != QStringLiteral("eml file");
      EXPECT_EQ(Starting(lines, "sent "), sent ? ("sent " + e.sent).toStdString() : "");
      EXPECT_EQ(Starting(lines, "delivered "), delivered ? ("delivered " + e.delivered).toStdString() : "");
      EXPECT_EQ(Starting(lines, "start "), e.start.isEmpty() ? "" : ("start " + e.start).toStdString());
    }
  }
}

// The post office keeps local wall-clock times. The local time of midnight that begins a day.
QString LocalMidnight(int month, int day) {
  return Iso(*mapi::UnixSecondsToFiletime(QDateTime(QDate(2025, month, day), QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch()));
}

// A task starts and is due on the days the post office gives, in every zone: the task's own
// dates hold the days, the common start and end the moments their midnights fall on here (which
// readers of a PST show no line for, and an RFC 822 file has no place for). The PST and the .msg
// file know when the task was made.
// The task's days, 26 and 31 March 2025, in a view's lines of a task, each word after the prefix;
// and the moments their midnights fall on here, in the views that show them.
void ExpectTaskDays(const QString& view, const QStringList& lines, const std::string& prefix) {
  const bool moments = view.endsWith(QStringLiteral("our reader")) || view == QStringLiteral("msg file");
  EXPECT_EQ(Starting(lines, (prefix + "startday ").c_str()), prefix + "startday 2025-03-26");
  EXPECT_EQ(Starting(lines, (prefix + "dueday ").c_str()), prefix + "dueday 2025-03-31");
  EXPECT_EQ(Starting(lines, (prefix + "startmoment ").c_str()),
            moments ? prefix + "startmoment " + LocalMidnight(3, 26).toStdString() : "");
  EXPECT_EQ(Starting(lines, (prefix + "duemoment ").c_str()),
            moments ? prefix + "duemoment " + LocalMidnight(3, 31).toStdString() : "");
}

TEST_F(DemoFidelity, ATaskStartsAndIsDueOnItsOwnDaysWhereverItIsRead) {
  for (const auto& [view, lines] : LinesOf(kTask, false)) {
    SCOPED_TRACE(view.toStdString() + ": " + lines.join(u'\n').toStdString());
    ExpectTaskDays(view, lines, "");
    EXPECT_EQ(Starting(lines, "created "), view == QStringLiteral("eml file") ? "" : ("created " + LocalMidnight(3, 24)).toStdString());
  }
}

// An attached message keeps when it was made and last changed, beside when it was sent (readpst
// writes neither).
TEST_F(DemoFidelity, AnAttachedMessageKeepsWhenItWasMadeAndLastChanged) {
  const QString made = QStringLiteral("attached created ") +
                       Iso(*mapi::UnixSecondsToFiletime(QDateTime(QDate(2025, 3, 1), QTime(17, 0), Qt::LocalTime).toSecsSinceEpoch()));
  const QString changed = QStringLiteral("attached modified ") +
                          Iso(*mapi::UnixSecondsToFiletime(QDateTime(QDate(2025, 3, 1), QTime(17, 2), Qt::LocalTime).toSecsSinceEpoch()));
  for (const auto& [view, lines] : LinesOf(kForward, false)) {
    SCOPED_TRACE(view.toStdString() + ": " + lines.join(u'\n').toStdString());
    EXPECT_EQ(Starting(lines, "attached "), (made + u'|' + changed).toStdString());
  }
}

// A mail with a task attached and one with an appointment attached, their outputs made as the
// demo's are.
class AttachedCalendarItemFidelity : public OutputsOnce<AttachedCalendarItemFidelity> {
 public:
  static void Produce(const QString& out) {
    reader::testing::Mailbox mailbox;
    auto task = std::make_shared<postoffice::MessageSpec>();
    task->className = QStringLiteral("GW.MESSAGE.TASK");
    task->subject = QStringLiteral("Order the harvester parts");
    task->bodyPlain = QStringLiteral("Before the season starts.");
    task->created = task->modified = OleDate(3, 10, 9, 0);
    task->start = OleDate(3, 26, 0, 0);
    task->due = OleDate(3, 31, 0, 0);
    task->percent = 40;
    auto appointment = std::make_shared<postoffice::MessageSpec>();
    appointment->className = QStringLiteral("GW.MESSAGE.APPOINTMENT");
    appointment->subject = QStringLiteral("Harvest planning");
    appointment->created = appointment->modified = OleDate(3, 10, 9, 0);
    appointment->start = OleDate(4, 2, 14, 0);
    appointment->end = OleDate(4, 2, 15, 0);
    appointment->place = QStringLiteral("Barn office");
    std::vector<QString> itemIds;
    for (const auto& [subject, attached] : {std::pair{kForwardedTask, task}, std::pair{kForwardedAppointment, appointment}}) {
      postoffice::MessageSpec mail;
      mail.subject = subject;
      mail.bodyPlain = QStringLiteral("Can you take this one?");
      mail.created = OleDate(3, 12, 8, 0);
      mail.attachments.push_back({attached->subject, {}, {}, {}, attached});
      itemIds.push_back(mailbox.Add(mail));
    }
    reader::CQvGWSession reader;
    mailbox.Open(reader);
    std::vector<std::unique_ptr<CQvGWItem>> records;
    for (const QString& itemId : itemIds) {
      auto item = reader::testing::NewItem();
      QString error;
      ASSERT_TRUE(reader::FillMessageProperty2(reader, itemId, item.get(), error)) << error.toStdString();
      records.push_back(ThroughTransferFile(*item, out + u'/' + QString::number(records.size()) + QStringLiteral(".dat")));
      ASSERT_TRUE(records.back());
    }
    AddViews(records, out, *views_);
  }

 protected:
  // The post office's local wall-clock time in 2025.
  static double OleDate(int month, int day, int hour, int minute) {
    return QDate(1899, 12, 30).daysTo(QDate(2025, month, day)) + (hour * 60 + minute) / 1440.0;
  }

  static inline const QString kForwardedTask = QStringLiteral("Fwd: Order the harvester parts");
  static inline const QString kForwardedAppointment = QStringLiteral("Fwd: Harvest planning");
};

// An attached task stays a task, with its days and their moments as a task item has them.
TEST_F(AttachedCalendarItemFidelity, ATaskKeepsItsDaysInEveryOutput) {
  for (const auto& [view, lines] : LinesOf(kForwardedTask, false)) {
    SCOPED_TRACE(view.toStdString() + ": " + lines.join(u'\n').toStdString());
    ExpectTaskDays(view, lines, "attached ");
  }
}

// An attached appointment stays an appointment and starts when it did.
TEST_F(AttachedCalendarItemFidelity, AnAppointmentKeepsItsStartInEveryOutput) {
  const QString start = Iso(*mapi::UnixSecondsToFiletime(QDateTime(QDate(2025, 4, 2), QTime(14, 0), Qt::LocalTime).toSecsSinceEpoch()));
  for (const auto& [view, lines] : LinesOf(kForwardedAppointment, false)) {
    SCOPED_TRACE(view.toStdString() + ": " + lines.join(u'\n').toStdString());
    EXPECT_EQ(Starting(lines, "attached start "), ("attached start " + start).toStdString());
  }
}

}  // namespace
}  // namespace targets::testing
