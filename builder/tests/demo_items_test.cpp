// Items of the demo mailbox as they reach the user: read from the GroupWise stand-in as Wellhead
// reads them, handed over in transfer files, built by Mailwright loaded by file name, then placed
// into new Unicode and ANSI PST files or saved as MIME files through the Outlook stand-in, and
// read back by our PST reader, readpst and Python's email package.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "builder/tests/loaded_mailwright.h"
#include "builder/tests/output_files.h"
#include "formats/mapi/prop_ids.h"
#include "model/helpers/guid_text.h"
#include "model/item/item.h"
#include "model/transfer/item_file_reader.h"
#include "model/transfer/item_file_writer.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/testing/late_bound_calls.h"
#include "platform/groupwise/register.h"
#include "platform/members/groupwise.h"
#include "platform/members/outlook.h"
#include "platform/outlook/register.h"
#include "reader/extract/extraction_calls.h"
#include "reader/extract/message_dispatch.h"
#include "reader/session/gw_session.h"
#include "tools/postoffice/demo_mailbox.h"

namespace {

namespace fs = std::filesystem;
namespace gw_member = groupwise::member;
namespace id = mapi::id;
namespace member = outlook::member;
using com::DispatchDriver;
using com::Variant;
using com::testing::Call;
using com::testing::Get;

constexpr int32_t kNewUnicodePst = 2;
constexpr int32_t kNewAnsiPst = 3;
constexpr int32_t kMimeFile = 1024;

using output_files::AllText;
using output_files::RunQuietly;

const mapi::PropValue* Named(const mapi::Message& message, const mapi::Guid& set, uint32_t lid) {
  return message.props.Get(mapi::PropName{set, lid});
}

using Records = std::map<QString, std::unique_ptr<CQvGWItem>>;

// Alice's mailbox logged into as Wellhead does; the records of a folder's items by their title
// (a message's subject, an entry's listed name).
class DemoMailbox {
 public:
  // Both environment variables are set before Register and the login that follow. XDG_RUNTIME_DIR
  // points at a fresh temporary directory, and KELVARA_GW_CONFIG points at the client.conf that
  // WriteDemo has just written there. The final argument 1 lets setenv overwrite any value the
  // process already had.
  DemoMailbox() {
    setenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit().constData(), 1);
    postoffice::WriteDemo(demo_.path());
    setenv("KELVARA_GW_CONFIG", demo_.filePath(QStringLiteral("client.conf")).toLocal8Bit().constData(), 1);
    groupwise::Register();
    session_.groupWiseSession.CreateDispatch(QString::fromLatin1(groupwise::kProgId));
    // Logs in as alice with an address of the form /ipa-<address>/ipp-<port>, built from the demo
    // constants, then the demo password and two I4 zeros. The dispatch the call returns becomes
    // the session's account.
    session_.account = DispatchDriver(
        session_.groupWiseSession
            .Method(gw_member::session::kOnlineLogin, com::VarType::Dispatch,
                    {Variant::BStr(QStringLiteral("alice")),
                     Variant::BStr(QStringLiteral("/ipa-%1/ipp-%2")
                                       .arg(QLatin1String(postoffice::kDemoAddress))
                                       .arg(postoffice::kDemoPort)),
                     Variant::BStr(QString::fromLatin1(postoffice::kDemoPassword)), Variant::I4(0), Variant::I4(0)})
            .ToDispatch());
    // The root folder is kept in the session so that ChildFolder can search its direct children.
    session_.rootFolder = reader::gw::GetObject(session_.account, gw_member::account::kRootFolder);
  }

