// Messages into item records: the routing by class, the bodies, the attachments, the guards
// of the class fillers and the request entries.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/shown_value.h"
#include "model/transfer/item_file_reader.h"
#include "platform/com/error_text.h"
#include "model/transfer/item_file_writer.h"
#include "platform/groupwise/store/post_office.h"
#include "platform/members/groupwise.h"
#include "reader/extract/attachments.h"
#include "reader/extract/message_dispatch.h"
#include "reader/extract/tests/extract_fixture.h"

namespace reader::testing {
namespace {

namespace member = groupwise::member;

using groupwise::ObjectKind;
using groupwise::testing::FaultType;
using postoffice::AttachmentSpec;
using postoffice::MessageSpec;

// Dates in these tests are this value plus whole or fractional days, so a read-back date can be
// compared exactly: kDay + 9 is nine days later, and 15.0 / 1440 is fifteen minutes.
constexpr double kDay = 45000;  // an OLE date in 2023

// Gives each date member its own value a day apart (created kDay, delivered kDay + 1, modified
// kDay + 2, deferred kDay + 3), so a property filled from the wrong member would show the wrong
// date, and a lost member leaves a gap the Guards test can point to.
MessageSpec Mail(const QString& subject) {
  MessageSpec m;
  m.subject = subject;
  m.senderDisplay = QStringLiteral("Bob Baker");
  m.senderName = QStringLiteral("Bob Baker");
  m.senderAddress = QStringLiteral("bob@test.example");
  m.created = kDay;
  m.delivered = kDay + 1;
  m.modified = kDay + 2;
  m.deferred = kDay + 3;
  m.priority = 3;
  m.bodyPlain = QStringLiteral("plain body");
  m.rawMime = QByteArrayLiteral("x");  // too short to count as the message's MIME copy
  return m;
}

// One mail of each case's class, subject and class alike; their ids in the cases' order.
template <typename Cases>
std::vector<QString> AddMailOfEachClass(Mailbox& mailbox, const Cases& cases) {
  // Each mail's subject is set to its class name so a failing expectation names the class; ids
  // come back in the cases' order, so ids[i] always belongs to cases[i].
  std::vector<QString> ids;
  for (const auto& c : cases) {
    MessageSpec m = Mail(QString::fromLatin1(c.className));
    m.className = QString::fromLatin1(c.className);
    ids.push_back(mailbox.Add(m));
  }
  return ids;
}

// An unreadable or absent file yields "<missing>" rather than empty bytes, so a check that expects
// empty or specific content fails visibly instead of matching by accident.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Lists only the top level of the attachment folder, not its subfolders. The body tests count
// these entries before and after a fill, so only the MIME and HTML copies written there are
// counted, not attachments saved in folders of their own.
QStringList FolderFiles(const QString& suffix) {
  return QDir(AttachmentFolder()).entryList({QStringLiteral("*") + suffix}, QDir::Files);
}

// Returns the first named property whose string name is "Keywords", or nullptr when the item has
// no named list at all or none matches; the Categories test relies on nullptr for an empty
// category list.
const CQvGWNamedPropertyData* Keywords(const CQvGWItem& item) {
  if (!item.propertySet->namedList) return nullptr;
  for (const auto& named : *item.propertySet->namedList)
    if (named->stringName == QStringLiteral("Keywords")) return named.get();
  return nullptr;
}

// One message filled by its item ID, as RDM_GETITEM does it.
struct Filled {
  // The Filled value owns the item. Several tests reset it before looking at the attachment
  // folder, to check what is still on disk once the item is gone.
  std::unique_ptr<CQvGWItem> item = NewItem();
  bool result = false;
  QString errorText;
};

// Fills by item ID, the same path an RDM_GETITEM request takes; the result, the error text and the
// item all come back together, so a test can check a failed fill's text and what the item still
// holds.
Filled Fill(CQvGWSession& session, const QString& itemId) {
  Filled filled;
  filled.result = FillMessageProperty2(session, itemId, filled.item.get(), filled.errorText);
  return filled;
}

// The cases pin the routing rules: the name is trimmed and case-folded first ("
// gw.message.mail.ngw.discuss " is a discussion note). A longer prefix wins over a shorter one
// that also matches (MAIL.NGW.DISCUSS over MAIL, NOTE.NGW_MAPI_ASSOCIATED_ITEM over NOTE). An
// empty or unknown class falls back to the mail filler.
TEST(ClassRouting, PrefixesPickTheFillerInOrder) {
  const struct {
    const char* className;
    ClassFiller filler;
  } cases[] = {
      {"GW.MESSAGE.MAIL", ClassFiller::Mail},
      {"GW.MESSAGE.MAIL.INTERNET", ClassFiller::Mail},
      {"  gw.message.mail.ngw.discuss ", ClassFiller::DiscussionNote},
      {"GW.MESSAGE.MAIL.NGW.DISCUSSION", ClassFiller::DiscussionNote},
      {"GW.MESSAGE.DOCUMENTREFERENCE", ClassFiller::Document},
      {"GW.MESSAGE.NOTE.NGW_MAPI_ASSOCIATED_ITEM.X", ClassFiller::Document},
      {"GW.MESSAGE.NOTE", ClassFiller::Note},
      {"GW.MESSAGE.NOTE.OTHER", ClassFiller::Note},
      {"GW.MESSAGE.APPOINTMENT.X", ClassFiller::Appointment},
      {"gw.message.task", ClassFiller::Task},
      {"", ClassFiller::Mail},
      {"GW.MESSAGE.PHONE", ClassFiller::Mail},
      {"GW.MESSAGE.DOCREF", ClassFiller::Mail},
      {"X GW.MESSAGE.TASK", ClassFiller::Mail},
  };
  // Routing sees only the normalised name, so "X GW.MESSAGE.TASK" stays mail: the class must begin
  // with the prefix, and text before it is not trimmed away.
  for (const auto& c : cases)
    EXPECT_EQ(ClassFillerFor(NormaliseClassName(QString::fromLatin1(c.className))), c.filler) << c.className;
}

// Each class is filled through the full request path, and 0x001A must hold the matching Outlook
// class; phone messages and plain notes both come out as IPM.Note.
TEST(ClassRouting, EveryClassGetsItsOutlookClass) {
  const struct {
    const char* className;
    const char* outlookClass;
  } cases[] = {
      {"GW.MESSAGE.MAIL", "IPM.Note"},
      {" gw.message.mail.ngw.discuss", "IPM.Post.NGW.DISCUSS"},
      {"GW.MESSAGE.APPOINTMENT", "IPM.Appointment"},
      {"GW.MESSAGE.NOTE", "IPM.Note"},
      {"GW.MESSAGE.TASK", "IPM.Task"},
      {"GW.MESSAGE.PHONE", "IPM.Note"},
      {"GW.MESSAGE.DOCUMENTREFERENCE", "IPM.Document"},
  };
  Mailbox mailbox;
  const std::vector<QString> ids = AddMailOfEachClass(mailbox, cases);
  // This message is added with no class fault yet; the fault is injected only after the other
  // messages are checked, so it can't disturb them.
  const QString unreadable = mailbox.Add(Mail(QStringLiteral("unreadable class")));
  CQvGWSession session;
  mailbox.Open(session);
  for (size_t i = 0; i < ids.size(); ++i) {
    Filled filled = Fill(session, ids[i]);
    EXPECT_TRUE(filled.result);
    EXPECT_EQ(Text(*filled.item, 0x001A), QString::fromLatin1(cases[i].outlookClass)) << cases[i].className;
  }
  // The class-name member fails only for this message ID. The fill still succeeds with the
  // IPM.Note default, and the injected error text is kept in errorText rather than failing the
  // item.
  Inject(ObjectKind::Message, member::message::kClassName, FaultType::DispatchError, unreadable);
  Filled filled = Fill(session, unreadable);
  EXPECT_TRUE(filled.result);
  EXPECT_EQ(Text(*filled.item, 0x001A), QStringLiteral("IPM.Note"));
  EXPECT_EQ(filled.errorText, QStringLiteral("injected"));
}

// Which body the item ends with, for each way a message can carry one.
TEST(HasBody, OnlyOneBodyAndNoFileLeftBehind) {
  // MimeAndRtf is the one case where two body forms stay together: a MIME copy plus an RTF
  // property. Every other value means exactly one body.
  enum Body { Mime, MimeAndRtf, Html, Rtf, Plain, Default };
  struct Case {
    const char* name;
    QByteArray rawMime;
    std::vector<AttachmentSpec> attachments;
    QString rtf;
    Body expected;
    bool mimeRecord = false;
  };
  // The trailing space and mixed case show an HTML body attachment is recognised after trimming
  // and without regard to case. emptyHtml carries zero bytes and must not count as a body, and
  // mime822 is kept both as the MIME copy and as an attachment record.
  const AttachmentSpec html{QStringLiteral("Text.htm "), QByteArrayLiteral("<p>hi</p>"), {}, {}, nullptr};
  const AttachmentSpec emptyHtml{QStringLiteral("text.htm"), QByteArray(), {}, {}, nullptr};
  const AttachmentSpec mime822{QStringLiteral("MIME.822"), QByteArrayLiteral("Subject: x\r\n\r\nbody"), {}, {}, nullptr};
  // The first two cases set the size threshold: a raw MIME of two bytes becomes the MIME copy and
  // one byte does not. "html body" carries two HTML attachments yet must leave only one .htm file.
  const Case cases[] = {
      {"mime copy of 2 bytes", QByteArrayLiteral("ab"), {html}, {}, Mime},
      {"mime copy of 1 byte", QByteArrayLiteral("a"), {}, {}, Plain},
      {"html body", QByteArrayLiteral("a"), {html, html}, {}, Html},
      {"empty html body", QByteArrayLiteral("a"), {emptyHtml}, {}, Plain},
      {"mime.822 before a body", QByteArrayLiteral("a"), {mime822}, {}, Mime, true},
      {"mime.822 after a body", QByteArrayLiteral("ab"), {mime822}, {}, Mime, true},
      {"rtf over plain", QByteArrayLiteral("a"), {}, QStringLiteral("{\\rtf1 caf\u00e9 \u4e2d}"), Rtf},
      // The MIME copy holds no RTF body, so the one GroupWise has comes beside it; an HTML body
      // keeps its place.
      {"rtf beside a mime copy", QByteArrayLiteral("ab"), {}, QStringLiteral("{\\rtf1 more}"), MimeAndRtf},
      {"rtf beside a mime copy and html", QByteArrayLiteral("ab"), {html}, QStringLiteral("{\\rtf1 more}"), Mime},
  };
  Mailbox mailbox;
  std::vector<QString> ids;
  for (const Case& c : cases) {
    MessageSpec m = Mail(QString::fromLatin1(c.name));
    m.rawMime = c.rawMime;
    m.attachments = c.attachments;
    m.bodyRtf = c.rtf;
    ids.push_back(mailbox.Add(m));
  }
  // These three messages are filled only after their faults are injected, further down.
  const QString defaultText = mailbox.Add(Mail(QStringLiteral("default text")));
  const QString unsavedMime = mailbox.Add(Mail(QStringLiteral("no mime file")));
  MessageSpec failed822 = Mail(QStringLiteral("mime.822 not saved"));
  failed822.attachments = {mime822};
  const QString failedMime822 = mailbox.Add(failed822);
  CQvGWSession session;
  mailbox.Open(session);

  // Counts the top-level .eml and .htm files around one fill and checks that exactly one body form
  // is present: the MIME path, or one of 0x1013 (HTML), 0x1009 (RTF) and 0x1000 (plain text). One
  // new .eml is expected exactly when a MIME copy is, and one .htm exactly for the HTML case.
  auto check = [&](const QString& id, Body expected, const std::string& name) -> Filled {
    const QStringList emlBefore = FolderFiles(QStringLiteral(".eml"));
    const QStringList htmBefore = FolderFiles(QStringLiteral(".htm"));
    Filled filled = Fill(session, id);
    EXPECT_TRUE(filled.result) << name;
    const CQvGWItem& item = *filled.item;
    // MimeAndRtf counts as a MIME case here, so it must also leave its .eml file and a non-empty
    // mimeFilePath.
    const bool mime = expected == Mime || expected == MimeAndRtf;
    EXPECT_EQ(!item.mimeFilePath.isEmpty(), mime) << name;
    EXPECT_EQ(Property(item, 0x1013) != nullptr, expected == Html) << name;
    EXPECT_EQ(Property(item, 0x1009) != nullptr, expected == Rtf || expected == MimeAndRtf) << name;
    EXPECT_EQ(Property(item, 0x1000) != nullptr, expected == Plain || expected == Default) << name;
    if (mime) {
      // The saved MIME copy must reach the same two-byte threshold that decided it counts as one.
      EXPECT_GE(FileBytes(item.mimeFilePath).size(), 2) << name;
    }
    // Copies no record names are gone at once; the files of the item are there.
    EXPECT_EQ(FolderFiles(QStringLiteral(".eml")).size() - emlBefore.size(), mime ? 1 : 0) << name;
    EXPECT_EQ(FolderFiles(QStringLiteral(".htm")).size() - htmBefore.size(), expected == Html ? 1 : 0) << name;
    return filled;
  };
  for (size_t i = 0; i < ids.size(); ++i) {
    Filled filled = check(ids[i], cases[i].expected, cases[i].name);
    // Only a MIME.822 attachment survives as an attachment record; the HTML carriers that became
    // the body add no record.
    EXPECT_EQ(filled.item->attachments->list.size(), cases[i].mimeRecord ? 1u : 0u) << cases[i].name;
    // The RTF body is kept as a text-mode file holding the RTF string's UTF-8 bytes, so the
    // accented and CJK characters of the first RTF case must survive the round trip.
    if (cases[i].expected == Rtf || cases[i].expected == MimeAndRtf) {
      const CQvGWPropertyData* rtf = Property(*filled.item, 0x1009);
      EXPECT_EQ(rtf->fileMode, kFileModeText);
      EXPECT_EQ(FileBytes(rtf->valueFilePath), cases[i].rtf.toUtf8());
    }
    if (cases[i].expected == Plain) {
      EXPECT_EQ(Text(*filled.item, 0x1000), QStringLiteral("plain body"));
    }
  }

  // The plain-text member fails for this message, yet 0x1000 must still read "plain body", so the
  // text body still arrives through the fallback path when that member can't be read.
  Inject(ObjectKind::Body, member::body::kPlainText, FaultType::DispatchError, defaultText);
  Filled fallback = check(defaultText, Default, "default text");
  EXPECT_EQ(Text(*fallback.item, 0x1000), QStringLiteral("plain body"));

  // A MIME save that reports success but writes no file must give no MIME copy: the item falls
  // back to its plain body and no .eml is left.
  Inject(ObjectKind::Message, member::message::kSaveMime, FaultType::SaveWithoutFile, unsavedMime);
  check(unsavedMime, Plain, "mime save that writes nothing");

  // A mime.822 that could not be saved gives no body, so the text body still comes.
  Inject(ObjectKind::Attachment, member::attachment::kSave, FaultType::DispatchError, QStringLiteral("MIME.822"));
  check(failedMime822, Plain, "mime.822 not saved");
}

// The same message is filled twice, once in full and once as a preview. The preview writes no file
// for report.pdf but still creates its folder, while the inline image (with a content type and
// content ID) is saved in both passes.
TEST(Attachments, PreviewSavesOnlyWhatThePreviewShows) {
  Mailbox mailbox;
  MessageSpec m = Mail(QStringLiteral("attachments"));
  auto embedded = std::make_shared<MessageSpec>(Mail(QStringLiteral("inner")));
  m.attachments = {
      {QStringLiteral("report.pdf"), QByteArrayLiteral("%PDF"), {}, {}, nullptr},
      {QStringLiteral("logo.png"), QByteArrayLiteral("PNG"), QStringLiteral("image/png"), QStringLiteral("logo@x"), nullptr},
      {QStringLiteral("Inner message"), {}, {}, {}, embedded},
      {QStringLiteral("a:b?.txt"), QByteArrayLiteral("text"), {}, {}, nullptr},
  };
  const QString id = mailbox.Add(m);
  CQvGWSession session;
  mailbox.Open(session);

  // Both passes must leave saveAllAttachments set on the session.
  for (bool preview : {false, true}) {
    auto item = NewItem();
    QString errorText;
    const bool result = preview ? FillPreviewMessageProperty(session, id, item.get(), errorText)
                                : FillMessageProperty2(session, id, item.get(), errorText);
    ASSERT_TRUE(result);
    EXPECT_TRUE(session.saveAllAttachments);
    const auto& list = item->attachments->list;
    ASSERT_EQ(list.size(), 4u) << preview;
    EXPECT_EQ(list[0]->name, QStringLiteral("report.pdf"));
    EXPECT_EQ(list[0]->size, 4);
    // The first attachment is the only one whose file differs between the two passes.
    EXPECT_EQ(QFileInfo::exists(list[0]->savedFilePath), !preview);
    EXPECT_TRUE(QFileInfo(list[0]->savedFilePath).dir().exists());
    EXPECT_EQ(FileBytes(list[1]->savedFilePath), QByteArrayLiteral("PNG"));
    EXPECT_EQ(list[1]->propertySet->GetStringProperty(0x370E), QStringLiteral("image/png"));
    EXPECT_EQ(list[1]->propertySet->GetStringProperty(0x3712), QStringLiteral("logo@x"));
    // The embedded message gets attachment type 2 and no saved file, in either pass.
    EXPECT_EQ(list[2]->attachmentType, 2);
    EXPECT_EQ(list[2]->name, QStringLiteral("Inner message"));
    EXPECT_TRUE(list[2]->savedFilePath.isEmpty());
    // Characters that can't appear in a file name are replaced with '_' in both the record name
    // and the file on disk ("a:b?.txt" becomes "a_b_.txt").
    EXPECT_EQ(list[3]->name, QStringLiteral("a_b_.txt"));
    EXPECT_EQ(QFileInfo(list[3]->savedFilePath).fileName(), QStringLiteral("a_b_.txt"));
    // Each attachment is saved in a folder of its own, so equal names from one message can't
    // collide.
    EXPECT_NE(QFileInfo(list[0]->savedFilePath).dir(), QFileInfo(list[3]->savedFilePath).dir());
  }
}

// Names that are empty or mean a directory ("", ".", "..") keep their record names as they are,
// while the file on disk lands in a fresh GUID folder inside the attachment folder.
TEST(Attachments, NamesThatAreNoFileNamesGetSafeOnesOnDisk) {
  Mailbox mailbox;
  MessageSpec m = Mail(QStringLiteral("odd names"));
  for (const char* name : {"", ".", ".."})
    m.attachments.push_back({QString::fromLatin1(name), QByteArrayLiteral("data"), {}, {}, nullptr});
  m.attachments.push_back({QStringLiteral("broken.bin"), QByteArrayLiteral("data"), {}, {}, nullptr});
  const QString id = mailbox.Add(m);
  CQvGWSession session;
  mailbox.Open(session);
  // The fault is keyed by attachment name, so only broken.bin fails to save; the other three must
  // still be saved in full.
  Inject(ObjectKind::Attachment, member::attachment::kSave, FaultType::DispatchError, QStringLiteral("broken.bin"));
  Filled filled = Fill(session, id);
  const auto& list = filled.item->attachments->list;
  ASSERT_EQ(list.size(), 3u);  // the attachment whose save failed has no record
  const char* names[] = {"", ".", ".."};
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i]->name, QString::fromLatin1(names[i]));
    const QFileInfo file(list[i]->savedFilePath);
    EXPECT_TRUE(file.isFile()) << list[i]->savedFilePath.toStdString();
    EXPECT_EQ(file.dir().dirName().size(), 38);  // a GUID folder of its own, inside the attachment folder
    EXPECT_EQ(file.dir().absolutePath(), QDir(AttachmentFolder()).absoluteFilePath(file.dir().dirName()));
    EXPECT_EQ(FileBytes(list[i]->savedFilePath), QByteArrayLiteral("data"));
  }
}

