// The members of each object kind on a scratch file, read back through our PST reader.
#include <QDir>
#include <QFile>
#include <sys/stat.h>

#include "common/testing/file_size_limit.h"
#include "common/testing/python_script.h"
#include "common/testing/scoped_time_zone.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/time.h"
#include "formats/pst/messaging/store.h"
#include "platform/com/exceptions.h"
#include "platform/outlook/tests/outlook_test_support.h"

namespace outlook::testing {
namespace {

namespace id = mapi::id;
using T = mapi::PropType;

// Packs a property id and a type into a raw tag, with the id in the high 16 bits and the type in
// the low 16; this is why the stored-value check shifts a tag right by 16 to get the id back.
uint32_t Tag(uint16_t propertyId, mapi::PropType type) { return mapi::PropTag{propertyId, type}.Raw(); }

// Each test starts with its own session logged on to scratch.pst in the test directory, with that
// store's Inbox opened for new items.
class ObjectsTest : public OutlookTest {
 protected:
  void SetUp() override {
    session_ = NewSession();
    store_ = Logon(session_, path_, 2);
    inbox_ = Inbox(store_);
  }

  // The messages of the Inbox as the file holds them, after the session committed.
  std::vector<mapi::Message> SavedInbox() {
    // Logoff must come before the reader opens the file, so a test calls this only after its last
    // call on the session.
    Call(session_, member::session::kLogoff);
    auto store = pst::messaging::Store::Open(path_, false);
    std::vector<mapi::Message> messages;
    // FindSubFolder's result is dereferenced without a check; the Inbox call in SetUp is what
    // makes the folder exist.
    for (const auto nid : store->Messages(*store->FindSubFolder(store->IpmSubtree(), u"Inbox"))) {
      messages.push_back(store->ReadMessage(nid));
    }
    return messages;
  }