  // A folder with an address book is read as contacts: each entry is filled by its index and keyed
  // by its display text, and the early return skips the message pass. Any other folder has each
  // message filled by its item id and keyed by its subject text. Both collections are walked from
  // 1 through Count inclusive, and a repeated title replaces the earlier record.
  Records Folder(const QString& name) {
    namespace gw = reader::gw;
    Records records;
    DispatchDriver folder = ChildFolder(name);
    DispatchDriver book = gw::GetObject(folder, gw_member::folder::kAddressBook);
    if (!book.IsEmpty()) {
      // Both folder fields of the session must name this folder before FillContactProperty2 runs,
      // because that call is given only the session and the entry's index as text.
      session_.currentFolder = folder;
      session_.listedFolder = folder;
      DispatchDriver entries = gw::GetObject(book, gw_member::address_book::kEntries);
      for (int i = 1; i <= gw::GetLong(entries, gw_member::entries::kCount); ++i) {
        DispatchDriver entry = gw::ItemAt(entries, i);
        Add(records, gw::GetText(entry, gw_member::entry::kDisplayText), [&](CQvGWItem* item, QString& error) {
          return reader::FillContactProperty2(session_, QString::number(i), item, error);
        });
      }
      return records;
    }
    DispatchDriver messages = gw::GetObject(folder, gw_member::folder::kMessages);
    for (int i = 1; i <= gw::GetLong(messages, gw_member::messages::kCount); ++i) {
      DispatchDriver message = gw::ItemAt(messages, i);
      DispatchDriver subject = gw::GetObject(message, gw_member::message::kSubject);
      const QString itemId = gw::GetText(message, gw_member::message::kItemId);
      Add(records, gw::GetText(subject, gw_member::subject::kText), [&](CQvGWItem* item, QString& error) {
        return reader::FillMessageProperty2(session_, itemId, item, error);
      });
    }
    return records;
  }

 private:
  // Searches the root's direct children by exact name, and the first match wins. If no child
  // matches, the test records a non-fatal failure and an empty driver is returned, which Folder
  // then queries.
  DispatchDriver ChildFolder(const QString& name) {
    namespace gw = reader::gw;
    DispatchDriver children = gw::GetObject(session_.rootFolder, gw_member::folder::kChildFolders);
    for (int i = 1; i <= gw::GetLong(children, gw_member::folders::kCount); ++i) {
      DispatchDriver child = gw::ItemAt(children, i);
      if (gw::GetText(child, gw_member::folder::kName) == name) return child;
    }
    ADD_FAILURE() << "no folder " << name.toStdString();
    return {};
  }

  // The record as Tidemark reads it from the transfer file Wellhead wrote.
  template <typename Fill>
  void Add(Records& records, const QString& title, Fill fill) {
    // Each record takes a round trip. A fresh item is filled, written to a uniquely named .dat
    // file in the runtime directory, and read back into a new item. The file is then removed, and
    // the read copy is stored under the title. The map therefore holds what the reader side sees,
    // not the filled object. Because ASSERT returns only from this void function, a failing record
    // is left out of the map while the test is still marked failed.
    CQvGWItem filled;
    filled.ResetContent();
    QString error;
    ASSERT_TRUE(fill(&filled, error)) << title.toStdString() << ": " << error.toStdString();
    const QString path = runtime_.filePath(NewGuidString() + QStringLiteral(".dat"));
    // WriteItemFile must return the very path it was given; any other result counts as a failed
    // write.
    ASSERT_EQ(WriteItemFile(&filled, path, QString()), path);
    auto read = std::make_unique<CQvGWItem>();
    read->ResetContent();
    ASSERT_TRUE(ReadItemFile(read.get(), path, error)) << error.toStdString();
    QFile::remove(path);
    records[title] = std::move(read);
  }

  QTemporaryDir runtime_, demo_;
  reader::CQvGWSession session_;
};

// The mailbox is shared by the whole suite. Each test has its own loaded library, its own PST
// session on GroupWise.Pst, and its own temporary directory for the files it produces.
class DemoItems : public LoadedMailwright {
 protected:
  // The mailbox and its login are built once for the suite and shared by every test. Deleting it
  // in TearDownTestSuite drops the session and its two temporary directories.
  static void SetUpTestSuite() { mailbox_ = new DemoMailbox; }
  static void TearDownTestSuite() {
    delete mailbox_;
    mailbox_ = nullptr;
  }