TEST(Attachments, SaveSelectedCountsWithoutTheBodyCarriers) {
  Mailbox mailbox;
  MessageSpec m = Mail(QStringLiteral("save selected"));
  auto embedded = std::make_shared<MessageSpec>(Mail(QStringLiteral("inner")));
  m.attachments = {
      {QStringLiteral("text.htm"), QByteArrayLiteral("<p>"), {}, {}, nullptr},
      {QStringLiteral("Notes.TXT"), QByteArrayLiteral("first"), {}, {}, nullptr},
      {QStringLiteral("Notes.TXT"), QByteArrayLiteral("second"), {}, {}, nullptr},
      {QStringLiteral("Inner"), {}, {}, {}, embedded},
  };
  const QString id = mailbox.Add(m);
  CQvGWSession session;
  mailbox.Open(session);
  QTemporaryDir target;
  QString errorText;
  EXPECT_TRUE(SaveSelectedAttachment(session, QStringLiteral("notes.txt"), 2, target.path(), errorText).isEmpty())
      << "no current message";
  // The current message is looked up by item ID through the account, as a request handler would
  // set it.
  session.currentMessage =
      com::DispatchDriver(session.account.Method(member::account::kMessageById, com::VarType::Dispatch, {com::Variant::BStr(id)}).ToDispatch());
  // The requested name is trimmed and compared without regard to case, so " NOTES.txt" matches
  // "Notes.TXT". The file is written under the target folder as notes.txt.
  const QString first = SaveSelectedAttachment(session, QStringLiteral(" NOTES.txt"), 2, target.path(), errorText);
  EXPECT_EQ(first, target.filePath(QStringLiteral("notes.txt")));
  EXPECT_EQ(FileBytes(first), QByteArrayLiteral("second"));
  // A second save of the same attachment doesn't overwrite the first: it is numbered, giving
  // notes1.txt.
  const QString again = SaveSelectedAttachment(session, QStringLiteral("notes.txt"), 2, target.path(), errorText);
  EXPECT_EQ(again, target.filePath(QStringLiteral("notes1.txt")));
  // Index 3 points at the embedded message, which matches neither name for saving, so both calls
  // give an empty path; neither miss sets an error text.
  EXPECT_TRUE(SaveSelectedAttachment(session, QStringLiteral("notes.txt"), 3, target.path(), errorText).isEmpty());
  EXPECT_TRUE(SaveSelectedAttachment(session, QStringLiteral("inner"), 3, target.path(), errorText).isEmpty());
  EXPECT_TRUE(errorText.isEmpty());
}

