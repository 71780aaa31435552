/*
 * Tests CPstMailCreator::CreateMail against a fake session registered under the session ProgID, so
 * no real store is touched. SetUp registers a factory that builds a session whose store's default
 * folder holds an item collection. Each Add on that collection makes a FakeItem, copies the
 * fixture's current import settings into it and wires its members so that calls are recorded and
 * attachment names are kept. Tests set importedFiles, importedSentTime or importFailure before
 * CreateMail and then inspect items.back(). TearDown closes the creator's session before it
 * unregisters the ProgID, and a last test checks the free name predicates for placeholder and
 * MIME-body attachments.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

#include "builder/pst_mail_creator.h"
#include "builder/tests/fake_redemption.h"
#include "formats/mapi/prop_ids.h"
#include "platform/com/prog_id_registry.h"
#include "platform/members/outlook.h"

using com::Variant;

namespace {

namespace member = outlook::member;
namespace id = mapi::id;
using mapi::PropType;
using outlook::PropertyTag;

// CreateMail reaches the fake session only through this name, so it must match what the factory is
// registered under.
const QString kProgId = QStringLiteral("Redemption.RDOSession");

// An item as the fake Inbox hands it out: its class, and collections that keep what was added.
struct FakeItem {
  // Taken from the first argument of Add, so a test reads which class the creator asked for.
  QString messageClass;
  // The object handed back to the creator; attachments and recipients are returned by its member
  // getters.
  std::shared_ptr<fake::RedemptionObject> object = std::make_shared<fake::RedemptionObject>();
  std::shared_ptr<fake::RedemptionObject> attachments = std::make_shared<fake::RedemptionObject>();
  std::shared_ptr<fake::RedemptionObject> recipients = std::make_shared<fake::RedemptionObject>();
  // Objects returned by each Add, in call order, so a test can read the calls the creator made on
  // them.
  std::vector<std::shared_ptr<fake::RedemptionObject>> addedAttachments;
  std::vector<std::shared_ptr<fake::RedemptionObject>> addedRecipients;
  // Index i from the item's Item and Remove maps to entry i-1 here; a MIME import also appends the
  // imported names.
  std::vector<QString> attachmentNames;  // what the item holds, for the clean-up
  // Files a MIME import puts on the item, by name, and the submit time it gives.
  std::map<QString, QByteArray> importedFiles;
  // Returned by the item's Property only for the client submit time tag.
  Variant importedSentTime;
};

struct MailCreation : ::testing::Test {
  QTemporaryDir dir;
  // One address book shared by every session, so its answer is set once in SetUp.
  std::shared_ptr<fake::RedemptionObject> addressBook = std::make_shared<fake::RedemptionObject>();
  std::vector<std::shared_ptr<FakeItem>> items;
  // What a MIME import gives the items made from now on, or the text it fails with.
  std::map<QString, QByteArray> importedFiles;
  Variant importedSentTime;
  // Empty means the import succeeds.
  QString importFailure;
  // Declared last, so it is destroyed before the fake objects and the directory it uses.
  CPstMailCreator creator;

  void SetUp() override {
    addressBook->AnswerWith(member::address_book::kEntryIdForAddress, [](const std::vector<Variant>& args) {
      return Variant::BStr(QStringLiteral("EID:") + args.at(0).ToString());
    });
    // Called each time the creator creates the session object, and builds a fresh object graph on
    // each call.
    com::RegisterProgId(kProgId, [this] {
      auto session = std::make_shared<fake::RedemptionObject>();
      session->Answer(member::session::kVersion, Variant::BStr(QStringLiteral("16.0")));
      session->Answer(member::session::kAddressBook, Variant::Dispatch(addressBook));
      auto inboxItems = std::make_shared<fake::RedemptionObject>();
      // Weak, as the session holds these objects: a strong hold would keep them all alive.
      std::weak_ptr<fake::RedemptionObject> weakSession = session;
      // Reads the fixture's import settings when Add runs, so settings changed inside a test loop
      // apply to the next item made.
      inboxItems->AnswerWith(member::items::kAdd, [this, weakSession](const std::vector<Variant>& args) {
        auto item = std::make_shared<FakeItem>();
        item->messageClass = args.at(0).ToString();
        item->importedFiles = importedFiles;
        item->importedSentTime = importedSentTime;
        Wire(*item, weakSession);
        // Only items made while importFailure is set have their Import fail, and they fail with
        // that text.
        if (!importFailure.isEmpty()) item->object->Fail(member::item::kImport, importFailure);
        items.push_back(item);
        // The returned dispatch wraps the same object a test later inspects through items.back().
        return Variant::Dispatch(item->object);
      });
      auto folder = std::make_shared<fake::RedemptionObject>();
      folder->Answer(member::folder::kItems, Variant::Dispatch(inboxItems));
      auto store = std::make_shared<fake::RedemptionObject>();
      store->Answer(member::store::kDefaultFolder, Variant::Dispatch(folder));
      session->Answer(member::session::kLogonPstStore, Variant::Dispatch(store));
      return session;
    });
    // The scratch store lives in the temporary directory and goes away with it.
    creator.SetPstPath(dir.filePath(QStringLiteral("GroupWise.Pst")));
  }
  void TearDown() override {
    // The session is closed while its ProgID is still registered.
    creator.CloseSession();
    com::UnregisterProgId(kProgId);
  }

  static void Wire(FakeItem& item, const std::weak_ptr<fake::RedemptionObject>& session) {
    // The lambdas capture a raw pointer; the FakeItem is held by a shared pointer in items and
    // owns the objects that hold those lambdas.
    FakeItem* self = &item;
    item.object->Answer(member::item::kAttachments, Variant::Dispatch(item.attachments));
    item.object->Answer(member::item::kRecipients, Variant::Dispatch(item.recipients));
    // lock() gives a null pointer once the session is gone, so an item never keeps its session
    // alive.
    item.object->AnswerWith(member::item::kSession, [session](const std::vector<Variant>&) { return Variant::Dispatch(session.lock()); });
    // Every named property tag resolves to 0.
    item.object->Answer(member::item::kNamedPropertyTag, Variant::I4(0));
    item.object->Answer(member::item::kImportDocument, Variant());
    item.object->Answer(member::item::kSetContactPicture, Variant());
    item.object->AnswerWith(member::item::kImport, [self](const std::vector<Variant>&) {
      // An import adds each imported file's name to the item, as a real import puts files on it.
      for (const auto& [name, bytes] : self->importedFiles) self->attachmentNames.push_back(name);
      return Variant();
    });
    item.object->AnswerWith(member::item::kProperty, [self](const std::vector<Variant>& args) {
      // Any other tag gives an empty variant.
      return args.at(0).ToI4() == PropertyTag(id::kClientSubmitTime, PropType::SysTime) ? self->importedSentTime : Variant();
    });
    item.attachments->AnswerWith(member::attachments::kAdd, [self](const std::vector<Variant>& args) {
      auto attachment = std::make_shared<fake::RedemptionObject>();
      attachment->Answer(member::attachment::kSave, Variant());
      self->addedAttachments.push_back(attachment);
      // The fourth argument of Add is the attachment's name.
      self->attachmentNames.push_back(args.at(3).ToString());
      return Variant::Dispatch(attachment);
    });
    item.attachments->AnswerWith(member::attachments::kCount, [self](const std::vector<Variant>&) {
      // The count follows the names, so it includes imported files and reflects removals.
      return Variant::I4(static_cast<int32_t>(self->attachmentNames.size()));
    });
    item.attachments->AnswerWith(member::attachments::kItem, [self](const std::vector<Variant>& args) {
      auto attachment = std::make_shared<fake::RedemptionObject>();
      // The index is 1-based: Item(1) gives the first name.
      const QString name = self->attachmentNames.at(args.at(0).ToI4() - 1);
      attachment->Answer(member::attachment::kFileName, Variant::BStr(name));
      const auto imported = self->importedFiles.find(name);
      // An imported name gives its imported bytes, any other name an empty variant, so the creator
      // can compare an imported file with a record's file.
      attachment->Answer(member::attachment::kProperty, imported == self->importedFiles.end() ? Variant() : Variant::Bytes(imported->second));
      // SaveToFile always fails, so only the Property answer can give an attachment's bytes.
      attachment->Fail(member::attachment::kSaveToFile, QStringLiteral("content not available"));
      return Variant::Dispatch(attachment);
    });
    item.attachments->AnswerWith(member::attachments::kRemove, [self](const std::vector<Variant>& args) {
      // Remove(i) erases the i-th name, 1-based, and the later names move down by one.
      self->attachmentNames.erase(self->attachmentNames.begin() + (args.at(0).ToI4() - 1));
      return Variant();
    });
    item.recipients->AnswerWith(member::recipients::kAdd, [self](const std::vector<Variant>&) {
      auto recipient = std::make_shared<fake::RedemptionObject>();
      self->addedRecipients.push_back(recipient);
      return Variant::Dispatch(recipient);
    });
  }

  // Returns the path even if the open fails; that case is recorded as a failure.
  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // ResetContent runs before any field is filled; the tests then use the record's propertySet,
  // attachments and recipients.
  std::unique_ptr<CQvGWItem> NewRecord() {
    auto record = std::make_unique<CQvGWItem>();
    record->ResetContent();
    return record;
  }

  void AddAttachment(CQvGWItem& record, const QString& name, bool photo = false) {
    auto attachment = std::make_unique<CQvGWAttachment>();
    attachment->name = name;
    // Each file holds "content of " and its name, so same.txt matches the bytes the import test
    // gives it and changed.txt does not.
    attachment->savedFilePath = WriteFile(name, "content of " + name.toUtf8());
    attachment->keepFile = 1;
    attachment->contactPhoto = photo ? 1 : 0;
    record.attachments->Add(std::move(attachment));
  }
};

TEST_F(MailCreation, ClassFollowsTheRecord) {
  struct Case {
    const char* what;
    bool document;
    bool photo;
    QString expected;
  };
  // A document record expects IPM.Document, a record whose attachment is a contact photo expects
  // IPM.CONTACT, and any other record IPM.Note.
  for (const Case& c : {Case{"plain", false, false, QStringLiteral("IPM.Note")},
                        Case{"document", true, false, QStringLiteral("IPM.Document")},
                        Case{"contact", false, true, QStringLiteral("IPM.CONTACT")}}) {
    auto record = NewRecord();
    record->propertySet->AddProperty(0x0037, mapi::PropType::Unicode, QStringLiteral("Hello"), {});
    AddAttachment(*record, QStringLiteral("photo.jpg"), c.photo);
    com::DispatchDriver item;
    QString error;
    ASSERT_TRUE(creator.CreateMail(item, record.get(), error, c.document)) << c.what;
    ASSERT_FALSE(item.IsEmpty()) << c.what;
    EXPECT_EQ(items.back()->messageClass, c.expected) << c.what;
    // The subject is put exactly once, whatever the class.
    EXPECT_EQ(items.back()->object->CallsOf(member::item::kSubject, com::CallKind::PropertyPut).size(), 1u) << c.what;
    if (c.photo) {
      // A photo attachment is set as the contact picture once.
      EXPECT_EQ(items.back()->object->CallsOf(member::item::kSetContactPicture, com::CallKind::Method).size(), 1u);
      EXPECT_TRUE(items.back()->addedAttachments.empty()) << "a set picture is not attached again";
    }
  }
}

TEST_F(MailCreation, RecipientsWithoutDuplicatesAndUsableSendersOnly) {
  auto record = NewRecord();
  auto add = [&](const char* name, const char* address, int type) {
    auto recipient = std::make_unique<CQvGWRecipient>();
    recipient->Set(QString::fromUtf8(name), QStringLiteral("SMTP"), QString::fromUtf8(address), type);
    record->recipients->Add(std::move(recipient));
  };
  // Of these four, two are expected on the item: the spaced, upper-case To copy repeats the first
  // Ann, and Bob has no address.
  add("Ann", "ann@example.com", kRecipientTo);
  add(" ANN ", " Ann@Example.com ", kRecipientTo);
  add("Ann", "ann@example.com", kRecipientCc);
  add("Bob", "", kRecipientTo);
  // The spaces are trimmed, so the sender name stored is "Carl".
  record->senderName = QStringLiteral(" Carl ");
  record->senderEmailAddress = QStringLiteral("carl@example.com");
  record->senderAddressType = QStringLiteral("SMTP");
  // Dora's name is kept while her address is not, so no sent-representing entry id is put.
  record->sentRepresentingName = QStringLiteral("Dora");
  record->sentRepresentingEmailAddress = QStringLiteral("d@example.com");
  record->sentRepresentingAddressType = QStringLiteral("SMTP");
  com::DispatchDriver item;
  QString error;
  ASSERT_TRUE(creator.CreateMail(item, record.get(), error, false));
  const FakeItem& built = *items.back();
  ASSERT_EQ(built.addedRecipients.size(), 2u);
  EXPECT_EQ(built.addedRecipients[1]->CallsOf(member::recipient::kType, com::CallKind::PropertyPut).at(0).args.at(0), Variant::I4(2));
  const auto fields = built.object->Fields();
  EXPECT_EQ(fields.at(PropertyTag(id::kSenderName, PropType::Unicode)), Variant::BStr(QStringLiteral("Carl")));
  EXPECT_EQ(fields.at(PropertyTag(id::kSenderEmailAddress, PropType::Unicode)), Variant::BStr(QStringLiteral("carl@example.com")));
  EXPECT_EQ(fields.at(PropertyTag(id::kSentRepresentingName, PropType::Unicode)), Variant::BStr(QStringLiteral("Dora")));
  EXPECT_EQ(fields.count(PropertyTag(id::kSentRepresentingEmailAddress, PropType::Unicode)), 0u) << "an address with one character before its at-sign is dropped";
  // The sender entry id comes from the address book lookup of the sender's address.
  EXPECT_EQ(built.object->CallsOf(member::item::kSenderEntryId, com::CallKind::PropertyPut).at(0).args.at(0),
            Variant::BStr(QStringLiteral("EID:carl@example.com")));
  EXPECT_TRUE(built.object->CallsOf(member::item::kSentRepresentingEntryId, com::CallKind::PropertyPut).empty());
}

TEST_F(MailCreation, CleanUpRemovesOnlyPlaceholdersAndMimeFilesSkipRecipientsAndCleanUp) {
  auto record = NewRecord();
  // ATT00001.htm, att00002.txt and the untitled one are expected to be removed, while
  // Attendance.xlsx and Attorney.pdf, which only begin with the same letters, stay along with
  // smime.p7m.
  for (const char* name : {"ATT00001.htm", "Attendance.xlsx", "Attorney.pdf", "Untitled attachment 00003.dat",
                           "smime.p7m", "att00002.txt"})
    AddAttachment(*record, QString::fromUtf8(name));
  com::DispatchDriver item;
  QString error;
  ASSERT_TRUE(creator.CreateMail(item, record.get(), error, false));
  EXPECT_EQ(items.back()->attachmentNames,
            (std::vector<QString>{QStringLiteral("Attendance.xlsx"), QStringLiteral("Attorney.pdf"),
                                  QStringLiteral("smime.p7m")}));

  auto mime = NewRecord();
  mime->mimeFilePath = WriteFile(QStringLiteral("whole.eml"), "Subject: x\r\n\r\nbody\r\n");
  mime->ownsMimeFile = 0;
  AddAttachment(*mime, QStringLiteral("ATT00001.htm"));
  auto recipient = std::make_unique<CQvGWRecipient>();
  recipient->Set(QStringLiteral("Ann"), QStringLiteral("SMTP"), QStringLiteral("ann@example.com"), kRecipientTo);
  mime->recipients->Add(std::move(recipient));
  com::DispatchDriver mimeItem;
  ASSERT_TRUE(creator.CreateMail(mimeItem, mime.get(), error, false));
  const FakeItem& built = *items.back();
  // The MIME file is imported once, and the record's recipient is not added on top of it.
  EXPECT_EQ(built.object->CallsOf(member::item::kImport, com::CallKind::Method).size(), 1u);
  EXPECT_TRUE(built.addedRecipients.empty());
  // importedFiles is empty here, so the one name left is the record's ATT00001.htm, added and not
  // removed.
  EXPECT_EQ(built.attachmentNames.size(), 1u);
}

// What a MIME import brought stays as it came: its files are not added again from the records
// (a record of other content is), and its sent time is not replaced by the record's.
TEST_F(MailCreation, AMimeImportKeepsItsFilesAndSentTime) {
  // same.txt holds exactly what WriteFile gives the record's same.txt; changed.txt differs from
  // it.
  importedFiles = {{QStringLiteral("same.txt"), QByteArray("content of same.txt")},
                   {QStringLiteral("changed.txt"), QByteArray("older content")}};
  // The imported time and the record's 45000.5 differ, so the field shows which one was written.
  importedSentTime = Variant::Date(45000.25);
  for (const bool withMime : {true, false}) {
    SCOPED_TRACE(withMime ? "imported" : "no MIME file");
    auto record = NewRecord();
    if (withMime) record->mimeFilePath = WriteFile(QStringLiteral("whole.eml"), "Subject: x\r\n\r\nbody\r\n");
    record->ownsMimeFile = 0;
    // The record's own submit time, which the item only keeps when no MIME file is imported.
    record->propertySet->AddDateProperty(0x0039, QStringLiteral("Submit Time"), 0, {}, {}, 45000.5);
    for (const char* name : {"same.txt", "changed.txt", "new.txt"}) AddAttachment(*record, QString::fromUtf8(name));
    com::DispatchDriver item;
    QString error;
    ASSERT_TRUE(creator.CreateMail(item, record.get(), error, false));
    const FakeItem& built = *items.back();
    std::vector<QString> added;
    // The attachment names the creator added, in call order.
    for (const fake::Call& call : built.attachments->CallsOf(member::attachments::kAdd, com::CallKind::Method))
      added.push_back(call.args.at(3).ToString());
    // With an import, same.txt matches the imported bytes and is skipped; without one, all three
    // record files are added.
    const std::vector<QString> expected =
        withMime ? std::vector<QString>{QStringLiteral("changed.txt"), QStringLiteral("new.txt")}
                 : std::vector<QString>{QStringLiteral("same.txt"), QStringLiteral("changed.txt"), QStringLiteral("new.txt")};
    EXPECT_EQ(added, expected);
    EXPECT_EQ(built.object->Fields().at(PropertyTag(id::kClientSubmitTime, PropType::SysTime)), withMime ? importedSentTime : Variant::Date(45000.5));
  }
}

// An import that fails leaves no half-built item: a record with a body of its own is built as one
// without a MIME copy, recipients, sender and files; one without fails with the import's reason.
TEST_F(MailCreation, AFailedMimeImportBuildsTheItemFromTheRecordOrFailsItWithTheReason) {
  importFailure = QStringLiteral("the message holds more than 10000 MIME parts");
  for (const bool ownBody : {true, false}) {
    SCOPED_TRACE(ownBody ? "body of its own" : "no body of its own");
    auto record = NewRecord();
    record->mimeFilePath = WriteFile(QStringLiteral("whole.eml"), "Subject: x\r\n\r\nbody\r\n");
    record->ownsMimeFile = 0;
    // Only this case gives the record a body it can be built from.
    if (ownBody) record->propertySet->AddProperty(id::kBody, PropType::Unicode, QStringLiteral("Body"), {});
    auto recipient = std::make_unique<CQvGWRecipient>();
    recipient->Set(QStringLiteral("Ann"), QStringLiteral("SMTP"), QStringLiteral("ann@example.com"), kRecipientTo);
    record->recipients->Add(std::move(recipient));
    record->senderName = QStringLiteral("Carl");
    record->senderEmailAddress = QStringLiteral("carl@example.com");
    record->senderAddressType = QStringLiteral("SMTP");
    AddAttachment(*record, QStringLiteral("report.pdf"));
    com::DispatchDriver item;
    QString error;
    const bool built = creator.CreateMail(item, record.get(), error, false);
    if (!ownBody) {
      EXPECT_FALSE(built);
      EXPECT_TRUE(item.IsEmpty());
      // The reason is wrapped: a fixed prefix, then the import's text, then a period.
      EXPECT_EQ(error, QStringLiteral("Its MIME copy cannot be imported: the message holds more than 10000 MIME parts."));
      continue;
    }
    ASSERT_TRUE(built);
    ASSERT_FALSE(item.IsEmpty());
    const FakeItem& made = *items.back();
    // The item built without the import gets the record's one recipient, its sender and its one
    // file.
    EXPECT_EQ(made.addedRecipients.size(), 1u);
    EXPECT_EQ(made.object->Fields().at(PropertyTag(id::kSenderName, PropType::Unicode)), Variant::BStr(QStringLiteral("Carl")));
    EXPECT_EQ(made.attachmentNames, std::vector<QString>{QStringLiteral("report.pdf")});
  }
}

TEST_F(MailCreation, AMimeImportStandsOnlyForAFileOfTheSameNameAndBytes) {
  // Larger than one piece of the comparison, so that a difference past the first piece counts.
  QByteArray large(200 * 1024, Qt::Uninitialized);
  // A 23-byte repeating pattern, so the bytes differ along the buffer.
  for (qsizetype i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 23);
  QByteArray changedLate = large;
  // Only byte 153600 differs, well past the start of the data.
  changedLate[150 * 1024] = '!';
  struct Case {
    const char* what;
    const char* recordName;
    QByteArray recordBytes;
    QByteArray importedBytes;
    bool added;
  };
  // Names match without regard to case; a length difference or any differing byte adds the
  // record's file, and two empty files count as the same.
  const Case cases[] = {
      {"same bytes", "a.bin", "12345", "12345", false},
      {"name in another case", "A.BIN", "12345", "12345", false},
      {"same size, other bytes", "a.bin", "12345", "12346", true},
      {"shorter", "a.bin", "1234", "12345", true},
      {"longer", "a.bin", "123456", "12345", true},
      {"both empty", "a.bin", "", "", false},
      {"large, same bytes", "a.bin", large, large, false},
      {"large, changed past the first piece", "a.bin", changedLate, large, true},
  };
  // Gives each case's saved file a name of its own, saved1.bin, saved2.bin and so on.
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    importedFiles = {{QStringLiteral("a.bin"), c.importedBytes}};
    auto record = NewRecord();
    record->mimeFilePath = WriteFile(QStringLiteral("whole.eml"), "Subject: x\r\n\r\nbody\r\n");
    record->ownsMimeFile = 0;
    auto attachment = std::make_unique<CQvGWAttachment>();
    attachment->name = QString::fromUtf8(c.recordName);
    attachment->savedFilePath = WriteFile(QStringLiteral("saved%1.bin").arg(++number), c.recordBytes);
    attachment->keepFile = 1;
    record->attachments->Add(std::move(attachment));
    com::DispatchDriver item;
    QString error;
    ASSERT_TRUE(creator.CreateMail(item, record.get(), error, false));
    // No Add when the imported file stands for the record's file, exactly one Add when it does
    // not.
    EXPECT_EQ(items.back()->attachments->CallsOf(member::attachments::kAdd, com::CallKind::Method).size(), c.added ? 1u : 0u);
  }
}

TEST_F(MailCreation, FailuresCarryTheirOwnText) {
  QString error;
  com::DispatchDriver item;
  // A null record fails with a non-empty error.
  EXPECT_FALSE(creator.CreateMail(item, nullptr, error, false));
  EXPECT_FALSE(error.isEmpty());
}

TEST(AttachmentNames, PlaceholdersAndTheMimeBodyAreToldFromUserFiles) {
  struct Case {
    const char* name;
    bool placeholder;
    bool mimeBody;
  };
  // The cases show placeholders as ATT or "Untitled attachment" followed by digits in any case, so
  // ATT.txt is not one; MIME.822 in any case is the MIME body, while "MIME notes.docx" and
  // SMIME.P7M are neither.
  const Case cases[] = {
      {"ATT00001.htm", true, false},   {"att00002.txt", true, false},  {"Untitled attachment 00003.dat", true, false},
      {"Attendance.xlsx", false, false}, {"Attorney.pdf", false, false}, {"ATT.txt", false, false},
      {"MIME.822", false, true},       {"mime.822", false, true},      {"MIME notes.docx", false, false},
      {"SMIME.P7M", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPlaceholderAttachmentName(QString::fromUtf8(c.name)), c.placeholder) << c.name;
    EXPECT_EQ(IsMimeBodyAttachmentName(QString::fromUtf8(c.name)), c.mimeBody) << c.name;
  }
}

}  // namespace
