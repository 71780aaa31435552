// Built items of each class placed into a second file by the three routes the folder writer
// takes (copy into the folder, copy onto a new post, a temporary message file), read back by
// our reader and by readpst and pffexport; save-as in each format and import back.
#include <QFile>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "formats/mapi/prop_ids.h"
#include "formats/pst/messaging/store.h"
#include "formats/pst/testing/full_disk.h"
#include "platform/com/exceptions.h"
#include "platform/outlook/tests/outlook_test_support.h"

namespace outlook::testing {
namespace {

namespace fs = std::filesystem;
namespace id = mapi::id;

const Variant kPublicStrings = S("{00020329-0000-0000-C000-000000000046}");
const QByteArray kAttachmentBytes("figures \x00\x01\x02 end", 15);

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file an exporter wrote, one after another.
std::string AllText(const fs::path& root) {
  std::string out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) out += Slurp(entry.path());
  }
  return out;
}

int RunQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

struct ItemKind {
  const char* created;  // the class the item is added with
  const char* stored;   // the class it ends with
};
const ItemKind kKinds[] = {{"IPM.Note", "IPM.Note"},
                           {"IPM.Post", "IPM.Post"},
                           {"IPM.CONTACT", "IPM.Contact"},
                           {"IPM.Document", "IPM.Document"},
                           {"IPM.Note", "IPM.Appointment"}};

class PlacementTest : public OutlookTest {
 protected:
  void SetUp() override {
    scratch_ = NewSession();
    DispatchDriver store = Logon(scratch_, dir_.File("scratch.pst"), 2);
    scratchInbox_ = Inbox(store);
    attachment_ = File("figures.bin");
    QFile file(attachment_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kAttachmentBytes);
  }

  // An unsaved item as the builder makes one: class, subject, bodies, a recipient, an
  // attachment, categories, and what its class adds.
  DispatchDriver Build(const ItemKind& kind, const QString& subject) {
    DispatchDriver item = NewItem(scratchInbox_, kind.created);
    if (QString::fromUtf8(kind.created) == "IPM.Document") Call(item, member::item::kImportDocument, {S(attachment_)});
    if (QString::fromUtf8(kind.created) == "IPM.CONTACT") Call(item, member::item::kSetContactPicture, {S(attachment_)});
    Put(item, member::item::kProperty, {I(PropertyTag(mapi::id::kMessageClass, mapi::PropType::Unicode)), S(kind.stored)});
    Put(item, member::item::kSubject, {S(subject)});
    Put(item, member::item::kBody, {S("Body of " + subject)});
    const int32_t keywords = Call(item, member::item::kNamedPropertyTag, {kPublicStrings, S("Keywords")}).ToI4();
    Put(item, member::item::kProperty, {I(keywords | 0x101F), Variant::Array({S("Blue")})});
    Call(Obj(Get(item, member::item::kRecipients)), member::recipients::kAdd, {S("Ann Lee"), S("SMTP"), S("ann@example.com"), I(0)});
    DispatchDriver attachment = Obj(Call(Obj(Get(item, member::item::kAttachments)), member::attachments::kAdd, {S(attachment_), I(1), I(0), S("figures.bin")}));
    Call(attachment, member::attachment::kSave);
    return item;
  }

  DispatchDriver scratch_, scratchInbox_;
  QString attachment_;
};

struct Route {
  const char* name;
  int32_t fileFormat;  // 0: no file between the stores
  bool importIntoNewItem;
};

// An RFC 822 file keeps the class of appointments, in their calendar part; items of other
// classes come back from it as mail.
const char* ClassAfter(const ItemKind& kind, const Route& route) {
  return route.fileFormat != 1024 || std::string(kind.stored) == "IPM.Appointment" ? kind.stored : "IPM.Note";
}

class PlacementRoutesTest : public PlacementTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(PlacementRoutesTest, EveryClassByEveryRouteReachesTheTargetFile) {
  const std::string targetPath = dir_.File("target.pst");
  DispatchDriver target = NewSession();
  DispatchDriver targetStore = Logon(target, targetPath, GetParam(), "Target");
  DispatchDriver folders = Obj(Get(Obj(Get(targetStore, member::store::kIpmRootFolder)), member::folder::kFolders));
  DispatchDriver folder = Obj(Call(folders, member::folders::kAdd, {S("Moved"), S("IPF.Note")}));
  Call(Obj(Get(targetStore, member::store::kIpmRootFolder)), member::folder::kSave);