// A failure of one member loses what that member gives and nothing else.
TEST(Guards, AFailedMemberLosesOnlyItsOwnProperty) {
  // Each case makes one member fail for its own message and lists exactly the properties that
  // member feeds. Every other property in `all` must still be there, so a failure can't spread to
  // neighbouring properties. The "none" case injects nothing and serves as the baseline.
  const struct {
    const char* name;
    ObjectKind kind;
    com::DispId member;
    std::vector<int32_t> lost;
  } cases[] = {
      {"none", ObjectKind::Message, 0, {}},
      {"box type", ObjectKind::Message, member::message::kBoxType, {}},
      {"subject", ObjectKind::Message, member::message::kSubject, {0x0037}},
      {"subject text", ObjectKind::Subject, member::subject::kText, {0x0037}},
      {"created", ObjectKind::Message, member::message::kCreated, {0x3007}},
      {"delivered", ObjectKind::Message, member::mail::kDelivered, {0x0E06, 0x0039}},
      {"deferred", ObjectKind::Message, member::mail::kDeferredDelivery, {0x000F}},
      {"sender", ObjectKind::Message, member::message::kSender, {0x0065, 0x0C1A, 0x0C1E}},
      {"sender address", ObjectKind::Sender, member::sender::kAddress, {0x0065}},
      {"priority", ObjectKind::Message, member::message::kPriority, {0x0017}},
      {"display text", ObjectKind::Message, member::message::kSenderDisplayText, {0x0042}},
      {"modified", ObjectKind::Message, member::mail::kModified, {0x3008}},
  };
  // The thirteen properties checked for every case. 0x001A and 0x0E07 appear in no case's lost
  // list, so they must always be present.
  const std::vector<int32_t> all{0x001A, 0x0E07, 0x0037, 0x3007, 0x0E06, 0x0039, 0x000F,
                                 0x0065, 0x0C1A, 0x0C1E, 0x0017, 0x0042, 0x3008};
  Mailbox mailbox;
  std::vector<QString> ids;
  for (const auto& c : cases) {
    MessageSpec m = Mail(QString::fromLatin1(c.name));
    // Every message carries a category so the Keywords check can show that no member failure takes
    // the categories with it.
    m.categories = {QStringLiteral("Work")};
    m.boxType = 4;
    ids.push_back(mailbox.Add(m));
  }
  CQvGWSession session;
  mailbox.Open(session);
  for (size_t i = 0; i < ids.size(); ++i) {
    const auto& c = cases[i];
    // Faults are cleared before each case, so only this case's injection is active during its
    // fill.
    groupwise::testing::ClearFaults();
    // The "none" case (member 0, kind Message) injects nothing. Any case with a member, or with a
    // kind other than Message, gets its fault.
    if (c.member || c.kind != ObjectKind::Message) Inject(c.kind, c.member, FaultType::DispatchError, ids[i]);
    Filled filled = Fill(session, ids[i]);
    ASSERT_TRUE(filled.result) << c.name;
    for (int32_t id : all) {
      const bool lost = std::find(c.lost.begin(), c.lost.end(), id) != c.lost.end();
      EXPECT_EQ(Property(*filled.item, id) == nullptr, lost) << c.name << " " << std::hex << id;
    }
    EXPECT_NE(Keywords(*filled.item), nullptr) << c.name;
    // A draft is told by its box type; without one the mail counts as sent.
    EXPECT_EQ(Property(*filled.item, 0x0E07)->longValue, c.member == member::message::kBoxType ? 3 : 0x2B) << c.name;
  }
}