  // Writes bytes to a file in the test directory and returns its path; a failed open is reported
  // through EXPECT_TRUE, and the path is returned anyway.
  QString WriteFile(const char* name, const QByteArray& bytes) {
    const QString path = File(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  std::string path_ = dir_.File("scratch.pst");
  DispatchDriver session_, store_, inbox_;
};

TEST_F(ObjectsTest, StoreMembers) {
  // A scratch file's store has the display name "Temp PST" and kind 1, the same kind the live
  // tests get for added personal folders files.
  EXPECT_EQ(Get(store_, member::store::kDisplayName).ToString(), "Temp PST");
  EXPECT_EQ(Get(store_, member::store::kKind).ToI4(), 1);
  DispatchDriver root = Obj(Get(store_, member::store::kRootFolder));
  DispatchDriver ipm = Obj(Get(store_, member::store::kIpmRootFolder));
  EXPECT_EQ(Get(ipm, member::folder::kName).ToString(), "Top of Personal Folders");
  DispatchDriver ipmFolders = Obj(Get(ipm, member::folder::kFolders));
  // The root folder must hold at least one subfolder.
  EXPECT_EQ(Get(Obj(Get(root, member::folder::kFolders)), member::folders::kCount).ToI4() > 0, true);

  // The Inbox is made once and found after that.
  EXPECT_EQ(Get(inbox_, member::folder::kName).ToString(), "Inbox");
  // A second Inbox call, and a note saved in the folder it returns; the count below shows no
  // second Inbox was created.
  DispatchDriver again = Inbox(store_);
  Call(NewItem(again, "IPM.Note"), member::item::kSave);
  EXPECT_EQ(Get(ipmFolders, member::folders::kCount).ToI4(), 2);  // Deleted Items and the Inbox
  // Default folder 3 is not served on this store and raises a dispatch exception.
  EXPECT_THROW(Call(store_, member::store::kDefaultFolder, {I(3)}), com::DispatchException);
  // Only the note saved above reaches the file.
  EXPECT_EQ(SavedInbox().size(), 1u);
}

TEST_F(ObjectsTest, StoresCollectionCountsAndAddsPersonalFolders) {
  // A session logged on to one file lists exactly that store, so index 2 is beyond the count of 1.
  DispatchDriver stores = Obj(Get(session_, member::session::kStores));
  EXPECT_EQ(Get(Obj(Get(stores, member::stores::kDefaultStore)), member::store::kDisplayName).ToString(), "Temp PST");
  EXPECT_EQ(Get(stores, member::stores::kCount).ToI4(), 1);
  EXPECT_EQ(Get(Obj(Call(stores, member::stores::kItem, {I(1), I(272)})), member::store::kDisplayName).ToString(), "Temp PST");
  EXPECT_THROW(Call(stores, member::stores::kItem, {I(2), I(272)}), com::DispatchException);

  const QString second = File("second.pst");
  // Adding a new path makes a store with the given display name.
  DispatchDriver added = Obj(Call(stores, member::stores::kAddPstStore, {S(second), I(1), S("Archive")}));
  EXPECT_EQ(Get(added, member::store::kDisplayName).ToString(), "Archive");
  // Adding the same path again through the password variant, with an empty password, adds no
  // second entry: the count is 2, not 3.
  Call(stores, member::stores::kAddPasswordPstStore, {S(second), I(1), S("Archive"), S(""), I(1), I(2)});
  EXPECT_EQ(Get(stores, member::stores::kCount).ToI4(), 2);
  const QString locked = File("locked.pst");
  // locked.pst is made with the password "pw"; after logoff our reader refuses it with another
  // password and opens it with "pw".
  Call(stores, member::stores::kAddPasswordPstStore, {S(locked), I(1), S("Locked"), S("pw"), I(1), I(2)});
  Call(session_, member::session::kLogoff);
  EXPECT_THROW(pst::messaging::Store::Open(locked.toStdString(), false, u"other"), std::exception);
  EXPECT_NO_THROW(pst::messaging::Store::Open(locked.toStdString(), false, u"pw"));
}

TEST_F(ObjectsTest, SubFoldersAddCountWalkAndIndex) {
  DispatchDriver folders = Obj(Get(inbox_, member::folder::kFolders));
  EXPECT_EQ(Get(folders, member::folders::kCount).ToI4(), 0);
  // On an empty collection, First returns no object rather than raising.
  EXPECT_TRUE(Call(folders, member::folders::kFirst).IsNoObject());
  for (const char* name : {"Alpha", "Beta", "Gamma"}) {
    DispatchDriver added = Obj(Call(folders, member::folders::kAdd, {S(name), S("IPF.Contact")}));
    EXPECT_EQ(Get(added, member::folder::kName).ToString(), name);
  }
  Call(inbox_, member::folder::kSave);
  // A second "Beta" is refused even though its class differs, and the count stays at 3.
  EXPECT_THROW(Call(folders, member::folders::kAdd, {S("Beta"), S("IPF.Note")}), com::DispatchException);
  EXPECT_EQ(Get(folders, member::folders::kCount).ToI4(), 3);

  QStringList walked;
  // The First/Next walk stops at the first result that is no object, and must yield three folders.
  for (Variant f = Call(folders, member::folders::kFirst); !f.IsNoObject(); f = Call(folders, member::folders::kNext)) walked << Get(Obj(f), member::folder::kName).ToString();
  EXPECT_EQ(walked.size(), 3);
  // kItem counts from 1: item 2 is the second folder of the walk, and 0 and 4 are out of range for
  // three folders.
  EXPECT_EQ(Get(Obj(Call(folders, member::folders::kItem, {I(2)})), member::folder::kName).ToString(), walked[1]);
  EXPECT_THROW(Call(folders, member::folders::kItem, {I(0)}), com::DispatchException);
  EXPECT_THROW(Call(folders, member::folders::kItem, {I(4)}), com::DispatchException);
  EXPECT_TRUE(Get(Obj(Get(inbox_, member::folder::kSession)), member::session::kLoggedOn).ToBool());

  // After logoff, the file holds Beta under the Inbox with the container class that was given to
  // kAdd.
  Call(session_, member::session::kLogoff);
  auto store = pst::messaging::Store::Open(path_, false);
  const auto inbox = *store->FindSubFolder(store->IpmSubtree(), u"Inbox");
  const auto beta = store->FindSubFolder(inbox, u"Beta");
  ASSERT_TRUE(beta);
  EXPECT_EQ(store->Folder(*beta).containerClass, u"IPF.Contact");
}

TEST_F(ObjectsTest, PropertiesOfEveryTypeArePutAndStored) {
  // Made with an empty class; the message class is set below through its property tag.
  DispatchDriver item = NewItem(inbox_, "");
  const double date = 45000.5;  // 2023-03-15 12:00
  const QByteArray blob("\x01\x02\x00\x03", 4);
  struct Case {
    uint32_t tag;
    Variant value;
    mapi::PropValue expected;
  };
  // Each case gives the tag, the Variant put and the value the file must hold. The integer 3 put
  // as a Float is stored as 3.0f; the Date 1.5 put as a Currency is stored as 15000, the value
  // times 10,000; the integer 1 put as a Boolean is stored as true; a String8 tag's text is stored
  // as Unicode, so "Topic ü" keeps its ü.
  const std::vector<Case> cases{
      {Tag(id::kMessageClass, T::Unicode), S("IPM.Appointment"), mapi::PropValue::Unicode(u"IPM.Appointment")},
      {Tag(id::kImportance, T::Int32), I(2), mapi::PropValue::Int32(2)},
      {Tag(0x6600, T::Int16), Variant::I2(7), mapi::PropValue::Int16(7)},
      {Tag(0x6601, T::Float), I(3), mapi::PropValue::Float(3.0f)},
      {Tag(0x6602, T::Double), Variant::R8(2.5), mapi::PropValue::Double(2.5)},
      {Tag(0x6603, T::Currency), Variant::Date(1.5), mapi::PropValue::Currency(15000)},
      {Tag(id::kMessageDeliveryTime, T::SysTime), Variant::Date(date), mapi::PropValue::SysTime(*mapi::OleDateToFiletime(date))},
      {Tag(0x6609, T::Boolean), I(1), mapi::PropValue::Boolean(true)},
      {Tag(0x6604, T::Int64), Variant::I8(1LL << 40), mapi::PropValue::Int64(1LL << 40)},
      {Tag(id::kConversationTopic, T::String8), S("Topic ü"), mapi::PropValue::Unicode(u"Topic ü")},
      {Tag(0x6605, T::Binary), Variant::Bytes(blob), mapi::PropValue::Binary({1, 2, 0, 3})},
      {Tag(0x6606, T::MultiUnicode), Variant::Array({S("a"), S("b")}), mapi::PropValue::MultiUnicode({u"a", u"b"})},
  };
  for (const Case& c : cases) Put(item, member::item::kProperty, {I(static_cast<int32_t>(c.tag)), c.value});
  // Three puts are refused: an Object-typed tag; id 0x9FFF, which is in the named range (0x8000
  // and up) but was not returned by kNamedPropertyTag; and -1e7 days, some 27,000 years before the
  // OLE epoch, a date no SysTime value can hold.
  EXPECT_THROW(Put(item, member::item::kProperty, {I(Tag(0x6607, T::Object)), I(1)}), com::DispatchException);
  EXPECT_THROW(Put(item, member::item::kProperty, {I(static_cast<int32_t>(Tag(0x9FFF, T::Unicode))), S("x")}), com::DispatchException);
  EXPECT_THROW(Put(item, member::item::kProperty, {I(Tag(0x6608, T::SysTime)), Variant::Date(-1e7)}), com::DispatchException);
  Put(item, member::item::kSubject, {S("Subject line")});
  // Values read back through the same member in the type the tag names; others read as empty.
  const std::pair<uint32_t, Variant> reads[] = {
      {Tag(id::kImportance, T::Int32), I(2)},          {Tag(id::kMessageDeliveryTime, T::SysTime), Variant::Date(date)},
      {Tag(0x6609, T::Boolean), Variant::Bool(true)}, {Tag(0x6605, T::Binary), Variant::Bytes(blob)},
      {Tag(id::kMessageClass, T::Unicode), S("IPM.Appointment")}, {Tag(id::kImportance, T::Binary), Variant()},
      {Tag(id::kClientSubmitTime, T::SysTime), Variant()},
  };
  // Importance read through a Binary tag is empty although it was put as Int32; ClientSubmitTime
  // was never put.
  for (const auto& [tag, expected] : reads) EXPECT_TRUE(Get(item, member::item::kProperty, {I(static_cast<int32_t>(tag))}) == expected) << tag;
  Call(item, member::item::kSave);

  const auto saved = SavedInbox();
  ASSERT_EQ(saved.size(), 1u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // The stored value is looked up by id alone, so it can carry a type other than the one put;
    // the String8 case, for one, comes back as Unicode.
    const mapi::PropValue* value = saved[0].props.Get(static_cast<uint16_t>(c.tag >> 16));
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(*value == c.expected);
  }
  EXPECT_EQ(saved[0].props.GetString(id::kSubject), u"Subject line");
}

TEST_F(ObjectsTest, NamedPropertiesGetTheStoresIdsAndKeepTheirNames) {
  DispatchDriver item = NewItem(inbox_, "IPM.Note");
  const Variant publicStrings = S("{00020329-0000-0000-C000-000000000046}");
  // The same GUID and name must give the same tag on a second call.
  const int32_t keywords = Call(item, member::item::kNamedPropertyTag, {publicStrings, S("Keywords")}).ToI4();
  EXPECT_EQ(Call(item, member::item::kNamedPropertyTag, {publicStrings, S("Keywords")}).ToI4(), keywords);
  // Named properties get ids from 0x8000 up, and the tag's low 16 bits are zero, so callers OR a
  // type in, as below.
  EXPECT_GE(static_cast<uint32_t>(keywords) >> 16, 0x8000u);
  EXPECT_EQ(keywords & 0xFFFF, 0);
  // A numeric name under another property set must get an id different from that of "Keywords".
  const int32_t start = Call(item, member::item::kNamedPropertyTag, {S("{00062002-0000-0000-C000-000000000046}"), I(0x820D)}).ToI4();
  EXPECT_NE(start, keywords);
  EXPECT_THROW(Call(item, member::item::kNamedPropertyTag, {S("not a guid"), S("x")}), com::DispatchException);

  // 0x101E is the multi-valued 8-bit string type, and the values come back as MultiUnicode; 0x0040
  // below is SysTime.
  Put(item, member::item::kProperty, {I(keywords | 0x101E), Variant::Array({S("Red"), S("Blue")})});
  Put(item, member::item::kProperty, {I(start | 0x0040), Variant::Date(45000.25)});
  Call(item, member::item::kSave);
  const auto saved = SavedInbox();
  ASSERT_EQ(saved.size(), 1u);
  // The lookup is by property set and name, not by id, so it holds whatever id the store assigned;
  // it also checks that the GUID text put above is the one read back as kPsPublicStrings.
  const mapi::PropValue* categories =
      saved[0].props.Get(mapi::PropName{mapi::guids::kPsPublicStrings, std::u16string(u"Keywords")});
  ASSERT_NE(categories, nullptr);
  EXPECT_TRUE(*categories == mapi::PropValue::MultiUnicode({u"Red", u"Blue"}));
  // The numeric name 0x820D under kPsetidAppointment is kept too.
  EXPECT_NE(saved[0].props.Get(mapi::PropName{mapi::guids::kPsetidAppointment, 0x820Du}), nullptr);
}

TEST_F(ObjectsTest, BodiesGoInAndComeOutAsText) {
  DispatchDriver item = NewItem(inbox_, "IPM.Note");
  // The RTF's \'e9 escapes are the é letters of the derived text.
  const QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}} Hello \\'e9t\\'e9\\par}");
  const QString html = QStringLiteral("<html><body><p>Grüße</p></body></html>");
  // An RTF body brings the plain body into step with it; a plain body put later stands.
  Put(item, member::item::kRtfBody, {S(rtf)});
  // The derived plain text: the space after the font table, "Hello été", and \par turned into CR
  // LF.
  EXPECT_EQ(Get(item, member::item::kBody).ToString(), " Hello \u00e9t\u00e9\r\n");
  Put(item, member::item::kBody, {S("plain ü")});
  Put(item, member::item::kHtmlBody, {S(html)});
  // The HTML body put after the plain body does not replace it.
  EXPECT_EQ(Get(item, member::item::kBody).ToString(), "plain ü");
  EXPECT_EQ(Get(item, member::item::kHtmlBody).ToString(), html);
  EXPECT_EQ(Get(item, member::item::kRtfBody).ToString(), rtf);
  Call(item, member::item::kSave);
  const auto saved = SavedInbox();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].props.GetString(id::kBody), u"plain ü");
  // The RTF is kept in the compressed RTF property, and the message records code page 65001, which
  // is UTF-8.
  EXPECT_NE(saved[0].props.Get(id::kRtfCompressed), nullptr);
  EXPECT_EQ(saved[0].props.GetInt32(id::kInternetCodepage), 65001);
}