  const Route routes[] = {{"copy", 0, false},       {"post", 0, false},          {"unicode-msg", 9, false},
                          {"ansi-msg", 3, false},   {"eml", 1024, false},        {"import-unicode-msg", 9, true},
                          {"import-ansi-msg", 3, true}, {"import-eml", 1024, true}};
  std::map<std::u16string, std::pair<const ItemKind*, const Route*>> placed;
  for (const Route& route : routes) {
    for (const ItemKind& kind : kKinds) {
      const QString subject = QStringLiteral("%1 by %2").arg(QString::fromUtf8(kind.stored), QString::fromUtf8(route.name));
      DispatchDriver item = Build(kind, subject);
      if (route.fileFormat == 0 && QString::fromUtf8(route.name) == "copy") {
        Call(item, member::item::kCopyTo, {Variant::Dispatch(folder.object())});
      } else if (route.fileFormat == 0) {
        DispatchDriver post = Obj(Call(Obj(Get(folder, member::folder::kItems)), member::items::kAdd, {S("IPM.Post")}));
        Call(item, member::item::kCopyTo, {Variant::Dispatch(post.object())});
        Call(post, member::item::kSave);
      } else {
        QString path = File("temp.msg");
        if (route.fileFormat == 1024) path += ".eml";
        Call(item, member::item::kSaveAs, {S(path), I(route.fileFormat)});
        if (route.importIntoNewItem) {
          DispatchDriver fresh = Obj(Call(Obj(Get(folder, member::folder::kItems)), member::items::kAdd, {S("")}));
          Call(fresh, member::item::kImport, {S(path), I(route.fileFormat)});
          Call(fresh, member::item::kSave);
        } else {
          DispatchDriver opened = Obj(Call(target, member::session::kOpenMessageFile, {S(path), Variant::Bool(false)}));
          Call(opened, member::item::kCopyTo, {Variant::Dispatch(folder.object())});
          EXPECT_THROW(Call(opened, member::item::kSave), com::DispatchException);  // a file's item has no folder of its own
        }
        ASSERT_TRUE(QFile::remove(path));
      }
      placed[subject.toStdU16String()] = {&kind, &route};
    }
  }
  Call(target, member::session::kLogoff);

  auto store = pst::messaging::Store::Open(targetPath, false);
  const auto moved = store->FindSubFolder(store->IpmSubtree(), u"Moved");
  ASSERT_TRUE(moved);
  const auto messages = store->Messages(*moved);
  ASSERT_EQ(messages.size(), placed.size());
  for (const auto nid : messages) {
    const mapi::Message m = store->ReadMessage(nid);
    const auto found = placed.find(m.props.GetString(id::kSubject));
    ASSERT_NE(found, placed.end());
    const auto& [kind, route] = found->second;
    SCOPED_TRACE(QString::fromStdU16String(found->first).toStdString());
    EXPECT_EQ(m.props.GetString(id::kMessageClass), QString::fromUtf8(ClassAfter(*kind, *route)).toStdU16String());
    const mapi::PropValue* categories =
        m.props.Get(mapi::PropName{mapi::guids::kPsPublicStrings, std::u16string(u"Keywords")});
    ASSERT_NE(categories, nullptr);
    EXPECT_TRUE(*categories == mapi::PropValue::MultiUnicode({u"Blue"}) ||
                *categories == mapi::PropValue::Make(mapi::PropType::MultiString8, std::vector<std::string>{"Blue"}));
    EXPECT_EQ(QString::fromStdU16String(m.props.GetString(id::kBody)).trimmed(), "Body of " + QString::fromStdU16String(found->first));
    ASSERT_EQ(m.recipients.size(), 1u);
    EXPECT_EQ(m.recipients[0].props.GetString(id::kEmailAddress), u"ann@example.com");
    bool hasFigures = false;
    for (const auto& a : m.attachments) {
      const mapi::PropValue* data = a.props.Get(id::kAttachDataBin);
      if (a.props.GetString(id::kAttachLongFilename) == u"figures.bin" && data) {
        hasFigures = *data == mapi::PropValue::Binary(mapi::Bytes(kAttachmentBytes.begin(), kAttachmentBytes.end()));
      }
    }
    EXPECT_TRUE(hasFigures);
  }