// Category names are joined with "<<TAG_SEP>>". A leading empty name is dropped ({"", "A"} gives
// "A"), while empty names in the middle or at the end keep their separators. An empty list gives
// no Keywords property at all.
TEST(Categories, NamesJoinedWithTheSeparator) {
  const struct {
    QStringList names;
    const char* joined;
  } cases[] = {
      {{QStringLiteral("Work"), QStringLiteral("Home")}, "Work<<TAG_SEP>>Home"},
      {{QString(), QStringLiteral("A")}, "A"},
      {{QStringLiteral("A"), QString()}, "A<<TAG_SEP>>"},
      {{QStringLiteral("A"), QString(), QStringLiteral("B")}, "A<<TAG_SEP>><<TAG_SEP>>B"},
      {{}, nullptr},
  };
  Mailbox mailbox;
  std::vector<QString> ids;
  for (const auto& c : cases) {
    MessageSpec m = Mail(QStringLiteral("categories"));
    m.className = QStringLiteral("GW.MESSAGE.NOTE");
    m.categories = c.names;
    ids.push_back(mailbox.Add(m));
  }
  CQvGWSession session;
  mailbox.Open(session);
  for (size_t i = 0; i < ids.size(); ++i) {
    Filled filled = Fill(session, ids[i]);
    const CQvGWNamedPropertyData* keywords = Keywords(*filled.item);
    if (!cases[i].joined) {
      EXPECT_EQ(keywords, nullptr);
      continue;
    }
    ASSERT_NE(keywords, nullptr) << cases[i].joined;
    EXPECT_EQ(keywords->value->textValue, QString::fromLatin1(cases[i].joined));
    EXPECT_EQ(keywords->value->type, 0x101E);
    EXPECT_EQ(keywords->guidText, QStringLiteral("{00020329-0000-0000-C000-000000000046}"));
  }
}