  // Returns early if loading failed fatally, since Export would have no library to look in.
  // Otherwise it opens the PST session inside this test's own directory and registers the Outlook
  // class that ExportToPst creates by its ProgID.
  void SetUp() override {
    LoadedMailwright::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Export<bool(QString)>("OpenPSTSession")(dir_.filePath(QStringLiteral("GroupWise.Pst"))));
    outlook::Register();
  }

  void TearDown() override {
    // CloseGWSession is called only when handle_ is set, and the base TearDown runs after it.
    if (handle_) Export<void()>("CloseGWSession")();
    LoadedMailwright::TearDown();
  }

  // Each record built and handed to use, then released.
  void Build(const Records& records, const std::function<void(const QString&, DispatchDriver&)>& use) {
    // Records are visited in the map's key order, which is alphabetical by title. Each record is
    // created with false as the third argument, passed to use, and released before the next one. A
    // failed create or an empty item ends Build at that record through ASSERT, so later records
    // are never built.
    auto create = Export<bool(DispatchDriver&, CQvGWItem*, bool)>("CreateMailInPST");
    for (const auto& [title, record] : records) {
      DispatchDriver item;
      ASSERT_TRUE(create(item, record.get(), false)) << title.toStdString();
      ASSERT_FALSE(item.IsEmpty()) << title.toStdString();
      use(title, item);
      Export<void(DispatchDriver&)>("ReleaseRedemptionPointer")(item);
    }
  }

  // A new PST file of the format holding the built records in its folder "Demo".
  std::string ExportToPst(const Records& records, int32_t format) {
    // Only kNewAnsiPst yields ansi.pst; every other format writes unicode.pst. The new store is
    // logged on with the display name "Demo". A folder "Demo" of class IPF.Note is then added
    // under its IPM root, and each built item is copied into it. The session logs off before the
    // path is returned for reading.
    const std::string path = dir_.filePath(format == kNewAnsiPst ? "ansi.pst" : "unicode.pst").toStdString();
    DispatchDriver target;
    EXPECT_TRUE(target.CreateDispatch(QString::fromUtf8(outlook::kProgId)));
    DispatchDriver store(Call(target, member::session::kLogonPstStore, {Variant::BStr(QString::fromStdString(path)), Variant::I4(format),
                                                   Variant::BStr(QStringLiteral("Demo")), Variant::BStr({}), Variant::I4(0)})
                             .ToDispatch());
    DispatchDriver root(Get(store, member::store::kIpmRootFolder).ToDispatch());
    DispatchDriver folders(Get(root, member::folder::kFolders).ToDispatch());
    DispatchDriver folder(
        Call(folders, member::folders::kAdd, {Variant::BStr(QStringLiteral("Demo")), Variant::BStr(QStringLiteral("IPF.Note"))}).ToDispatch());
    Build(records, [&](const QString&, DispatchDriver& item) { Call(item, member::item::kCopyTo, {Variant::Dispatch(folder.object())}); });
    Call(target, member::session::kLogoff);
    return path;
  }

  // The Demo folder as our own PST reader sees it, keyed by title in UTF-16 so that the char16_t
  // literals in the tests can look items up directly.
  static std::map<std::u16string, mapi::Message> ReadBack(const std::string& pst) {
    return output_files::ItemsByTitle(pst, u"Demo");
  }

  // readpst's output of a PST file: one file per item.
  fs::path ReadpstDirectory(const std::string& pst) {
    // The directory is named after the PST's stem, so unicode.pst goes to readpst-unicode and
    // ansi.pst to readpst-ansi. This keeps the two runs of one test apart.
    const fs::path out = fs::path(dir_.path().toStdString()) / ("readpst-" + fs::path(pst).stem().string());
    fs::create_directories(out);
    // One job: readpst's parallel jobs can lose an item's file when every item gets its own (-S).
    EXPECT_EQ(RunQuietly("readpst -j 0 -S -D -b -o '" + out.string() + "' '" + pst + "'"), 0);
    // A non-zero exit status fails only the expectation, so the directory is still returned and
    // callers go on to read whatever was written.
    return out;
  }
  // AllText joins every file under the directory, so tests search readpst's whole output for
  // substrings.
  std::string ReadpstText(const std::string& pst) { return AllText(ReadpstDirectory(pst)); }

  // The plain and HTML bodies of readpst's message files below a folder (named by number, beside
  // their attachments) as Python's email package decodes them by their declared character sets,
  // the HTML's character references resolved.
  static QStringList DecodedBodies(const fs::path& folder) {
    // Only files with all-digit names are read, sorted by name within each directory. Every
    // text/plain or text/html part is unescaped and has its newlines turned into spaces, so each
    // part prints as exactly one line. Splitting with SkipEmptyParts then drops blank lines. A
    // timeout or a non-zero exit fails only an expectation, so whatever was printed is still
    // returned.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import email, email.policy, html, os, sys\n"
                                 "for root, _, names in os.walk(sys.argv[1]):\n"
                                 "  for name in sorted(names):\n"
                                 "    if not name.isdigit(): continue\n"
                                 "    m = email.message_from_binary_file(open(os.path.join(root, name), 'rb'), policy=email.policy.default)\n"
                                 "    for part in m.walk():\n"
                                 "      if part.get_content_type() in ('text/plain', 'text/html'):\n"
                                 "        print(html.unescape(part.get_content()).replace('\\n', ' '))\n"),
                  QString::fromStdString(folder.string())});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  }

  // Declared inline, so it needs no definition outside the class. It is null outside the suite's
  // setup and teardown.
  static inline DemoMailbox* mailbox_ = nullptr;
  // Each test gets its own directory, and the PST files, readpst output and .eml files in it are
  // removed with it when the test ends.
  QTemporaryDir dir_;
};