TEST_F(ObjectsTest, SavingTwiceUpdatesTheSameItem) {
  DispatchDriver item = NewItem(inbox_, "IPM.Note");
  Put(item, member::item::kSubject, {S("first")});
  Call(item, member::item::kSave);
  Put(item, member::item::kSubject, {S("second")});
  // The second Save writes over the first instead of adding a message, so the file holds one item
  // with the later subject.
  Call(item, member::item::kSave);
  const auto saved = SavedInbox();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].props.GetString(id::kSubject), u"second");
}

TEST_F(ObjectsTest, AttachmentsAddCountRemoveAndSaveToFile) {
  DispatchDriver item = NewItem(inbox_, "IPM.Note");
  DispatchDriver attachments = Obj(Get(item, member::item::kAttachments));
  // The length 18 is given so the bytes after the NUL are kept: 11 bytes of "attachment ", 1 NUL
  // and 6 of " bytes".
  const QByteArray bytes("attachment \x00 bytes", 18);
  const QString source = WriteFile("source.bin", bytes);
  for (const char* name : {"ATT00001.htm", "report.pdf", "notes.txt"}) {
    DispatchDriver attachment = Obj(Call(attachments, member::attachments::kAdd, {S(source), I(1), I(0), S(name)}));
    // Until it is saved, the attachment just added is not counted, so even on the third pass the
    // count is at most 2.
    EXPECT_EQ(Get(attachments, member::attachments::kCount).ToI4() < 3, true);
    Put(attachment, member::attachment::kProperty, {I(Tag(id::kAttachContentId, T::Unicode)), S(QStringLiteral("cid-%1").arg(QString::fromUtf8(name)))});
    Call(attachment, member::attachment::kSave);
  }
  EXPECT_EQ(Get(attachments, member::attachments::kCount).ToI4(), 3);
  // A new attachment joins the item only when saved.
  DispatchDriver pending = Obj(Call(attachments, member::attachments::kAdd, {S(source), I(1), I(-1), S("pending.bin")}));
  EXPECT_EQ(Get(attachments, member::attachments::kCount).ToI4(), 3);
  // A missing source file raises at kAdd.
  EXPECT_THROW(Call(attachments, member::attachments::kAdd, {S(File("missing.bin")), I(1), I(0), S("x")}), com::DispatchException);

  DispatchDriver first = Obj(Get(attachments, member::attachments::kItem, {I(1)}));
  EXPECT_EQ(Get(first, member::attachment::kFileName).ToString(), "ATT00001.htm");
  // Removing index 1 shifts the rest down, so report.pdf becomes item 1 and only indexes 1 and 2
  // remain.
  Call(attachments, member::attachments::kRemove, {I(1)});
  EXPECT_EQ(Get(Obj(Get(attachments, member::attachments::kItem, {I(1)})), member::attachment::kFileName).ToString(), "report.pdf");
  EXPECT_THROW(Call(attachments, member::attachments::kRemove, {I(3)}), com::DispatchException);
  EXPECT_THROW(Get(attachments, member::attachments::kItem, {I(0)}), com::DispatchException);

  const QString copy = File("copy.bin");
  // Item 2 is now notes.txt; its saved copy must equal the source file, NUL byte included.
  Call(Obj(Get(attachments, member::attachments::kItem, {I(2)})), member::attachment::kSaveToFile, {S(copy)});
  QFile written(copy);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), bytes);
  Call(item, member::item::kSave);

  const auto saved = SavedInbox();
  ASSERT_EQ(saved.size(), 1u);
  // Two attachments: neither the removed one nor the unsaved pending.bin is in the file.
  ASSERT_EQ(saved[0].attachments.size(), 2u);
  const mapi::PropertyBag& props = saved[0].attachments[1].props;
  EXPECT_EQ(props.GetString(id::kAttachLongFilename), u"notes.txt");
  EXPECT_EQ(props.GetString(id::kAttachContentId), u"cid-notes.txt");
  EXPECT_TRUE(*props.Get(id::kAttachDataBin) == mapi::PropValue::Binary(mapi::Bytes(bytes.begin(), bytes.end())));
}

