// Mails of the demo mailbox as a user gets them: extracted by the reader, carried in transfer
// files, built by the builder, exported into new Unicode and ANSI PST files and saved as .msg
// and .eml files; then read back by our PST reader, readpst, pffexport, olefile and Python's
// e-mail parser, each view reduced to the same lines so that one check covers every output.
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

#include "builder/pst_mail_creator.h"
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

const QString kFigures = QStringLiteral("Quarterly figures");
const QString kContract = QStringLiteral("Signed contract");
const QString kInvitation = QStringLiteral("Conference invitation");

// One reader's view of one output: the lines of each message, by subject.
using View = std::map<QString, QStringList>;

QString Iso(int64_t filetime) {
  return QDateTime::fromSecsSinceEpoch(mapi::FiletimeToUnixSeconds(filetime), Qt::UTC)
      .toString(Qt::ISODate)
      .replace(u'Z', QStringLiteral("+00:00"));
}

QString OneLine(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n")).replace(u'\n', QStringLiteral("\\n")); }

// A message as our PST reader reads it, in the lines of describe_message.py.
QStringList Describe(const mapi::Message& message) {
  const auto& props = message.props;
  QStringList lines{QStringLiteral("subject ") + QString::fromStdU16String(props.GetString(id::kSubject))};
  for (const auto& [tag, word] : {std::pair{id::kClientSubmitTime, "sent"}, std::pair{id::kMessageDeliveryTime, "delivered"}})
    if (const auto* value = props.Get(tag)) lines << QString::fromLatin1(word) + u' ' + Iso(*value->As<int64_t>());
  if (props.Get(id::kBody)) lines << QStringLiteral("body ") + OneLine(QString::fromStdU16String(props.GetString(id::kBody)));
  if (props.Get(id::kRtfCompressed)) lines << QStringLiteral("rtf");
  for (const auto& attachment : message.attachments) {
    if (attachment.embedded) {
      lines << QStringLiteral("message - ") + QString::fromStdU16String(attachment.embedded->props.GetString(id::kSubject));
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

// pffexport writes a folder per message: its headers, its bodies and its attachments.
View PffExport(const QString& pst, const QString& target) {
  View view;
  if (RunQuietly("pffexport -q -f all -m all -t '" + target.toStdString() + "' '" + pst.toStdString() + "'") != 0) return view;
  QDirIterator messages(target + QStringLiteral(".export"), {QStringLiteral("Message*")}, QDir::Dirs,
                        QDirIterator::Subdirectories);
  while (messages.hasNext()) {
    const QDir dir(messages.next());
    if (!dir.exists(QStringLiteral("OutlookHeaders.txt"))) continue;
    QString subject;
    for (const QString& line : ReadText(dir.filePath(QStringLiteral("OutlookHeaders.txt"))).split(u'\n'))
      if (line.startsWith(QStringLiteral("Subject:"))) subject = line.section(u':', 1).trimmed();
    QStringList lines{QStringLiteral("subject ") + subject};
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

class DemoFidelity : public ::testing::Test {
 protected:
  // The outputs are made once: building them is the slow part.
  static void SetUpTestSuite() {
    setenv("TZ", "UTC", 1);
    tzset();
    outlook::Register();
    out_ = new QTemporaryDir;
    views_ = new std::map<QString, View>;
    Produce(out_->path());
  }
  static void TearDownTestSuite() {
    delete views_;
    delete out_;
  }

  static void Produce(const QString& out);

  // Every view's lines of the message with that subject; a view without it fails the test.
  static std::map<QString, QStringList> LinesOf(const QString& subject) {
    std::map<QString, QStringList> found;
    for (const auto& [name, view] : *views_) {
      const auto message = view.find(subject);
      if (message == view.end()) {
        ADD_FAILURE() << name.toStdString() << " has no " << subject.toStdString();
        continue;
      }
      found[name] = message->second;
    }
    return found;
  }

  static QTemporaryDir* out_;
  static std::map<QString, View>* views_;
};

QTemporaryDir* DemoFidelity::out_ = nullptr;
std::map<QString, View>* DemoFidelity::views_ = nullptr;

void DemoFidelity::Produce(const QString& out) {
  // The reader's records of the mails, as Tidemark reads them from their transfer files.
  reader::CQvGWSession reader;
  reader::testing::OpenDemo(reader, out + QStringLiteral("/demo"));
  std::vector<std::unique_ptr<CQvGWItem>> records;
  com::DispatchDriver folders = reader::gw::GetObject(reader.rootFolder, gw_member::folder::kChildFolders);
  for (int f = 1; f <= reader::gw::GetLong(folders, gw_member::folders::kCount); ++f) {
    com::DispatchDriver folder = reader::gw::ItemAt(folders, f);
    if (reader::gw::GetText(folder, gw_member::folder::kName) != QStringLiteral("Mailbox")) continue;
    com::DispatchDriver messages = reader::gw::GetObject(folder, gw_member::folder::kMessages);
    for (int m = 1; m <= reader::gw::GetLong(messages, gw_member::messages::kCount); ++m) {
      com::DispatchDriver message = reader::gw::ItemAt(messages, m);
      auto item = reader::testing::NewItem();
      QString error;
      ASSERT_TRUE(reader::FillMessageProperty2(reader, reader::gw::GetText(message, gw_member::message::kItemId), item.get(), error));
      const QString subject = item->propertySet->GetStringProperty(0x0037);
      if (subject != kFigures && subject != kContract && subject != kInvitation) continue;
      const QString transfer = out + u'/' + QString::number(records.size()) + QStringLiteral(".dat");
      ASSERT_EQ(WriteItemFile(item.get(), transfer, QString()), transfer);
      records.push_back(reader::testing::NewItem());
      ASSERT_TRUE(ReadItemFile(records.back().get(), transfer, error)) << error.toStdString();
    }
  }
  ASSERT_EQ(records.size(), 3u);

  CPstMailCreator creator;
  creator.SetPstPath(out + QStringLiteral("/GroupWise.Pst"));
  auto build = [&](const CQvGWItem& record) {
    com::DispatchDriver item;
    QString error;
    EXPECT_TRUE(creator.CreateMail(item, &record, error, false)) << error.toStdString();
    EXPECT_FALSE(item.IsEmpty());
    return item;
  };

  // Exported into new files, as the export wizard places items.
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
    (*views_)[name + QStringLiteral(" PST, our reader")] = OurReader(pst.toStdString());
    (*views_)[name + QStringLiteral(" PST, pffexport")] = PffExport(pst, out + QStringLiteral("/pff-") + name);
    // One job: readpst's parallel jobs can lose an item's file when every item gets its own.
    const QString readpst = out + QStringLiteral("/readpst-") + name;
    QDir().mkpath(readpst);
    ASSERT_EQ(RunQuietly("readpst -j 0 -e -D -b -o '" + readpst.toStdString() + "' '" + pst.toStdString() + "'"), 0);
    QDirIterator emls(readpst, {QStringLiteral("*.eml")}, QDir::Files, QDirIterator::Subdirectories);
    while (emls.hasNext()) files << emls.next();
  }

  // Saved as files, as the save-items wizard saves them.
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
    (*views_)[name].merge(view);
  }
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

TEST_F(DemoFidelity, SentAndDeliveredTimesBothStay) {
  const std::string sent = "sent 2025-03-18T08:30:00+00:00";
  const std::string delivered = "delivered 2025-03-18T08:31:00+00:00";
  struct Expected {
    const char* view;
    bool hasDelivered;
  };
  const Expected expected[] = {{"unicode PST, our reader", true}, {"ansi PST, our reader", true},
                               {"unicode PST, readpst", false},   {"ansi PST, readpst", false},
                               {"msg file", true},                {"eml file", false}};
  auto views = LinesOf(kInvitation);
  for (const Expected& e : expected) {
    const QStringList& lines = views[QString::fromLatin1(e.view)];
    EXPECT_EQ(Starting(lines, "sent "), sent) << e.view;
    if (e.hasDelivered) {
      EXPECT_EQ(Starting(lines, "delivered "), delivered) << e.view;
    }
  }
}

}  // namespace
}  // namespace targets::testing
