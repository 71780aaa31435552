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
#include <cstring>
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

// A calendar kept as it came, in the lines of describe_message.py: each item with its summary, its
// recurrence and its identifier.
QStringList KeptCalendar(const QByteArray& calendar) {
  QStringList lines;
  QString item, summary, rrule, uid;
  for (const QString& line : QString::fromUtf8(calendar).split(QStringLiteral("\r\n"))) {
    if (line.startsWith(QStringLiteral("BEGIN:V")) && line != QStringLiteral("BEGIN:VCALENDAR") &&
        line != QStringLiteral("BEGIN:VALARM")) {
      item = line.mid(6);
      summary.clear();
      rrule = QStringLiteral("-");
      uid = QStringLiteral("-");
    } else if (line.startsWith(QStringLiteral("SUMMARY:"))) {
      summary = line.mid(8);
    } else if (line.startsWith(QStringLiteral("RRULE:"))) {
      rrule = line.mid(6);
    } else if (line.startsWith(QStringLiteral("UID:"))) {
      uid = line.mid(4);
    } else if (!item.isEmpty() && line == QStringLiteral("END:") + item) {
      lines << QStringLiteral("calendar %1 %2 %3 %4").arg(item, summary, rrule, uid);
      item.clear();
    }
  }
  return lines;
}

// The To recipients, categories, importance and reminder of a message, each word after the prefix.
QStringList Fields(const mapi::Message& message, const QString& prefix) {
  QStringList lines;
  for (const auto& recipient : message.recipients)
    if (recipient.props.GetInt32(id::kRecipientType, 0) == id::kMapiTo)
      lines << prefix + QStringLiteral("to ") + QString::fromStdU16String(recipient.props.GetString(id::kDisplayName));
  const auto* keywords = message.props.Get(mapi::PropName{mapi::guids::kPsPublicStrings, std::u16string(u"Keywords")});
  // Unicode names in a Unicode file, the code page's in an ANSI one.
  QStringList names;
  if (const auto* unicode = keywords ? keywords->As<std::vector<std::u16string>>() : nullptr)
    for (const auto& name : *unicode) names << QString::fromStdU16String(name);
  if (const auto* ansi = keywords ? keywords->As<std::vector<std::string>>() : nullptr)
    for (const auto& name : *ansi) names << QString::fromLatin1(name);
  if (!names.isEmpty()) lines << prefix + QStringLiteral("keywords ") + names.join(QStringLiteral(", "));
  if (const auto* importance = message.props.Get(id::kImportance); importance && *importance->As<int32_t>() != 1)
    lines << prefix + QStringLiteral("importance ") + (*importance->As<int32_t>() == 0 ? QStringLiteral("low") : QStringLiteral("high"));
  if (const auto* reminder = message.props.Get(mapi::PropName{mapi::guids::kPsetidCommon, mapi::lid::kReminderDelta}))
    lines << prefix + QStringLiteral("reminder ") + QString::number(*reminder->As<int32_t>());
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
  lines << Fields(message, {});
  if (props.Get(id::kBody)) lines << QStringLiteral("body ") + OneLine(QString::fromStdU16String(props.GetString(id::kBody)));
  if (props.Get(id::kRtfCompressed)) lines << QStringLiteral("rtf");
  for (const auto& attachment : message.attachments) {
    if (attachment.embedded) {
      const auto& inner = attachment.embedded->props;
      lines << QStringLiteral("message - ") + QString::fromStdU16String(inner.GetString(id::kSubject));
      for (const auto& [tag, word] : {std::pair{id::kCreationTime, "created"}, std::pair{id::kLastModificationTime, "modified"}})
        if (const auto* value = inner.Get(tag)) lines << QStringLiteral("attached %1 ").arg(QLatin1String(word)) + Iso(*value->As<int64_t>());
      lines << NamedTimes(inner, QStringLiteral("attached "));
      lines << Fields(*attachment.embedded, QStringLiteral("attached "));
      continue;
    }
    const auto* data = attachment.props.Get(id::kAttachDataBin);
    if (attachment.props.GetString(id::kAttachMimeTag) == u"text/calendar") {
      const mapi::Bytes* bytes = data ? data->As<mapi::Bytes>() : nullptr;
      lines << KeptCalendar(bytes ? QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()))
                                  : QByteArray());
      continue;
    }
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