// A save onto a full disk raises and leaves no file, nor anything beside it; a file that was at
// the path stays whole. With room, every file is whole to independent readers.
TEST_F(ObjectsTest, SavesOnAFullDiskLeaveNoFileAndFilesThatAreThereAreWhole) {
  // Fills 200000 bytes from a pattern of the index, so the content is not a run of one byte; for
  // example, byte 1 is 131 and byte 2 is 262 cut to a char, which is 6.
  QByteArray bytes(200000, Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 7));
  const QString source = WriteFile("source.bin", bytes);
  DispatchDriver item = NewItem(inbox_, "IPM.Note");
  Put(item, member::item::kSubject, {S("Quarterly figures")});
  DispatchDriver attachments = Obj(Get(item, member::item::kAttachments));
  DispatchDriver attachment = Obj(Call(attachments, member::attachments::kAdd, {S(source), I(1), I(0), S("figures.bin")}));
  Call(attachment, member::attachment::kSave);

  const QString target = File("target");
  ASSERT_TRUE(QDir().mkpath(target));
  // Formats 9, 3 and 1024 are the item's save formats for the files named; -1 selects the
  // attachment's own save.
  const struct {
    const char* name;
    int32_t format;  // -1: the attachment's save to file
  } cases[] = {{"unicode.msg", 9}, {"ansi.msg", 3}, {"mime.eml", 1024}, {"figures.bin", -1}};
  auto save = [&](const QString& path, int32_t format) {
    if (format < 0)
      Call(attachment, member::attachment::kSaveToFile, {S(path)});
    else
      Call(item, member::item::kSaveAs, {S(path), I(format)});
  };
  // earlier.msg already exists when the saves below try to overwrite it.
  const QString earlier = target + "/earlier.msg";
  {
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a whole earlier file");
  }
  // The user's own file under the name a writer might take for its work beside a save.
  const QString usersOwn = target + "/unicode.msg.new";
  {
    QFile file(usersOwn);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's own file");
  }
  const auto usersOwnKept = [&] {
    QFile file(usersOwn);
    return file.open(QIODevice::ReadOnly) && file.readAll() == "the user's own file";
  };
  {
    // While this object lives, a file may grow to 64 * 1024 = 65536 bytes at most, less than the
    // 200000-byte attachment alone, so every save in the loop must fail.
    const common::testing::FileSizeLimit full(64 * 1024);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // Each format must fail both for a new name and over earlier.msg.
      EXPECT_THROW(save(target + '/' + c.name, c.format), com::DispatchException);
      EXPECT_THROW(save(earlier, c.format), com::DispatchException);
    }
  }
  // Hidden and system entries are listed too, so a leftover work file of any kind would show; only
  // the two files that were there before may remain.
  EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList({"earlier.msg", "unicode.msg.new"}));
  EXPECT_TRUE(usersOwnKept());
  QFile kept(earlier);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "a whole earlier file");

  // earlier.msg is removed because the reader script opens every .msg file as an OLE file; only
  // the four saves should remain.
  QDir(target).remove("earlier.msg");
  // The umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  for (const auto& c : cases) {
    save(target + '/' + c.name, c.format);
    // As any file the user saves: what the umask lets others read.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target + '/' + c.name).constData(), &st), 0);
    // With a umask of 022, for example, each file must have mode 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << c.name;
  }
  EXPECT_TRUE(usersOwnKept());
  // unicode.msg.new is removed too, so the script lists only the four saved files.
  QDir(target).remove("unicode.msg.new");
  // For each file the script prints the length of a .msg file's first attachment data stream, the
  // summed attachment content of a .eml file, or the file size for anything else.
  const char kReaders[] = R"(import email, email.policy, olefile, os, sys