  // Independent readers see the items of the folder they export: readpst writes mail (contacts
  // as vCards by display name, appointments only with their dates), and neither exports posts.
  const fs::path readpstOut = dir_.path() / "readpst";
  fs::create_directories(readpstOut);
  // One job: readpst's parallel jobs can lose an item's file when each item gets its own (-S).
  ASSERT_EQ(RunQuietly("readpst -j 0 -S -D -b -o '" + readpstOut.string() + "' '" + targetPath + "'"), 0);
  const std::string readpstText = AllText(readpstOut);
  const fs::path pffOut = dir_.path() / "pff";
  ASSERT_EQ(RunQuietly("pffexport -q -t '" + pffOut.string() + "' '" + targetPath + "'"), 0);
  const fs::path pffFolder = dir_.path() / "pff.export" / "Top of Personal Folders" / "Moved";
  const std::string pffText = AllText(pffFolder);
  size_t pffItems = 0;
  for (const auto& entry : fs::directory_iterator(pffFolder)) pffItems += entry.is_directory() ? 1 : 0;
  size_t exportable = 0;
  for (const auto& [subject, placement] : placed) {
    const std::string text = QString::fromStdU16String(subject).toStdString();
    const std::string kindName = ClassAfter(*placement.first, *placement.second);
    if (kindName == "IPM.Post") continue;
    ++exportable;
    EXPECT_NE(pffText.find(text), std::string::npos) << "pffexport: " << text;
    if (kindName == "IPM.Note") {
      EXPECT_NE(readpstText.find("Subject: " + text), std::string::npos) << "readpst: " << text;
    }
  }
  EXPECT_EQ(pffItems, exportable);
}

INSTANTIATE_TEST_SUITE_P(TargetFormats, PlacementRoutesTest, ::testing::Values(2, 3),
                         [](const auto& info) { return info.param == 2 ? "Unicode" : "Ansi"; });

// Copying and saving hand the item's content to the file without copying it first: the item
// holds all of it afterwards, also after a copy that failed, so every copy equals the first.
TEST_F(PlacementTest, ItemKeepsItsContentThroughCopiesAndSaves) {
  const std::string targetPath = dir_.File("target.pst");
  DispatchDriver target = NewSession();
  DispatchDriver targetStore = Logon(target, targetPath, 2, "Target");
  DispatchDriver folders = Obj(Get(Obj(Get(targetStore, 104)), 18));
  DispatchDriver folder = Obj(Call(folders, 4, {S("Copies"), S("IPF.Note")}));
  DispatchDriver item = Build(kKinds[0], QStringLiteral("Copied often"));
  const Variant destination = Variant::Dispatch(folder.object());

  Call(item, 5, {destination});
  Call(item, 6);
  Call(item, 5, {destination});
  Call(target, 18);
  EXPECT_THROW(Call(item, 5, {destination}), com::DispatchException);

  EXPECT_EQ(Get(item, 0).ToString(), QStringLiteral("Copied often"));
  DispatchDriver attachment = Obj(Call(Obj(Get(item, 73)), 0, {I(1)}));
  EXPECT_EQ(Call(attachment, 3, {I(0x37010102)}).ToBytes(), kAttachmentBytes);

  auto store = pst::messaging::Store::Open(targetPath, false);
  const auto copies = store->FindSubFolder(store->IpmSubtree(), u"Copies");
  ASSERT_TRUE(copies);
  const auto messages = store->Messages(*copies);
  ASSERT_EQ(messages.size(), 2u);
  for (const auto nid : messages) {
    const mapi::Message copy = store->ReadMessage(nid);
    EXPECT_EQ(copy.props.GetString(id::kSubject), u"Copied often");
    EXPECT_EQ(QString::fromStdU16String(copy.props.GetString(id::kBody)).trimmed(), QStringLiteral("Body of Copied often"));
    ASSERT_EQ(copy.recipients.size(), 1u);
    EXPECT_EQ(copy.recipients[0].props.GetString(id::kEmailAddress), u"ann@example.com");
    ASSERT_EQ(copy.attachments.size(), 1u);
    const mapi::PropValue* data = copy.attachments[0].props.Get(id::kAttachDataBin);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(*data == mapi::PropValue::Binary(mapi::Bytes(kAttachmentBytes.begin(), kAttachmentBytes.end())));
  }
}