// A recipient with only a name gets that name as its address, and one with only an address gets
// the address as its name. A recipient with neither is dropped even if it has an address type.
// Types 0, 1 and 2 map to To, Cc and Bcc.
TEST(Recipients, MissingTextsFilledInAndTypesCountedFromTo) {
  Mailbox mailbox;
  MessageSpec m = Mail(QStringLiteral("recipients"));
  m.recipients = {
      {QStringLiteral("Only Name"), QString(), 0},
      {QString(), QStringLiteral("only@address"), 1},
      {QString(), QString(), 2, QStringLiteral("NGW")},  // only an address type: dropped
      {QStringLiteral("Blind"), QStringLiteral("blind@x"), 2, QStringLiteral("SMTP")},
  };
  const QString id = mailbox.Add(m);
  MessageSpec unreadable = Mail(QStringLiteral("unreadable type"));
  unreadable.recipients = {{QStringLiteral("Unreadable Type"), QStringLiteral("u@x"), 1}};
  const QString unreadableId = mailbox.Add(unreadable);
  CQvGWSession session;
  mailbox.Open(session);
  // The type member fails only for the second message's recipient. That recipient is still kept,
  // and ends up as To even though its type was 1.
  Inject(ObjectKind::Recipient, member::recipient::kType, FaultType::DispatchError, unreadableId);
  Filled filled = Fill(session, id);
  Filled unreadableItem = Fill(session, unreadableId);
  auto& list = filled.item->recipients->list;
  ASSERT_EQ(list.size(), 3u);
  ASSERT_EQ(unreadableItem.item->recipients->list.size(), 1u);
  // Moves the second message's single recipient into the first list, so one loop checks all four
  // against `expected`.
  list.push_back(std::move(unreadableItem.item->recipients->list[0]));
  const struct {
    const char* name;
    const char* address;
    int32_t type;
  } expected[] = {
      {"Only Name", "Only Name", kRecipientTo},
      {"only@address", "only@address", kRecipientCc},
      {"Blind", "blind@x", kRecipientBcc},
      {"Unreadable Type", "u@x", kRecipientTo},
  };
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i]->GetName(), QString::fromLatin1(expected[i].name));
    EXPECT_EQ(list[i]->GetEmailAddress(), QString::fromLatin1(expected[i].address));
    EXPECT_EQ(list[i]->GetRecipientType(), expected[i].type);
  }
  // The Bcc recipient keeps its address type of SMTP.
  EXPECT_EQ(list[2]->GetAddressType(), QStringLiteral("SMTP"));
}

// Percent 0 to 100 is stored in 0x8102 as a fraction (50 gives 0.5), and values outside that range
// (-1 and 101) store neither a percent nor a status. The status is 0 at 0, 1 in between and 2 at
// 100, and the complete flag is set only at status 2. Box types 4 and 3 give state 1, and 1 and 2
// give state 3.
TEST(TaskFiller, PercentStateAndOwner) {
  const struct {
    int percent;
    int boxType;
    std::optional<double> stored;
    int32_t state;
    std::optional<int32_t> status;  // and complete exactly when 2
  } cases[] = {
      {0, 4, 0.0, 1, 0},           {50, 3, 0.5, 1, 1},           {100, 1, 1.0, 3, 2},
      {-1, 2, std::nullopt, 3, {}}, {101, 2, std::nullopt, 3, {}},
  };
  Mailbox mailbox;
  std::vector<QString> ids;
  for (const auto& c : cases) {
    MessageSpec m = Mail(QStringLiteral("task"));
    m.className = QStringLiteral("GW.MESSAGE.TASK");
    m.percent = c.percent;
    m.boxType = c.boxType;
    m.due = kDay + 9;
    ids.push_back(mailbox.Add(m));
  }
  CQvGWSession session;
  mailbox.Open(session);
  for (size_t i = 0; i < ids.size(); ++i) {
    Filled filled = Fill(session, ids[i]);
    const CQvGWPropertyData* percent = Property(*filled.item, 0x8102);
    ASSERT_EQ(percent != nullptr, cases[i].stored.has_value()) << cases[i].percent;
    if (percent) {
      EXPECT_DOUBLE_EQ(percent->doubleValue, *cases[i].stored);
    }
    EXPECT_EQ(Property(*filled.item, 0x8113)->longValue, cases[i].state) << cases[i].boxType;
    const CQvGWPropertyData* status = Property(*filled.item, 0x8101);
    const CQvGWPropertyData* complete = Property(*filled.item, 0x811C);
    ASSERT_EQ(status != nullptr, cases[i].status.has_value()) << cases[i].percent;
    ASSERT_EQ(complete != nullptr, cases[i].status.has_value()) << cases[i].percent;
    if (status) {
      EXPECT_EQ(status->longValue, *cases[i].status) << cases[i].percent;
      EXPECT_EQ(complete->type, 11);
      EXPECT_EQ(complete->boolValue, *cases[i].status == 2 ? 1 : 0) << cases[i].percent;
    }
    // Mail() sets no recipients here, yet the owner comes out as "Ann Ames", so it is read through
    // the session's root folder; the last fill shows that without the root folder, no owner is
    // set.
    EXPECT_EQ(Text(*filled.item, 0x811F), QStringLiteral("Ann Ames"));
    EXPECT_EQ(Property(*filled.item, 0x8105)->dateValue, kDay + 9);
    EXPECT_EQ(Property(*filled.item, 0x3007)->dateValue, kDay);
    EXPECT_EQ(Property(*filled.item, 0x0037)->type, 30);
  }
  // Releasing the root folder and filling again shows the owner depends on it while the rest of
  // the fill goes on.
  com::SafeReleaseDispatch(session.rootFolder);
  Filled withoutRoot = Fill(session, ids[0]);
  EXPECT_EQ(Property(*withoutRoot.item, 0x811F), nullptr);
}

// An alarm fifteen minutes (15.0 / 1440 days) before the start gives 0x8501 = 15. An alarm at or
// after the start gives 0 rather than a negative number. An alarm without a start sets only the
// reminder flag, with no minutes and no reminder time. With no alarm, none of the three properties
// is set.
TEST(AppointmentFiller, AnAlarmSetsTheReminderMinutesBeforeTheStart) {
  const struct {
    const char* name;
    std::optional<double> start, alarm;
    bool reminderSet;
    std::optional<int32_t> minutesBefore;
  } cases[] = {
      {"alarm before the start", kDay + 5.5, kDay + 5.5 - 15.0 / 1440, true, 15},
      {"alarm at the start", kDay + 5.5, kDay + 5.5, true, 0},
      {"alarm after the start", kDay + 5.5, kDay + 6, true, 0},
      {"alarm without start", std::nullopt, kDay + 5, true, std::nullopt},
      {"no alarm", kDay + 5.5, std::nullopt, false, std::nullopt},
  };
  Mailbox mailbox;
  std::vector<QString> ids;
  for (const auto& c : cases) {
    MessageSpec m = Mail(QString::fromLatin1(c.name));
    m.className = QStringLiteral("GW.MESSAGE.APPOINTMENT");
    m.start = c.start;
    m.alarm = c.alarm;
    ids.push_back(mailbox.Add(m));
  }
  CQvGWSession session;
  mailbox.Open(session);
  for (size_t i = 0; i < ids.size(); ++i) {
    const auto& c = cases[i];
    Filled filled = Fill(session, ids[i]);
    const CQvGWPropertyData* set = Property(*filled.item, 0x8503);
    ASSERT_EQ(set != nullptr, c.reminderSet) << c.name;
    if (set) {
      EXPECT_EQ(set->type, 11) << c.name;
      EXPECT_EQ(set->boolValue, 1) << c.name;
    }
    const CQvGWPropertyData* delta = Property(*filled.item, 0x8501);
    const CQvGWPropertyData* time = Property(*filled.item, 0x8502);
    ASSERT_EQ(delta != nullptr, c.minutesBefore.has_value()) << c.name;
    ASSERT_EQ(time != nullptr, c.minutesBefore.has_value()) << c.name;
    if (delta) {
      EXPECT_EQ(delta->longValue, *c.minutesBefore) << c.name;
      // The reminder time 0x8502 is the appointment's start, not the alarm time.
      EXPECT_EQ(time->dateValue, *c.start) << c.name;
    }
  }
}