TEST_F(DemoItems, ContactsHaveTheirNamesInPstFilesAndTheirCardsInMimeFiles) {
  // std::map::merge leaves any title that is already present in place, so a size of 4 also shows
  // that the two folders share no contact title.
  Records contacts = mailbox_->Folder(QStringLiteral("Contacts"));
  contacts.merge(mailbox_->Folder(QStringLiteral("Frequent Contacts")));
  ASSERT_EQ(contacts.size(), 4u);

  const std::string pst = ExportToPst(contacts, kNewUnicodePst);
  const auto items = ReadBack(pst);
  const struct {
    const char16_t* displayName;
    const char16_t* fileAs;
  } names[] = {
      {u"Erin Evans", u"Evans, Erin"},
      {u"Frank Fischer", u"Frank Fischer"},
      {u"Kelp Team", u"Kelp Team"},
      {u"Bob Baker", u"Bob Baker"},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(QString::fromUtf16(n.displayName).toStdString());
    const auto found = items.find(n.displayName);
    ASSERT_NE(found, items.end());
    // Erin's value puts the last name first, as "Evans, Erin", while the other three carry their
    // display names unchanged.
    const mapi::PropValue* fileAs = Named(found->second, mapi::guids::kPsetidAddress, 0x8005);
    ASSERT_NE(fileAs, nullptr);
    EXPECT_EQ(*fileAs, mapi::PropValue::Unicode(n.fileAs));
  }
  // Each child by the name alone, without the blank after the comma between them.
  const mapi::PropValue* children = items.at(u"Erin Evans").props.Get(id::kChildrensNames);
  ASSERT_NE(children, nullptr);
  EXPECT_EQ(*children, mapi::PropValue::MultiUnicode({u"Fay", u"Gus"}));
  // In readpst's vCards, the comma inside Erin's File As name is escaped with a backslash, as the
  // first expected line shows.
  const std::string readpst = ReadpstText(pst);
  // readpst names a contact by its File As name.
  for (const char* line : {"FN:Evans\\, Erin", "FN:Frank Fischer", "FN:Kelp Team", "FN:Bob Baker"})
    EXPECT_NE(readpst.find(line), std::string::npos) << "readpst: " << line;

  QStringList files;
  // Each contact is built again and saved as <title>.eml in the test directory. files collects the
  // paths in build order for the script.
  Build(contacts, [&](const QString& title, DispatchDriver& item) {
    files << dir_.filePath(title + QStringLiteral(".eml"));
    Call(item, member::item::kSaveAs, {Variant::BStr(files.back()), Variant::I4(kMimeFile)});
  });
  // Python's email package: the subject, and the card in its own text/vcard part.
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               QStringList{QStringLiteral("-c"),
                           QStringLiteral("import email, email.policy, sys\n"
                                          "for p in sys.argv[1:]:\n"
                                          "  m = email.message_from_binary_file(open(p, 'rb'), policy=email.policy.default)\n"
                                          "  cards = [part.get_content() for part in m.walk() if part.get_content_type() == 'text/vcard']\n"
                                          "  print(m['subject'] + '|' + '|'.join(cards).replace('\\r\\n', '\\n').replace('\\n', '|'))\n")} +
                   files);
  ASSERT_TRUE(python.waitForFinished(30000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const QStringList printed = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(printed.size(), 4);
  // These fields are the minimum each card must contain; a card may also carry other fields.
  const std::map<QString, QStringList> expected = {
      {QStringLiteral("Bob Baker"), {"FN:Bob Baker", "EMAIL:bob@demo.kelvara.test"}},
      {QStringLiteral("Erin Evans"),
       {"N:Evans;Erin;;;", "FN:Erin Evans", "ORG:Kelp Harvest Ltd;", "TITLE:Buyer", "EMAIL:erin@example.org",
        "TEL;TYPE=WORK,VOICE:+44 20 7946 0000", "TEL;TYPE=CELL,VOICE:+44 7700 900000",
        "ADR;TYPE=WORK:;;1 Quay Road;Portsmouth;;PO1 1AA;United Kingdom", "BDAY:19700512T223015",
        "ANNIVERSARY:19980601T000000", "RELATED;TYPE=spouse;VALUE=text:Hugo Evans",
        "RELATED;TYPE=child;VALUE=text:Fay", "RELATED;TYPE=child;VALUE=text:Gus",
        "NOTE:Met at the 2024 trade fair.", "CATEGORIES:Customers,Project Kelp"}},
      {QStringLiteral("Frank Fischer"),
       {"FN:Frank Fischer", "EMAIL:frank@example.net", "TEL;TYPE=HOME,VOICE:+49 30 1234567",
        "ADR;TYPE=HOME:;;;Berlin;;;"}},
      {QStringLiteral("Kelp Team"), {"N:;;;;", "FN:Kelp Team"}},
  };
  for (const QString& line : printed) {
    const QStringList fields = line.split(u'|');
    SCOPED_TRACE(line.toStdString());
    // The first field is the subject, and it picks the expected card; an unknown subject stops the
    // test here.
    const auto card = expected.find(fields.front());
    ASSERT_NE(card, expected.end());
    EXPECT_TRUE(fields.contains(QStringLiteral("BEGIN:VCARD")));
    for (const QString& field : card->second) EXPECT_TRUE(fields.contains(field)) << field.toStdString();
    const bool photo = fields.front() == QStringLiteral("Erin Evans");
    // Only Erin's card may carry a JPEG photo inline as base64 data. A missing photo on her card
    // fails, and so does a photo on any other card.
    EXPECT_EQ(!fields.filter(QRegularExpression(QStringLiteral("^PHOTO:data:image/jpeg;base64,/9j/"))).isEmpty(), photo);
  }
}

TEST_F(DemoItems, CompletedTasksAndRemindersReadAsOutlookShowsThem) {
  // Tasks from Checklist and appointments from Calendar go into one Unicode PST.
  Records records = mailbox_->Folder(QStringLiteral("Checklist"));
  records.merge(mailbox_->Folder(QStringLiteral("Calendar")));
  const std::string pst = ExportToPst(records, kNewUnicodePst);
  const auto items = ReadBack(pst);
  using mapi::guids::kPsetidCommon;
  using mapi::guids::kPsetidTask;

  const struct {
    const char16_t* subject;
    int32_t status;
    bool complete;
  } tasks[] = {
      {u"Book the conference hotel", 2, true},
      {u"Write the quarterly report", 1, false},
  };
  for (const auto& t : tasks) {
    SCOPED_TRACE(QString::fromUtf16(t.subject).toStdString());
    const auto found = items.find(t.subject);
    ASSERT_NE(found, items.end());
    const mapi::PropValue* status = Named(found->second, kPsetidTask, 0x8101);
    const mapi::PropValue* complete = Named(found->second, kPsetidTask, 0x811C);
    ASSERT_NE(status, nullptr);
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(*status, mapi::PropValue::Int32(t.status));
    EXPECT_EQ(*complete, mapi::PropValue::Boolean(t.complete));
  }

  // Both appointments remind a quarter of an hour before they start.
  for (const char16_t* subject : {u"Design review", u"Dentist"}) {
    SCOPED_TRACE(QString::fromUtf16(subject).toStdString());
    const auto found = items.find(subject);
    ASSERT_NE(found, items.end());
    const mapi::Message& appointment = found->second;
    // Each appointment is checked for the flag that sets its reminder and the number of minutes
    // before the start. Its reminder time must equal another property in the appointment set of
    // the same item.
    const mapi::PropValue* set = Named(appointment, kPsetidCommon, 0x8503);
    const mapi::PropValue* delta = Named(appointment, kPsetidCommon, 0x8501);
    const mapi::PropValue* time = Named(appointment, kPsetidCommon, 0x8502);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(delta, nullptr);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(*set, mapi::PropValue::Boolean(true));
    EXPECT_EQ(*delta, mapi::PropValue::Int32(15));
    EXPECT_EQ(*time, *Named(appointment, mapi::guids::kPsetidAppointment, 0x820D));
  }

  // readpst gives appointments their alarm; pffexport shows tasks and reminders as Outlook does.
  const std::string readpst = ReadpstText(pst);
  // -PT15M is the iCalendar trigger for fifteen minutes before the start. The check searches
  // readpst's output across all files.
  EXPECT_NE(readpst.find("TRIGGER:-PT15M"), std::string::npos) << readpst;
  const fs::path pff = fs::path(dir_.path().toStdString()) / "pff";
  ASSERT_EQ(RunQuietly("pffexport -f all -m all -t '" + pff.string() + "' '" + pst + "'"), 0);
  // pffexport writes its results under the given path with ".export" appended. simplified()
  // collapses all whitespace, so fields that appear on separate lines can match as one line, for
  // example "Status: 0x00000002 Percentage complete: 1 Is complete: yes".
  const QString shown = QString::fromStdString(AllText(pff.string() + ".export")).simplified();
  for (const char* expected :
       {"Status: 0x00000002 Percentage complete: 1 Is complete: yes",
        "Status: 0x00000001 Percentage complete: 4.000000e-01 Is complete: no"})
    EXPECT_TRUE(shown.contains(QString::fromLatin1(expected))) << "pffexport: " << expected;
  // Exactly two items may be shown as reminders, matching the two appointments checked above.
  EXPECT_EQ(shown.count(QStringLiteral("Is a reminder: yes")), 2) << "pffexport";
}

TEST_F(DemoItems, PstFilesDeclareTheCodePageTheirStringsAreIn) {
  Records records = mailbox_->Folder(QStringLiteral("Mailbox"));
  const QString newsletter = QStringLiteral("Newsletter with pictures");
  // The newsletter must be present under its exact subject, because it is the only item these
  // exports carry.
  ASSERT_TRUE(records.count(newsletter));
  Records one;
  // The newsletter record is moved into a one-record map, so each PST holds exactly one item;
  // records keeps a null pointer under that title.
  one[newsletter] = std::move(records[newsletter]);
  const QString greeting = QStringLiteral("Gr\u00FC\u00DFe from the B\u00FCro!");
  for (const int32_t format : {kNewAnsiPst, kNewUnicodePst}) {
    SCOPED_TRACE(format == kNewAnsiPst ? "ANSI" : "Unicode");
    const std::string pst = ExportToPst(one, format);
    const auto items = ReadBack(pst);
    ASSERT_EQ(items.size(), 1u);
    if (format == kNewAnsiPst) {
      // Only the ANSI file is checked for a message code page, which must be 1252; the Unicode
      // file is not checked for one.
      const mapi::PropValue* codepage = items.begin()->second.props.Get(id::kMessageCodepage);
      ASSERT_NE(codepage, nullptr);
      EXPECT_EQ(*codepage, mapi::PropValue::Int32(1252));
    }

    // readpst's messages as Python's email package decodes them: both bodies with their umlauts.
    const QStringList bodies = DecodedBodies(ReadpstDirectory(pst));
    // Exactly two bodies are expected, the plain and the HTML part of the one message. Each must
    // still contain the greeting after Python decodes it by its declared character set.
    ASSERT_EQ(bodies.size(), 2) << bodies.join(u'\n').toStdString();
    for (const QString& body : bodies) EXPECT_TRUE(body.contains(greeting)) << body.toStdString();
  }
}

}  // namespace