for name in sorted(os.listdir(sys.argv[1])):
  path = os.path.join(sys.argv[1], name)
  if name.endswith('.msg'):
    size = len(olefile.OleFileIO(path).openstream('__attach_version1.0_#00000000/__substg1.0_37010102').read())
  elif name.endswith('.eml'):
    m = email.message_from_binary_file(open(path, 'rb'), policy=email.policy.default)
    size = sum(len(a.get_content()) for a in m.iter_attachments())
  else:
    size = os.path.getsize(path)
  print(name, size)
)";
  int status = -1;
  const std::string read = common::testing::RunPythonScript(kReaders, target.toStdString(), status);
  EXPECT_EQ(status, 0) << read;
  // The names come sorted, and each form must hold all 200000 bytes.
  EXPECT_EQ(read, "ansi.msg 200000\nfigures.bin 200000\nmime.eml 200000\nunicode.msg 200000\n");
}

TEST_F(ObjectsTest, RecipientsAndSenderEntryIds) {
  DispatchDriver item = NewItem(inbox_, "IPM.Note");
  DispatchDriver recipients = Obj(Get(item, member::item::kRecipients));
  // The first recipient keeps the default type, 1, as checked below.
  DispatchDriver to = Obj(Call(recipients, member::recipients::kAdd, {S("Ann"), S("SMTP"), S("ann@example.com"), I(0)}));
  DispatchDriver cc = Obj(Call(recipients, member::recipients::kAdd, {S("Bob"), S("SMTP"), S("bob@example.com"), I(0)}));
  Put(cc, member::recipient::kType, {I(2)});
  // Type 9 is refused, while type 2 was accepted above.
  EXPECT_THROW(Put(cc, member::recipient::kType, {I(9)}), com::DispatchException);
  EXPECT_EQ(Get(to, member::recipient::kType).ToI4(), 1);

  DispatchDriver book = Obj(Get(Obj(Get(item, member::item::kSession)), member::session::kAddressBook));
  // An entry ID as hex text, the form kSenderEntryId takes.
  const QString entryId = Call(book, member::address_book::kEntryIdForAddress, {S("carol@example.com"), S("SMTP")}).ToString();
  Put(item, member::item::kSenderEntryId, {S(entryId)});
  // The lower-cased hex is accepted the same way; "xyz", which is not hex, raises.
  Put(item, member::item::kSentRepresentingEntryId, {S(entryId.toLower())});
  EXPECT_THROW(Put(item, member::item::kSenderEntryId, {S("xyz")}), com::DispatchException);
  Call(item, member::item::kSave);

  const auto saved = SavedInbox();
  ASSERT_EQ(saved.size(), 1u);
  ASSERT_EQ(saved[0].recipients.size(), 2u);
  EXPECT_EQ(saved[0].recipients[0].props.GetString(id::kEmailAddress), u"ann@example.com");
  EXPECT_EQ(saved[0].recipients[1].props.GetInt32(id::kRecipientType), 2);
  // Both properties must hold the bytes the hex text spells, whichever letter case was put.
  const QByteArray expected = QByteArray::fromHex(entryId.toLatin1());
  for (const uint16_t tag : {id::kSenderEntryId, id::kSentRepresentingEntryId}) {
    const mapi::PropValue* value = saved[0].props.Get(tag);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(*value == mapi::PropValue::Binary(mapi::Bytes(expected.begin(), expected.end())));
  }
}