// A document reference yields exactly one attachment record: the document file. The message's own
// attachment and recipients are dropped, no MIME copy is made, and 0x0E07 is 3 with an empty
// display name.
TEST(DocumentReference, EachFileInAFolderOfItsOwn) {
  Mailbox mailbox;
  auto document = [&](const QString& subject) {
    MessageSpec m = Mail(subject);
    m.className = QStringLiteral("GW.MESSAGE.DOCUMENTREFERENCE");
    m.document = postoffice::DocumentSpec{subject + QStringLiteral(" doc"), QByteArrayLiteral("content of ") + subject.toUtf8()};
    m.attachments = {{QStringLiteral("ignored.txt"), QByteArrayLiteral("x"), {}, {}, nullptr}};
    m.recipients = {{QStringLiteral("Nobody"), QStringLiteral("n@x"), 0}};
    return mailbox.Add(m);
  };
  // The subject has leading and trailing spaces plus ':' and '?', so one message shows trimming of
  // the record name and subject, and character replacement in the file name.
  const QString odd = document(QStringLiteral("  Budget: 2025? "));
  const QString same1 = document(QStringLiteral("Minutes"));
  const QString same2 = document(QStringLiteral("Minutes"));
  const QString untitled = document(QStringLiteral("   "));
  const QString firstRaises = document(QStringLiteral("first raises"));
  const QString firstWritesNothing = document(QStringLiteral("first writes nothing"));
  const QString bothFail = document(QStringLiteral("both fail"));
  CQvGWSession session;
  mailbox.Open(session);

  Filled oddItem = Fill(session, odd);
  ASSERT_TRUE(oddItem.result);
  ASSERT_EQ(oddItem.item->attachments->list.size(), 1u);
  const CQvGWAttachment& record = *oddItem.item->attachments->list[0];
  EXPECT_EQ(record.name, QStringLiteral("Budget: 2025?"));
  EXPECT_EQ(QFileInfo(record.savedFilePath).fileName(), QStringLiteral("Budget_ 2025_"));
  // The file content is the document's own bytes, so the untrimmed subject appears inside it
  // exactly as it was given.
  EXPECT_EQ(FileBytes(record.savedFilePath), QByteArrayLiteral("content of   Budget: 2025? "));
  EXPECT_EQ(Text(*oddItem.item, 0x0037), QStringLiteral("Budget: 2025?"));
  EXPECT_EQ(Text(*oddItem.item, 0x001A), QStringLiteral("IPM.Document"));
  EXPECT_EQ(Property(*oddItem.item, 0x0E07)->longValue, 3);
  EXPECT_TRUE(Property(*oddItem.item, 0x0E07)->displayName.isEmpty());
  EXPECT_TRUE(oddItem.item->recipients->list.empty());
  EXPECT_TRUE(oddItem.item->mimeFilePath.isEmpty());

  // Two references with one subject keep two files.
  Filled first = Fill(session, same1);
  Filled second = Fill(session, same2);
  const QString firstPath = first.item->attachments->list.at(0)->savedFilePath;
  const QString secondPath = second.item->attachments->list.at(0)->savedFilePath;
  EXPECT_NE(firstPath, secondPath);
  // Dropping the second item must not remove the first item's file, even though both documents
  // have the same subject.
  second.item.reset();
  EXPECT_TRUE(QFileInfo::exists(firstPath));

  // A subject of spaces only gives the file name "Document" and no subject property 0x0037.
  Filled untitledItem = Fill(session, untitled);
  ASSERT_EQ(untitledItem.item->attachments->list.size(), 1u);
  EXPECT_EQ(QFileInfo(untitledItem.item->attachments->list[0]->savedFilePath).fileName(), QStringLiteral("Document"));
  EXPECT_EQ(Property(*untitledItem.item, 0x0037), nullptr);

  // The second save method is tried when the first raised or wrote nothing.
  auto documentName = [](const char* subject) { return QString::fromLatin1(subject) + QStringLiteral(" doc"); };
  // Document faults are keyed by the document's name, which is the subject plus " doc" as the
  // document() helper builds it.
  Inject(ObjectKind::DocumentFile, member::document_file::kSave, FaultType::DispatchError, documentName("first raises"));
  Inject(ObjectKind::DocumentFile, member::document_file::kSave, FaultType::SaveWithoutFile, documentName("first writes nothing"));
  for (const QString& id : {firstRaises, firstWritesNothing}) {
    Filled filled = Fill(session, id);
    ASSERT_EQ(filled.item->attachments->list.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(filled.item->attachments->list[0]->savedFilePath));
  }
  Inject(ObjectKind::DocumentFile, member::document_file::kSave, FaultType::DispatchError, documentName("both fail"));
  Inject(ObjectKind::DocumentFile, member::document_file::kSaveAlternate, FaultType::DispatchError, documentName("both fail"));
  // When both save methods fail, the item is still filled, just with no attachment record.
  Filled failed = Fill(session, bothFail);
  EXPECT_TRUE(failed.result);
  EXPECT_TRUE(failed.item->attachments->list.empty());
}

// FillMessageProperty3 takes the session's current message and empties it. The first request fills
// the item, and the second finds no current message and fails. Each item file is written and read
// back to check which form a reader sees.
TEST(Requests, ConsumedCurrentMessageAnswersWithTheErrorForm) {
  Mailbox mailbox;
  const QString id = mailbox.Add(Mail(QStringLiteral("current")));
  CQvGWSession session;
  mailbox.Open(session);
  session.currentMessage =
      com::DispatchDriver(session.account.Method(member::account::kMessageById, com::VarType::Dispatch, {com::Variant::BStr(id)}).ToDispatch());
  QTemporaryDir dir;
  for (int request = 1; request <= 2; ++request) {
    auto item = NewItem();
    QString errorText;
    const bool filled = FillMessageProperty3(session, item.get(), errorText);
    EXPECT_EQ(filled, request == 1);
    EXPECT_TRUE(session.currentMessage.IsEmpty());
    // As the request handler answers: the error form for a request that failed.
    if (filled) {
      errorText.clear();
    } else if (errorText.isEmpty()) {
      errorText = QStringLiteral("not read");
    }
    const QString path = dir.filePath(QString::number(request));
    ASSERT_EQ(WriteItemFile(item.get(), path, errorText), path);
    CQvGWItem read;
    QString readError;
    EXPECT_EQ(ReadItemFile(&read, path, readError), filled);
    if (filled) {
      EXPECT_EQ(read.propertySet->GetStringProperty(0x0037), QStringLiteral("current"));
    } else {
      EXPECT_EQ(readError, QStringLiteral("not read"));
    }
  }
}

TEST(Requests, AStopThatCutsTheAttachmentsFailsTheItem) {
  Mailbox mailbox;
  MessageSpec m = Mail(QStringLiteral("stopped"));
  m.attachments = {{QStringLiteral("a.txt"), QByteArrayLiteral("a"), {}, {}, nullptr}};
  const QString id = mailbox.Add(m);
  const QString without = mailbox.Add(Mail(QStringLiteral("no attachments")));
  CQvGWSession session;
  mailbox.Open(session);
  // The stop flag is set before any fill, so the attachment reading of the first message is cut
  // short and the item fails with the stop text.
  session.setStopFlag(kRunStateStop);
  Filled stopped = Fill(session, id);
  EXPECT_FALSE(stopped.result);
  EXPECT_EQ(stopped.errorText, QString::fromUtf16(kItemStoppedText));
  // Nothing was left to read, so the item is whole.
  EXPECT_TRUE(Fill(session, without).result);
}