TEST_F(PlacementTest, SaveAsInEachFormatAndImportBack) {
  struct Case {
    int32_t format;
    const char* file;
    const char* subjectStream;  // a stream the .msg file must hold, checked with olefile
  };
  for (const Case c : {Case{9, "item.msg", "__substg1.0_0037001F"}, Case{3, "item-ansi.msg", "__substg1.0_0037001E"},
                       Case{1024, "item.msg.eml", nullptr}}) {
    SCOPED_TRACE(c.format);
    DispatchDriver item = Build(kKinds[0], QStringLiteral("Saved as %1").arg(c.format));
    Put(item, member::item::kHtmlBody, {S("<p>Hello <b>there</b></p>")});
    const QString path = File(c.file);
    Call(item, member::item::kSaveAs, {S(path), I(c.format)});
    if (c.subjectStream) {
      const std::string check = "/usr/bin/python3 -c \"import olefile,sys; sys.exit(0 if olefile.OleFileIO(sys.argv[1]).exists(sys.argv[2]) else 1)\" '" +
                                path.toStdString() + "' '" + c.subjectStream + "'";
      EXPECT_EQ(RunQuietly(check), 0) << c.subjectStream;
    } else {
      QFile eml(path);
      ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
      EXPECT_TRUE(eml.readAll().contains("Subject: Saved as 1024"));
    }

    DispatchDriver imported = NewItem(scratchInbox_, "");
    Call(imported, member::item::kImport, {S(path), I(c.format)});
    EXPECT_EQ(Get(imported, member::item::kSubject).ToString(), QStringLiteral("Saved as %1").arg(c.format));
    EXPECT_EQ(Get(imported, member::item::kBody).ToString().trimmed(), QStringLiteral("Body of Saved as %1").arg(c.format));
    EXPECT_TRUE(Get(imported, member::item::kHtmlBody).ToString().contains("<b>there</b>"));
    EXPECT_EQ(Get(Obj(Get(imported, member::item::kAttachments)), member::attachments::kCount).ToI4(), 1);

    DispatchDriver opened = Obj(Call(scratch_, member::session::kOpenMessageFile, {S(path), Variant::Bool(false)}));
    EXPECT_EQ(Get(opened, member::item::kSubject).ToString(), QStringLiteral("Saved as %1").arg(c.format));
  }
  DispatchDriver item = Build(kKinds[0], "x");
  EXPECT_THROW(Call(item, member::item::kSaveAs, {S(File("x.txt")), I(5)}), com::DispatchException);
  EXPECT_THROW(Call(item, member::item::kImport, {S(File("missing.msg")), I(9)}), com::DispatchException);
  EXPECT_THROW(Call(scratch_, member::session::kOpenMessageFile, {S(File("missing.msg")), Variant::Bool(false)}), com::DispatchException);
}