TEST_F(ObjectsTest, DocumentItemsAndContactPictures) {
  const QString document = WriteFile("Budget 2024.xlsx", "PK spreadsheet");
  DispatchDriver doc = NewItem(inbox_, "IPM.Document");
  // A missing file raises; an existing one is imported.
  EXPECT_THROW(Call(doc, member::item::kImportDocument, {S(File("missing.doc"))}), com::DispatchException);
  Call(doc, member::item::kImportDocument, {S(document)});
  // The document text starts as the imported file's name; once changed, it becomes the stored
  // attachment's long file name.
  EXPECT_EQ(Get(doc, member::item::kDocumentText).ToString(), "Budget 2024.xlsx");
  Put(doc, member::item::kDocumentText, {S("Budget.xlsx")});
  Call(doc, member::item::kSave);

  const QString photo = WriteFile("photo.jpg", "\xFF\xD8\xFF jpeg");
  DispatchDriver contact = NewItem(inbox_, "IPM.CONTACT");
  // A second call with the same picture replaces the first: there is still one attachment.
  Call(contact, member::item::kSetContactPicture, {S(photo)});
  Call(contact, member::item::kSetContactPicture, {S(photo)});
  EXPECT_EQ(Get(Obj(Get(contact, member::item::kAttachments)), member::attachments::kCount).ToI4(), 1);
  Call(contact, member::item::kSave);

  const auto saved = SavedInbox();
  // Items come back in the order they were saved: the document, then the contact.
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].props.GetString(id::kMessageClass), u"IPM.Document");
  ASSERT_EQ(saved[0].attachments.size(), 1u);
  EXPECT_EQ(saved[0].attachments[0].props.GetString(id::kAttachLongFilename), u"Budget.xlsx");
  ASSERT_EQ(saved[1].attachments.size(), 1u);
  EXPECT_TRUE(saved[1].attachments[0].props.GetBool(id::kAttachmentContactPhoto));
  // The contact also carries named property 0x8015 in kPsetidAddress.
  EXPECT_NE(saved[1].props.Get(mapi::PropName{mapi::guids::kPsetidAddress, 0x8015u}), nullptr);
}