// A MIME save that fails leaves the text body; one GroupWise refuses as too large fails the item.
TEST(Requests, AMessageTooLargeToWriteFailsTheItemWithGroupWisesText) {
  // Seven levels of five attachments each give 5^7 = 78125 copies of the innermost message. The
  // raw MIME of every level is emptied, and GroupWise must refuse to write this message as a MIME
  // file.
  Mailbox mailbox;
  MessageSpec fan = Mail(QStringLiteral("fan"));
  fan.rawMime = QByteArray();
  MessageSpec* above = &fan;
  for (int level = 1; level <= 7; ++level) {  // 5^7 copies of the innermost message
    auto inner = std::make_shared<MessageSpec>(Mail(QStringLiteral("level %1").arg(level)));
    inner->rawMime = QByteArray();
    for (int i = 0; i < 5; ++i) above->attachments.push_back({inner->subject, {}, {}, {}, inner});
    above = inner.get();
  }
  const QString fanId = mailbox.Add(fan);
  const QString failingId = mailbox.Add(Mail(QStringLiteral("failing save")));
  const QString afterId = mailbox.Add(Mail(QStringLiteral("after")));
  CQvGWSession session;
  mailbox.Open(session);
  // A MIME save that fails only for this message is not fatal: the item is still filled with its
  // plain body, unlike the refusal above.
  Inject(ObjectKind::Message, member::message::kSaveMime, FaultType::DispatchError, failingId);

  const QStringList emlBefore = FolderFiles(QStringLiteral(".eml"));
  Filled refused = Fill(session, fanId);
  EXPECT_FALSE(refused.result);
  EXPECT_TRUE(refused.errorText.startsWith(QStringLiteral("The message \"fan\" cannot be written as a MIME file")))
      << refused.errorText.toStdString();
  // The refused message must leave no .eml file behind.
  EXPECT_EQ(FolderFiles(QStringLiteral(".eml")), emlBefore);

  Filled failing = Fill(session, failingId);
  EXPECT_TRUE(failing.result);
  EXPECT_EQ(Text(*failing.item, 0x1000), QStringLiteral("plain body"));
  EXPECT_TRUE(Fill(session, afterId).result);
}

// A message with a text too long to read fails at once, whatever its class, with the field and
// its length; nothing of it is left behind and the next message is read. Its listing and its row
// name it by its subject as far as it can be read.
TEST(Requests, AMessageWithATextTooLongToReadFailsTheItemWithTheFieldAndItsLength) {
  Mailbox mailbox;
  // kMaxTextBytes + 1 one-byte characters; the expected text below gives 65537 bytes against a
  // limit of 65536.
  const QString tooLong(groupwise::store::kMaxTextBytes + 1, u'S');
  const QString mailId = mailbox.Add(Mail(tooLong));
  MessageSpec document = Mail(QStringLiteral("document"));
  document.className = QStringLiteral("GW.MESSAGE.DOCUMENTREFERENCE");
  document.document = postoffice::DocumentSpec{QStringLiteral("doc"), QByteArrayLiteral("content")};
  // The too-long text is a document reference's sender name, showing the limit holds whatever the
  // class; the error names the field and quotes the value through ShownValue.
  document.senderName = tooLong;
  const QString documentId = mailbox.Add(document);
  const QString afterId = mailbox.Add(Mail(QStringLiteral("after")));
  CQvGWSession session;
  mailbox.Open(session);
  const QStringList filesBefore = QDir(AttachmentFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);

  Filled mail = Fill(session, mailId);
  EXPECT_FALSE(mail.result);
  EXPECT_EQ(mail.errorText, QStringLiteral("The message \"%1\" cannot be read: its subject is 65537 bytes long, "
                                           "more than the 65536 that can be read.")
                                .arg(ShownValue(tooLong)));
  Filled documentItem = Fill(session, documentId);
  EXPECT_FALSE(documentItem.result);
  EXPECT_EQ(documentItem.errorText,
            QStringLiteral("The message \"document\" cannot be read: its sender name \"%1\" is 65537 bytes long, "
                           "more than the 65536 that can be read.")
                .arg(ShownValue(tooLong)));
  // Looking each message up again by ID, the subject used for listings is the ShownValue form of
  // the long subject and the plain subject of the other.
  for (const auto& [id, name] : {std::pair{mailId, ShownValue(tooLong)}, std::pair{documentId, QStringLiteral("document")}}) {
    com::DispatchDriver message(
        session.account.Method(member::account::kMessageById, com::VarType::Dispatch, {com::Variant::BStr(id)}).ToDispatch());
    EXPECT_EQ(session.GetMessageSubject(message), name);
  }
  mail.item.reset();
  documentItem.item.reset();
  // Once both failed items are gone, the attachment folder holds exactly the files and folders it
  // held before, so the failures leave nothing behind.
  EXPECT_EQ(QDir(AttachmentFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), filesBefore);
  EXPECT_TRUE(Fill(session, afterId).result);
}

// An empty or unknown item ID fails. With login mode 4 or 5 the message doesn't open through the
// account alone; it opens once proxyAccount is set.
TEST(Requests, ItemIdAndLoginModeDecideWhetherAMessageOpens) {
  Mailbox mailbox;
  const QString id = mailbox.Add(Mail(QStringLiteral("open")));
  CQvGWSession session;
  mailbox.Open(session);
  EXPECT_FALSE(Fill(session, QString()).result);
  Filled unknown = Fill(session, QStringLiteral("no such id"));
  EXPECT_FALSE(unknown.result);
  session.loginMode = 4;
  EXPECT_FALSE(Fill(session, id).result);
  session.loginMode = 5;
  EXPECT_FALSE(Fill(session, id).result);
  session.proxyAccount = session.account;
  EXPECT_TRUE(Fill(session, id).result);
}

}  // namespace
}  // namespace reader::testing