// An appointment and a task saved as RFC 822 files and imported into new items come back as
// what they were, with their dates, place, busy state, reminder and progress.
TEST_F(PlacementTest, AppointmentsAndTasksSavedAsEmlImportWithTheirFields) {
  const Variant appointmentSet = S("{00062002-0000-0000-C000-000000000046}");
  const Variant taskSet = S("{00062003-0000-0000-C000-000000000046}");
  const Variant commonSet = S("{00062008-0000-0000-C000-000000000046}");
  struct Field {
    const Variant* set;
    int32_t lid;
    int32_t type;
    Variant value;
  };
  struct Case {
    const char* messageClass;
    std::vector<Field> fields;
  };
  const Case cases[] = {
      {"IPM.Appointment",
       {{&appointmentSet, 0x820D, 0x0040, Variant::Date(45740.375)},  // 2025-03-24 09:00 UTC
        {&appointmentSet, 0x820E, 0x0040, Variant::Date(45740.4375)},
        {&appointmentSet, 0x8208, 0x001F, S("Room 4.12")},
        {&appointmentSet, 0x8205, 0x0003, I(2)},
        {&commonSet, 0x8503, 0x000B, Variant::Bool(true)},
        {&commonSet, 0x8501, 0x0003, I(15)}}},
      {"IPM.Task",
       {{&taskSet, 0x8104, 0x0040, Variant::Date(45733.0)},
        {&taskSet, 0x8105, 0x0040, Variant::Date(45747.0)},
        {&taskSet, 0x810F, 0x0040, Variant::Date(45745.5)},
        {&taskSet, 0x8102, 0x0005, Variant::R8(1.0)},
        {&taskSet, 0x8101, 0x0003, I(2)},
        {&taskSet, 0x811C, 0x000B, Variant::Bool(true)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messageClass);
    DispatchDriver item = Build({"IPM.Note", c.messageClass}, QStringLiteral("Saved %1").arg(c.messageClass));
    auto tagOf = [](DispatchDriver& on, const Field& f) {
      return Call(on, member::item::kNamedPropertyTag, {*f.set, I(f.lid)}).ToI4() | f.type;
    };
    for (const Field& f : c.fields) Put(item, member::item::kProperty, {I(tagOf(item, f)), f.value});
    const QString path = File("saved.eml");
    Call(item, member::item::kSaveAs, {S(path), I(1024)});

    DispatchDriver imported = NewItem(scratchInbox_, "");
    Call(imported, member::item::kImport, {S(path), I(1024)});
    EXPECT_EQ(Get(imported, member::item::kProperty, {I(PropertyTag(id::kMessageClass, mapi::PropType::Unicode))}).ToString(),
              QString::fromUtf8(c.messageClass));
    EXPECT_EQ(Get(imported, member::item::kSubject).ToString(), QStringLiteral("Saved %1").arg(c.messageClass));
    for (const Field& f : c.fields) {
      EXPECT_TRUE(Get(imported, member::item::kProperty, {I(tagOf(imported, f))}) == f.value) << std::hex << f.lid;
    }
  }
}

TEST_F(PlacementTest, CopiesInARunShareACommitAndLogOffCommitsTheRest) {
  const std::string targetPath = dir_.File("run.pst");
  DispatchDriver target = NewSession();
  DispatchDriver store = Logon(target, targetPath, 2, "Target");
  DispatchDriver folder = Inbox(store);
  std::vector<DispatchDriver> items;
  for (const char* subject : {"first", "second", "third", "fourth", "fifth"}) items.push_back(Build(kKinds[0], subject));
  auto committed = [&] {
    auto store = pst::messaging::Store::Open(targetPath, false);
    return store->Messages(*store->FindSubFolder(store->IpmSubtree(), u"Inbox")).size();
  };
  // The first copy of a run is committed at once, the ones right after it with a later one
  // (a stalled machine may let a second commit in between).
  for (DispatchDriver& item : items) Call(item, member::item::kCopyTo, {Variant::Dispatch(folder.object())});
  const size_t committedInTheRun = committed();
  EXPECT_GE(committedInTheRun, 1u);
  EXPECT_LT(committedInTheRun, items.size());
  Call(target, member::session::kLogoff);
  EXPECT_EQ(committed(), items.size());
}

// The subjects of the items in the Inbox of a PST file, as its table lists them.
std::vector<std::u16string> InboxSubjects(const std::string& path) {
  auto store = pst::messaging::Store::Open(path, false);
  std::vector<std::u16string> found;
  for (pst::ndb::Nid id : store->Messages(*store->FindSubFolder(store->IpmSubtree(), u"Inbox")))
    found.push_back(store->ReadMessage(id).props.GetString(id::kSubject));
  return found;
}

class FullDiskPlacementTest : public PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    target_ = NewSession();
    DispatchDriver store = Logon(target_, targetPath_, 2, "Target");
    inbox_ = Inbox(store);
    items_ = Obj(Get(inbox_, member::folder::kItems));
  }
  int Count() { return Get(items_, member::items::kCount).ToI4(); }

  const std::string targetPath_ = dir_.File("full.pst");
  DispatchDriver target_, inbox_, items_;
};

// The body of the first copy: a small one, or one past a megabyte, after which the session's
// writes go out on a thread of their own.
class FolderSaveOnAFullDiskTest : public FullDiskPlacementTest, public ::testing::WithParamInterface<qsizetype> {};