// A contact saved as an RFC 822 file carries its card, and the card what the file's other forms
// keep: spouse, children, wedding anniversary, photo, the birthday's time. Python's e-mail parser
// finds the card, vobject reads it.
TEST_F(ObjectsTest, ContactsSavedAsEmlCarryTheirWholeCard) {
  // Fixed zone: times stored in UTC come out of the card in local time, two hours later.
  const common::testing::ScopedTimeZone zone("XST-2");  // two hours east of UTC all year
  const QString photo = WriteFile("photo.jpg", QByteArray("\xFF\xD8\xFF\xE0 a picture, of sorts \xFF\xD9"));
  DispatchDriver contact = NewItem(inbox_, "IPM.Contact");
  const std::pair<uint32_t, Variant> fields[] = {
      {Tag(id::kDisplayName, T::Unicode), S("Zo\u00EB Doe")},
      {Tag(id::kGivenName, T::String8), S("Zo\u00EB")},
      {Tag(id::kSurname, T::String8), S("Doe")},
      {Tag(id::kSpouseName, T::String8), S("John, \"Jack\" Doe")},
      {Tag(id::kChildrensNames, T::MultiString8), Variant::Array({S("Ann"), S("Bob; Jr.")})},
      {Tag(id::kBirthday, T::SysTime), Variant::Date(31149.3125)},        // 12 April 1985, 07:30 UTC
      {Tag(id::kWeddingAnniversary, T::SysTime), Variant::Date(40341.5)},  // 12 June 2010, noon UTC
  };
  for (const auto& [tag, value] : fields) Put(contact, member::item::kProperty, {I(static_cast<int32_t>(tag)), value});
  Call(contact, member::item::kSetContactPicture, {S(photo)});
  const QString path = File("contact.eml");
  // 1024 is the format the full-disk test saves mime.eml with.
  Call(contact, member::item::kSaveAs, {S(path), I(1024)});

  // The script prints each card field on its own line, then the photo's data URI split into its
  // head and its decoded bytes.
  const char kReader[] = R"(import email, email.policy, io, sys, vobject
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
text = next(p for p in m.walk() if p.get_content_type() == 'text/vcard').get_content()
card = vobject.readOne(text)
print('fn', card.fn.value)
print('n', card.n.value.family, '|', card.n.value.given)
for key in ('bday', 'anniversary'): print(key, card.contents[key][0].value)
for line in card.contents['related']: print('related', line.params['TYPE'][0], line.value)
# A data URI, whose comma vobject (a reader of vCard 3) takes for a list's: read as it stands.
lines = [vobject.base.textLineToContentLine(l, n) for l, n in vobject.base.getLogicalLines(io.StringIO(text))]
kind, data = next(l.value for l in lines if l.name == 'PHOTO').split(',', 1)
print('photo', kind, email.base64mime.decode(data))
)";
  int status = -1;
  const std::string read = common::testing::RunPythonScript(kReader, path.toStdString(), status);
  EXPECT_EQ(status, 0) << read;
  // bday is 07:30 UTC plus two hours, so 09:30 local; anniversary is noon UTC plus two hours, so
  // 14:00.
  EXPECT_EQ(read,
            "fn Zo\u00EB Doe\n"
            "n Doe | Zo\u00EB\n"
            "bday 19850412T093000\n"
            "anniversary 20100612T140000\n"
            "related spouse John, \"Jack\" Doe\n"
            "related child Ann\n"
            "related child Bob; Jr.\n"
            "photo data:image/jpeg;base64 b'\\xff\\xd8\\xff\\xe0 a picture, of sorts \\xff\\xd9'\n");
}