namespace reader::testing {
namespace {

// A session started over this folder writes its diagnostic log there, a line for each step.
bool TurnOnLog(const QTemporaryDir& logFolder) {
  // Creates both marker files empty. If either can't be created, the result is false and the test
  // stops before starting a session.
  for (const char* marker : {"KelvaraLog.txt", "KelvaraStart.txt"}) {
    QFile file(logFolder.filePath(QString::fromLatin1(marker)));
    if (!file.open(QIODevice::WriteOnly)) return false;
  }
  return true;
}

// The trace of a filler: its own lines, in order, as the diagnostic log holds them.
template <typename Keep>
QStringList TraceLines(const QString& logFolder, Keep keep) {
  // Reads every .txt file in the folder except the markers (names starting "Kelvara"), decodes it
  // as Latin-1 and splits it on "\r\n\r". The lines the predicate keeps are returned in listing
  // order, then line order.
  QStringList lines;
  for (const QString& name : QDir(logFolder).entryList({QStringLiteral("*.txt")}, QDir::Files)) {
    if (name.startsWith(QStringLiteral("Kelvara"))) continue;
    for (const QString& line : QString::fromLatin1(FileBytes(logFolder + u'/' + name)).split(QStringLiteral("\r\n\r")))
      if (keep(line)) lines << line;
  }
  return lines;
}

TEST(LogLines, StepLinesFollowTheStepsThatRan) {
  QTemporaryDir logFolder;
  ASSERT_TRUE(TurnOnLog(logFolder));
  Mailbox mailbox;
  const QString mail = mailbox.Add(Mail(QStringLiteral("no subject object")));
  MessageSpec document = Mail(QStringLiteral("Plan"));
  document.className = QStringLiteral("GW.MESSAGE.DOCUMENTREFERENCE");
  document.document = postoffice::DocumentSpec{QStringLiteral("plan"), QByteArrayLiteral("plan")};
  const QString documentId = mailbox.Add(document);
  // The session is started over the log folder, and logOn must succeed before the mailbox is
  // opened for the log to be written.
  CQvGWSession session(logFolder.path());
  ASSERT_TRUE(session.logOn());
  mailbox.Open(session);
  Inject(ObjectKind::Message, member::message::kSubject, FaultType::NoObject, mail);
  Fill(session, mail);
  QStringList expected{QStringLiteral("Start Fill Mail Property")};
  for (int line : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}) expected << QStringLiteral("Start Fill Mail Property-%1").arg(line);
  EXPECT_EQ(TraceLines(logFolder.path(),
                       [](const QString& line) { return line.startsWith(QStringLiteral("Start Fill Mail")); }),
            expected);

  Filled filled = Fill(session, documentId);
  ASSERT_EQ(filled.item->attachments->list.size(), 1u);
  const QStringList documentLines{QStringLiteral("Start Fill Document Property"),
                                  QStringLiteral("Start Fill Document Prpoperty-6"),
                                  QStringLiteral("Start Fill Document Prpoperty-7"),
                                  QStringLiteral("Start Fill Get Document Prpoperty-8"),
                                  QStringLiteral("Start Fill Document Prpoperty-8"),
                                  filled.item->attachments->list[0]->savedFilePath,
                                  QStringLiteral("Start Fill Document Prpoperty-9"),
                                  QStringLiteral("Start Fill Document Prpoperty-10"),
                                  QStringLiteral("End Fill Document Property")};
  // The document's target path is a line of its own.
  EXPECT_EQ(TraceLines(logFolder.path(),
                       [](const QString& line) {
                         // Keeps the document filler's lines and absolute paths other than .eml
                         // files, so the document's target path is kept while any MIME copy's path
                         // is left out.
                         return line.contains(QStringLiteral("Fill Document")) ||
                                line.contains(QStringLiteral("Fill Get Document")) ||
                                (line.startsWith(u'/') && !line.endsWith(QStringLiteral(".eml")));
                       }),
            documentLines);
}

// Each class filler writes its start line, a step line after each of its steps, and its end line;
// the log of one class is told from the others' by its start line.
TEST(LogLines, EachClassFillerWritesItsStepLinesInOrder) {
  // The cases give each class's start line, its step count and its end line; the mail filler has
  // eleven steps and writes no end line.
  QTemporaryDir logFolder;
  ASSERT_TRUE(TurnOnLog(logFolder));
  const struct {
    const char* className;
    const char* start;
    std::vector<int> lines;
    const char* end;  // none: empty
  } cases[] = {
      {"GW.MESSAGE.MAIL", "Start Fill Mail Property", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, ""},
      {"GW.MESSAGE.NOTE", "Start Fill Note Property", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "End Fill Note Property"},
      {"GW.MESSAGE.MAIL.NGW.DISCUSS", "Start Fill Discus Note Property", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       "End Fill Discus Note Property"},
      {"GW.MESSAGE.APPOINTMENT", "Start Fill Appointment Property", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       "End Fill Appointment Property"},
      {"GW.MESSAGE.TASK", "Start Fill Task Property", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
       "End Fill Task Property"},
  };
  Mailbox mailbox;
  const std::vector<QString> ids = AddMailOfEachClass(mailbox, cases);
  CQvGWSession session(logFolder.path());
  ASSERT_TRUE(session.logOn());
  mailbox.Open(session);
  // The log grows with every fill, so each class's lines are picked out by its own start text.
  // Each class is filled exactly once, so no class's lines repeat.
  for (size_t i = 0; i < ids.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.className);
    Fill(session, ids[i]);
    const QString start = QString::fromLatin1(c.start);
    const QString end = QString::fromLatin1(c.end);
    QStringList expected{start};
    for (int line : c.lines) expected << start + QStringLiteral("-%1").arg(line);
    // An empty end text means no end line is expected for that class.
    if (!end.isEmpty()) expected << end;
    EXPECT_EQ(TraceLines(logFolder.path(),
                         [&](const QString& line) { return line.startsWith(start) || (!end.isEmpty() && line == end); }),
              expected);
  }
}

// A message GroupWise refuses to write, or to read, fails the item; the log says why, not only
// that, and quotes a subject of millions of characters cut short.
TEST(LogLines, AnItemGroupWiseRefusesLeavesGroupWisesTextInTheLog) {
  struct Case {
    QString subject;
    QString refusal;  // how the text begins
  };
  // "Quarterly " (10 characters) plus three million 'x' plus " figures" (8 characters) makes
  // 3000018 characters, which the expected text gives as its byte length.
  const QString huge = QStringLiteral("Quarterly ") + QString(3'000'000, u'x') + QStringLiteral(" figures");
  const Case cases[] = {
      {QStringLiteral("many parts"), QStringLiteral("The message \"many parts\" cannot be written as a MIME file")},
      {huge, QStringLiteral("The message \"%1\" cannot be read: its subject is 3000018 bytes long").arg(ShownValue(huge))}};
  for (const Case& c : cases) {
    // Traces the subject's size rather than the subject, to tell the two cases apart without
    // printing millions of characters.
    SCOPED_TRACE(c.subject.size());
    QTemporaryDir logFolder;
    ASSERT_TRUE(TurnOnLog(logFolder));
    Mailbox mailbox;
    MessageSpec parts = Mail(c.subject);
    // Without a body of its own: the item cannot be built from its record instead.
    parts.bodyPlain.clear();
    // Both cases share this raw MIME of 20000 parts. For "many parts" it leads to the MIME-write
    // refusal, while the huge subject is refused at reading first.
    parts.rawMime = "Content-Type: multipart/mixed; boundary=b\r\n\r\n";
    for (int i = 0; i < 20000; ++i) parts.rawMime += "--b\r\n\r\nx\r\n";
    const QString id = mailbox.Add(parts);
    CQvGWSession session(logFolder.path());
    ASSERT_TRUE(session.logOn());
    mailbox.Open(session);
    Filled refused = Fill(session, id);
    ASSERT_FALSE(refused.result);
    // The log holds exactly one "Item not read: " line, and it carries the item's full error text.
    EXPECT_EQ(TraceLines(logFolder.path(), [](const QString& line) { return line.startsWith(QStringLiteral("Item not read")); }),
              QStringList{QStringLiteral("Item not read: ") + refused.errorText});
    EXPECT_TRUE(refused.errorText.startsWith(c.refusal)) << refused.errorText.left(500).toStdString();
    // The error text stays under 1000 characters, so a huge subject must appear cut short in it.
    EXPECT_LT(refused.errorText.size(), 1000);
  }
}

}  // namespace
}  // namespace reader::testing