// A full disk under the target: the folder's save raises the failure of the commit that held a
// copy, and takes that copy back (an earlier commit already wrote the first), so that the
// folder's count says what the file will hold. The file stays as last committed, and once there
// is room a save does not write the copy taken back, while a later copy goes in.
TEST_P(FolderSaveOnAFullDiskTest, TakesBackTheCopiesItsCommitHeld) {
  auto copy = [&](const char* subject, qsizetype bodySize = 0) {
    DispatchDriver item = Build(kKinds[0], subject);
    if (bodySize > 0) Put(item, member::item::kBody, {S(QString(bodySize, u'b'))});
    Call(item, member::item::kCopyTo, {Variant::Dispatch(inbox_.object())});
  };
  // The first copy of a run is committed at once.
  copy("committed", GetParam());
  const std::string atFailure = dir_.File("at-failure.pst");
  {
    const pst::testing::FileSizeLimit full(pst::testing::UsedEnd(targetPath_));
    EXPECT_NO_THROW(copy("taken back"));
    EXPECT_EQ(Count(), 2);
    EXPECT_THROW(Call(inbox_, member::folder::kSave), com::DispatchException);
    EXPECT_EQ(Count(), 1);
  }
  // The file as a crash right then would leave it.
  fs::copy_file(targetPath_, atFailure);
  EXPECT_EQ(InboxSubjects(atFailure), std::vector<std::u16string>{u"committed"});
  EXPECT_EQ(pst::messaging::Store::Open(atFailure, false)->Check(), std::vector<std::string>{});
  Call(inbox_, member::folder::kSave);
  EXPECT_EQ(InboxSubjects(targetPath_), std::vector<std::u16string>{u"committed"});
  copy("later");
  Call(inbox_, member::folder::kSave);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(InboxSubjects(targetPath_), (std::vector<std::u16string>{u"committed", u"later"}));
  Call(target_, member::session::kLogoff);
  EXPECT_EQ(pst::messaging::Store::Open(targetPath_, false)->Check(), std::vector<std::string>{});
  const fs::path readpst = dir_.File("readpst");
  fs::create_directories(readpst);
  EXPECT_EQ(RunQuietly("readpst -j 0 -S -D -b -o '" + readpst.string() + "' '" + targetPath_ + "'"), 0);
  const std::string text = AllText(readpst);
  EXPECT_NE(text.find("Subject: committed"), std::string::npos);
  EXPECT_NE(text.find("Subject: later"), std::string::npos);
  EXPECT_EQ(text.find("Subject: taken back"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(FirstCopies, FolderSaveOnAFullDiskTest, ::testing::Values(0, 700 * 1024),
                         [](const auto& info) { return info.param == 0 ? "Small" : "PastAMegabyte"; });

// A new item whose save fails on a full disk is taken out of its folder again and stays unsaved:
// no later commit writes it, and its next save adds it once.
TEST_F(FullDiskPlacementTest, ANewItemWhoseSaveFailsStaysOutOfTheFolderUntilItIsSavedAgain) {
  DispatchDriver post = Obj(Call(items_, member::items::kAdd, {S("IPM.Post")}));
  Put(post, member::item::kSubject, {S("posted")});
  {
    const pst::testing::FileSizeLimit full(pst::testing::UsedEnd(targetPath_));
    EXPECT_THROW(Call(post, member::item::kSave), com::DispatchException);
    EXPECT_EQ(Count(), 0);
  }
  Call(inbox_, member::folder::kSave);
  EXPECT_EQ(Count(), 0);
  Call(post, member::item::kSave);
  Call(target_, member::session::kLogoff);
  EXPECT_EQ(InboxSubjects(targetPath_), std::vector<std::u16string>{u"posted"});
}

TEST_F(PlacementTest, CopyRefusesWhatIsNeitherFolderNorItem) {
  DispatchDriver item = Build(kKinds[0], "nowhere");
  EXPECT_THROW(Call(item, member::item::kCopyTo, {Variant()}), com::DispatchException);
  EXPECT_THROW(Call(item, member::item::kCopyTo, {Variant::Dispatch(scratch_.object())}), com::DispatchException);
}

}  // namespace
}  // namespace outlook::testing