TEST_F(ObjectsTest, AddressBookGivesOneOffAndX500EntryIds) {
  DispatchDriver book = Obj(Get(session_, member::session::kAddressBook));
  // The one-off entry ID for an SMTP address, turned from hex text into bytes.
  const QByteArray oneOff = QByteArray::fromHex(Call(book, member::address_book::kEntryIdForAddress, {S("a@b.c"), S("SMTP")}).ToString().toLatin1());
  const QByteArray oneOffProvider = QByteArray::fromHex("812B1FA4BEA310199D6E00DD010F5402");
  // Four zero bytes, then the 16 bytes compared against oneOffProvider.
  EXPECT_EQ(oneOff.mid(0, 4), QByteArray(4, '\0'));
  EXPECT_EQ(oneOff.mid(4, 16), oneOffProvider);
  EXPECT_EQ(oneOff.mid(22, 2), QByteArray::fromHex("0180"));
  const QByteArray utf16Address = QByteArray("a\0@\0b\0.\0c\0\0\0", 12);
  // The entry ID ends with the address type and the address, each in UTF-16LE with a two-byte
  // terminator.
  EXPECT_TRUE(oneOff.endsWith(QByteArray("S\0M\0T\0P\0\0\0", 10) + utf16Address));

  const QString dn = QStringLiteral("/o=Org/ou=Site/cn=Recipients/cn=ann");
  // An EX address gives an entry ID whose tail, from byte 28, is the DN as Latin-1 followed by one
  // zero byte.
  const QByteArray x500 = QByteArray::fromHex(Call(book, member::address_book::kEntryIdForAddress, {S(dn), S("EX")}).ToString().toLatin1());
  EXPECT_EQ(x500.mid(4, 16), QByteArray::fromHex("DCA740C8C042101AB4B908002B2FE182"));
  EXPECT_EQ(x500.mid(20, 8), QByteArray::fromHex("0100000000000000"));
  EXPECT_EQ(x500.mid(28), dn.toLatin1() + QByteArray(1, '\0'));
  // A blank address raises.
  EXPECT_THROW(Call(book, member::address_book::kEntryIdForAddress, {S("  "), S("SMTP")}), com::DispatchException);
}

TEST_F(ObjectsTest, DateConversionTurnsLocalTimeIntoUtc) {
  DispatchDriver dates = Obj(Get(session_, member::session::kDateConverter));
  constexpr char kFixed[] = "XST-2";  // two hours east of UTC all year
  constexpr char kSummer[] = "CET-1CEST,M3.5.0,M10.5.0/3";  // one hour east, two in summer
  struct Case {
    const char* zone;
    double local, utc;
  };
  // Each case gives the zone, the local OLE date and the expected UTC date. In XST-2, local
  // midnight of day 45000 is 22:00 of day 44999. For -1.25, which is 06:00 on day -1, the answer
  // is 04:00 that day, written -1 - 4/24: before day 0 the fraction counts forward from the day's
  // start, so the answer is not -1.25 - 2/24. In the summer zone, 03:30 on the day the M3.5.0 rule
  // starts summer time is 01:30 UTC. At 01:30 on the night the M10.5.0 rule ends it, summer time
  // still holds, so the result is 23:30 UTC on the day before.
  for (const Case c : {Case{kFixed, 45000.5, 45000.5 - 2.0 / 24}, Case{kFixed, 45000.0, 44999.0 + 22.0 / 24},
                       Case{kFixed, -1.25, -1.0 - 4.0 / 24},
                       Case{kSummer, 45306.5, 45306.5 - 1.0 / 24},             // 15 January 2024, noon
                       Case{kSummer, 45474.5, 45474.5 - 2.0 / 24},             // 1 July 2024, noon
                       Case{kSummer, 45382.0 + 3.5 / 24, 45382.0 + 1.5 / 24},  // half an hour into summer time
                       Case{kSummer, 45592.0 + 1.5 / 24, 45591.0 + 23.5 / 24},  // its last night
                       Case{kSummer, 45593.5, 45593.5 - 1.0 / 24}}) {          // the day after
    common::testing::ScopedTimeZone zone(c.zone);
    EXPECT_NEAR(Call(dates, member::date_converter::kConvert, {Variant::Date(c.local)}).ToDate(), c.utc, 1e-8)
        << c.zone << " " << c.local;
  }
  // The date 1e9 is out of range and raises.
  EXPECT_THROW(Call(dates, member::date_converter::kConvert, {Variant::Date(1e9)}), com::DispatchException);
}

}  // namespace
}  // namespace outlook::testing