// The To recipients of a recipients file of pffexport's and the importance other than normal of
// a header file of its, each word after the prefix.
QStringList PffFields(const QString& recipients, const QString& headers, const QString& prefix) {
  QStringList lines;
  QString name;
  for (const QString& line : recipients.split(u'\n')) {
    if (line.startsWith(QStringLiteral("Display name:"))) name = line.section(u':', 1).trimmed();
    if (line.startsWith(QStringLiteral("Recipient type:")) && line.section(u':', 1).trimmed() == QStringLiteral("To"))
      lines << prefix + QStringLiteral("to ") + name;
  }
  for (const QString& line : headers.split(u'\n')) {
    const QString importance = line.startsWith(QStringLiteral("Importance:")) ? line.section(u':', 1).trimmed().toLower() : QString();
    if (!importance.isEmpty() && importance != QStringLiteral("normal")) lines << prefix + QStringLiteral("importance ") + importance;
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
    while (attached.hasNext()) {
      const QString file = attached.next();
      if (file.endsWith(QStringLiteral("OutlookHeaders.txt")))
        lines << PffFields(ReadText(QFileInfo(file).dir().filePath(QStringLiteral("Recipients.txt"))), ReadText(file),
                           QStringLiteral("attached "));
      lines << PffTimes(ReadText(file), {{QStringLiteral("Creation time:"), QStringLiteral("attached created ")},
                                                   {QStringLiteral("Modification time:"), QStringLiteral("attached modified ")},
                                                   {QStringLiteral("Start time:"), QStringLiteral("attached start ")},
                                                   {QStringLiteral("Start date:"), QStringLiteral("attached startday ")},
                                                   {QStringLiteral("Due date:"), QStringLiteral("attached dueday ")}});
    }
    lines.prepend(QStringLiteral("subject ") + subject);
    lines << PffFields(ReadText(dir.filePath(QStringLiteral("Recipients.txt"))), headers, {});
    if (dir.exists(QStringLiteral("Message.txt"))) lines << QStringLiteral("body ") + OneLine(ReadText(dir.filePath(QStringLiteral("Message.txt"))));
    if (dir.exists(QStringLiteral("Message.rtf"))) lines << QStringLiteral("rtf");
    for (const QFileInfo& file : QDir(dir.filePath(QStringLiteral("Attachments"))).entryInfoList(QDir::Files, QDir::Name)) {
      QFile content(file.filePath());
      const QByteArray bytes = content.open(QIODevice::ReadOnly) ? content.readAll() : QByteArray();
      if (bytes.startsWith("BEGIN:VCALENDAR"))
        lines << KeptCalendar(bytes);
      else
        lines << QStringLiteral("attachment %1 %2").arg(file.fileName().section(u'_', 1)).arg(file.size());
    }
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

// The mailbox's items as the reader reads them by their IDs, each through a transfer file, then
// the views of them.
void AddViewsOfItems(reader::testing::Mailbox& mailbox, const std::vector<QString>& itemIds, const QString& out,
                     std::map<QString, View>& views) {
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
  AddViews(records, out, views);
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
    EXPECT_EQ(Starting(lines, "attached created "), made.toStdString());
    EXPECT_EQ(Starting(lines, "attached modified "), changed.toStdString());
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
    AddViewsOfItems(mailbox, itemIds, out, *views_);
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

// Items whose MIME form once changed on the way: a recipient's name longer than a header line, a
// calendar a mail carries or that says more than an appointment's fields, categories and
// importance of attached items, a note's day, and a reminder before the dates' zero; each at the
// top and attached to a mail, where the item is no copy from outside.
class MimeFidelity : public OutputsOnce<MimeFidelity> {
 public:
  static void Produce(const QString& out) {
    reader::testing::Mailbox mailbox;
    std::vector<QString> itemIds;
    auto add = [&](const postoffice::MessageSpec& message, bool attachedToo) {
      itemIds.push_back(mailbox.Add(message));
      if (!attachedToo) return;
      postoffice::MessageSpec forward;
      forward.subject = QStringLiteral("Fwd: ") + message.subject;
      forward.bodyPlain = QStringLiteral("See the attached item.");
      forward.created = OleDate(2025, 3, 12, 8, 0);
      forward.attachments.push_back({message.subject, {}, {}, {}, std::make_shared<postoffice::MessageSpec>(message)});
      itemIds.push_back(mailbox.Add(forward));
    };

    postoffice::MessageSpec names = Mail(kLongNames);
    names.recipients = {{kLongName, QStringLiteral("w0011@example.com")}, {QStringLiteral("Short"), QStringLiteral("s@example.com")}};
    add(names, true);

    postoffice::MessageSpec budget = Mail(kBudget);
    budget.priority = 3;
    budget.categories = {QStringLiteral("Red"), QStringLiteral("Q1 plans")};
    add(budget, true);

    postoffice::MessageSpec note = Mail(kParking);
    note.className = QStringLiteral("GW.MESSAGE.NOTE");
    note.priority = 1;
    note.categories = {QStringLiteral("Car")};
    note.start = OleDate(2025, 3, 24, 8, 0);
    add(note, true);

    postoffice::MessageSpec ancient = Mail(kAncient);
    ancient.className = QStringLiteral("GW.MESSAGE.APPOINTMENT");
    ancient.start = OleDate(1601, 3, 5, 9, 0);
    ancient.end = OleDate(1601, 3, 5, 10, 0);
    ancient.alarm = OleDate(1601, 3, 5, 8, 45);
    add(ancient, true);

    for (const auto& [subject, calendar] : {std::pair{kPublished, kWeeklySync}, std::pair{kTaskForYou, kOrderPaper},
                                           std::pair{kYearOne, kYearOneEvent}}) {
      postoffice::MessageSpec mail = Mail(subject);
      mail.rawMime = CalendarMail(subject, calendar);
      add(mail, false);
    }
    postoffice::MessageSpec planning = Mail(kPlanning);
    planning.className = QStringLiteral("GW.MESSAGE.APPOINTMENT");
    planning.start = OleDate(2025, 4, 7, 10, 0);
    planning.end = OleDate(2025, 4, 7, 11, 0);
    planning.rawMime = CalendarMail(kPlanning, kPlanningInvitation);
    add(planning, false);

    AddViewsOfItems(mailbox, itemIds, out, *views_);
  }

 protected:
  // The post office's local wall-clock time; before 1899-12-30 an OLE date's fraction counts forwards.
  static double OleDate(int year, int month, int day, int hour, int minute) {
    return mapi::UnixMsToOleDate(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch());
  }

  static postoffice::MessageSpec Mail(const QString& subject) {
    postoffice::MessageSpec mail;
    mail.subject = subject;
    mail.bodyPlain = QStringLiteral("Text of ") + subject;
    mail.created = OleDate(2025, 3, 10, 9, 0);
    return mail;
  }

  // A MIME copy from another mail program: the text, and the calendar beside it.
  static QByteArray CalendarMail(const QString& subject, const char* calendarItem) {
    return ("From: Ann <ann@example.com>\r\nTo: Alice <alice@example.com>\r\nSubject: " + subject.toUtf8() +
            "\r\nDate: Mon, 10 Mar 2025 09:00:00 +0000\r\nMIME-Version: 1.0\r\n"
            "Content-Type: multipart/alternative; boundary=b\r\n\r\n"
            "--b\r\nContent-Type: text/plain\r\n\r\nText of " + subject.toUtf8() + "\r\n"
            "--b\r\nContent-Type: text/calendar; method=PUBLISH; charset=utf-8\r\n\r\n"
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\nMETHOD:PUBLISH\r\n" + calendarItem +
            "END:VCALENDAR\r\n\r\n--b--\r\n");
  }

  static inline const QString kLongName =
      QStringLiteral("Recipient with a display name long enough to be folded by the writer of the header line W0011");
  static inline const QString kLongNames = QStringLiteral("Long names");
  static inline const QString kBudget = QStringLiteral("Budget");
  static inline const QString kParking = QStringLiteral("Parking pass");
  static inline const QString kAncient = QStringLiteral("Ancient meeting");
  static inline const QString kPublished = QStringLiteral("Published calendar");
  static inline const QString kTaskForYou = QStringLiteral("A task for you");
  static inline const QString kYearOne = QStringLiteral("Year one");
  static inline const QString kPlanning = QStringLiteral("Weekly planning");
  static constexpr const char* kWeeklySync =
      "BEGIN:VEVENT\r\nUID:sync@example.com\r\nDTSTAMP:20250301T000000Z\r\nSUMMARY:Weekly sync\r\n"
      "DTSTART:20250324T100000Z\r\nDTEND:20250324T103000Z\r\nRRULE:FREQ=WEEKLY;COUNT=10\r\nEND:VEVENT\r\n";
  static constexpr const char* kOrderPaper =
      "BEGIN:VTODO\r\nUID:paper@example.com\r\nDTSTAMP:20250301T000000Z\r\nSUMMARY:Order paper\r\n"
      "DUE;VALUE=DATE:20250331\r\nEND:VTODO\r\n";
  static constexpr const char* kYearOneEvent =
      "BEGIN:VEVENT\r\nUID:one@example.com\r\nDTSTAMP:20250301T000000Z\r\nSUMMARY:Year one\r\n"
      "DTSTART:00010101T090000Z\r\nDTEND:00010101T100000Z\r\nEND:VEVENT\r\n";
  static constexpr const char* kPlanningInvitation =
      "BEGIN:VEVENT\r\nUID:planning@example.com\r\nDTSTAMP:20250301T000000Z\r\nSUMMARY:Weekly planning\r\n"
      "DTSTART:20250407T080000Z\r\nDTEND:20250407T090000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n"
      "ORGANIZER;CN=Ann:mailto:ann@example.com\r\nATTENDEE;CN=Alice:mailto:alice@example.com\r\nEND:VEVENT\r\n";
};

// Whether a view can show a kind of fact ("attached " before it for an attached message's):
// pffexport writes no categories, no reminder's minutes and no note's day, readpst no attached
// message's fields.
bool Shows(const QString& view, std::string_view fact) {
  const bool attached = fact.starts_with("attached ");
  const std::string_view kind = attached ? fact.substr(std::strlen("attached ")) : fact;
  if (view.endsWith(QStringLiteral("pffexport"))) return kind != "keywords" && kind != "reminder" && kind != "note day";
  if (view.endsWith(QStringLiteral("readpst"))) return !attached;
  return true;
}

// A name longer than a header line reaches every output whole, at the top and attached.
TEST_F(MimeFidelity, ARecipientsLongNameIsKeptWhole) {
  const std::string to = "to " + kLongName.toStdString() + "|to Short";
  for (const auto& [view, lines] : LinesOf(kLongNames)) EXPECT_EQ(Starting(lines, "to "), to) << view.toStdString();
  const std::string attached = "attached to " + kLongName.toStdString() + "|attached to Short";
  for (const auto& [view, lines] : LinesOf(QStringLiteral("Fwd: ") + kLongNames)) {
    if (Shows(view, "attached to")) EXPECT_EQ(Starting(lines, "attached to "), attached) << view.toStdString();
  }
}

// An attached item keeps the categories, the importance, the day and the reminder the same item
// keeps at the top.
TEST_F(MimeFidelity, AnAttachedItemKeepsWhatTheItemKeepsAtTheTop) {
  const struct {
    QString subject;
    std::vector<std::pair<const char*, std::string>> facts;
  } items[] = {
      {kBudget, {{"keywords", "keywords Red, Q1 plans"}, {"importance", "importance high"}}},
      {kParking, {{"keywords", "keywords Car"}, {"importance", "importance low"}}},
      {kAncient, {{"reminder", "reminder 15"}}},
  };
  for (const auto& item : items) {
    const std::map<QString, QStringList> top = LinesOf(item.subject, false);
    for (const auto& [view, lines] : LinesOf(QStringLiteral("Fwd: ") + item.subject, false)) {
      SCOPED_TRACE(view.toStdString() + ": " + item.subject.toStdString() + ": " + lines.join(u'\n').toStdString());
      for (const auto& [word, fact] : item.facts) {
        if (!Shows(view, word) || !Shows(view, "attached " + std::string(word))) continue;
        const auto topLines = top.find(view);
        ASSERT_NE(topLines, top.end());
        EXPECT_EQ(Starting(topLines->second, word), fact);
        EXPECT_EQ(Starting(lines, (std::string("attached ") + word).c_str()), "attached " + fact);
      }
    }
  }
}

// A note lies on its day at the top and attached.
TEST_F(MimeFidelity, AnAttachedNoteKeepsItsDay) {
  const QString start = Iso(*mapi::UnixSecondsToFiletime(QDateTime(QDate(2025, 3, 24), QTime(8, 0), Qt::LocalTime).toSecsSinceEpoch()));
  for (const auto& [view, lines] : LinesOf(QStringLiteral("Fwd: ") + kParking, false)) {
    if (!Shows(view, "attached note day")) continue;
    EXPECT_EQ(Starting(lines, "attached start "), ("attached start " + start).toStdString()) << view.toStdString();
  }
}

// A calendar the item's fields do not hold whole stays with the item as it came, recurrence and
// identifier and all.
TEST_F(MimeFidelity, ACalendarTheFieldsDoNotHoldIsKeptAsItCame) {
  const std::pair<QString, const char*> kept[] = {
      {kPublished, "calendar VEVENT Weekly sync FREQ=WEEKLY;COUNT=10 sync@example.com"},
      {kTaskForYou, "calendar VTODO Order paper - paper@example.com"},
      {kYearOne, "calendar VEVENT Year one - one@example.com"},
      {kPlanning, "calendar VEVENT Weekly planning FREQ=WEEKLY;BYDAY=MO planning@example.com"},
  };
  for (const auto& [subject, calendar] : kept) {
    for (const auto& [view, lines] : LinesOf(subject, false))
      EXPECT_EQ(Starting(lines, "calendar "), calendar) << view.toStdString() << ": " << lines.join(u'\n').toStdString();
  }
}

}  // namespace
}  // namespace targets::testing
