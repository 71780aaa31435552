// Every member the callers use, per object kind and message class, on the small fixture:
// the result type and value, the object kind, "no object", or the raise.
#include <gtest/gtest.h>

#include <functional>

#include "platform/com/prog_id_registry.h"
#include "platform/groupwise/objects/gw_object.h"
#include "platform/groupwise/tests/fixture.h"
#include "platform/members/groupwise.h"

namespace groupwise {
namespace {

using com::CallKind;
using com::DispatchDriver;
using com::Variant;
using com::VarType;

// An ID that no kind of object answers.
constexpr com::DispId kNoSuchMember = 0x60099999;

// One row's expected outcome. What chooses how Check judges the call. Value is used only by
// What::Value, kind only by What::Object, and status only by What::OleRaise. The defaults fill the
// unused fields.
struct Expect {
  enum class What { Value, Object, NoObject, DispatchRaise, OleRaise } what;
  Variant value;
  ObjectKind kind = ObjectKind::Session;
  int32_t status = 0;
};

// A brace-initialised Value expectation: kind and status keep their unused defaults. Text, Long
// and Date wrap the matching variant type, and Check compares that type as well as the value.
Expect Is(Variant v) { return {Expect::What::Value, std::move(v)}; }
Expect Text(const QString& s) { return Is(Variant::BStr(s)); }
Expect Long(int32_t v) { return Is(Variant::I4(v)); }
Expect Date(double v) { return Is(Variant::Date(v)); }
// Expects a dispatch object whose GwObject kind matches.
Expect Object(ObjectKind kind) { return {Expect::What::Object, {}, kind}; }
// Expects a result for which IsNoObject is true.
Expect NoObject() { return {Expect::What::NoObject, {}}; }
// Expects a DispatchException; Check also requires its message to be non-empty.
Expect Raises() { return {Expect::What::DispatchRaise, {}}; }
// Expects an OleException with the member-not-found status. The Session kind is filler.
Expect NotFound() { return {Expect::What::OleRaise, {}, ObjectKind::Session, com::status::kMemberNotFound}; }

// The objects the rows call members on, each reached from Ann's account the way callers do.
class Objects {
 public:
  // Logs in online as ann. Every accessor below starts from this account, so all rows share one
  // login.
  Objects() {
    account_ = fixture::OnlineLogin(QStringLiteral("ann"), QString::fromLatin1(fixture::kAnnPassword));
  }

  // Each accessor walks down from the account again and returns a new driver, so a row's target
  // never depends on what an earlier row fetched.
  DispatchDriver& account() { return account_; }
  DispatchDriver Root() { return fixture::GetObject(account_, member::account::kRootFolder); }
  // The root driver is held in a local while its child collection is read.
  DispatchDriver RootChildren() {
    DispatchDriver root = Root();
    return fixture::GetObject(root, member::folder::kChildFolders);
  }
  // Index is 1-based, as the rows show: item 0 and count + 1 raise. Folder(1) is the mailbox (type
  // 1) and Folder(2) the contacts folder (type 14).
  DispatchDriver Folder(int index) {
    DispatchDriver children = RootChildren();
    return fixture::ItemOf(children, index);
  }
  // The first child folder of the mailbox. Its child-folder collection exists but holds no
  // folders.
  DispatchDriver Leaf() {
    DispatchDriver mailbox = Folder(1);
    DispatchDriver children = fixture::GetObject(mailbox, member::folder::kChildFolders);
    return fixture::ItemOf(children, 1);
  }
  DispatchDriver LeafChildren() {
    DispatchDriver leaf = Leaf();
    return fixture::GetObject(leaf, member::folder::kChildFolders);
  }
  // The message collection of the mailbox, which the rows expect to count 6.
  DispatchDriver Messages() {
    DispatchDriver mailbox = Folder(1);
    return fixture::GetObject(mailbox, member::folder::kMessages);
  }
  // Reaches a message by the account's item-ID method rather than through folders, so trash items
  // are found too.
  DispatchDriver Message(const QString& itemId) {
    return DispatchDriver(account_.Method(member::account::kMessageById, VarType::Dispatch, {Variant::BStr(itemId)}).ToDispatch());
  }
  // An object-valued member of a message, such as its subject, sender, body, recipients,
  // attachments or categories.
  DispatchDriver Part(const QString& itemId, com::DispId id) {
    DispatchDriver message = Message(itemId);
    return fixture::GetObject(message, id);
  }
  // The 1-based element of one of a message's collections.
  DispatchDriver Element(const QString& itemId, com::DispId collection, int index) {
    DispatchDriver items = Part(itemId, collection);
    return fixture::ItemOf(items, index);
  }
  DispatchDriver Trash() { return fixture::GetObject(account_, member::account::kTrash); }
  DispatchDriver TrashEntries() {
    DispatchDriver trash = Trash();
    return fixture::GetObject(trash, member::trash::kEntries);
  }
  // The first and, per the rows, only trash entry.
  DispatchDriver TrashEntry() {
    DispatchDriver entries = TrashEntries();
    return fixture::ItemOf(entries, 1);
  }
  // The entries of the system address book reached from the account.
  DispatchDriver SystemEntries() {
    DispatchDriver book = fixture::GetObject(account_, member::account::kSystemAddressBook);
    return fixture::GetObject(book, member::address_book::kEntries);
  }
  DispatchDriver SystemEntry(int index) {
    DispatchDriver entries = SystemEntries();
    return fixture::ItemOf(entries, index);
  }
  // The entries of the address book that belongs to the contacts folder, not the system book.
  DispatchDriver ContactEntry(int index) {
    DispatchDriver contacts = Folder(2);
    DispatchDriver book = fixture::GetObject(contacts, member::folder::kAddressBook);
    DispatchDriver entries = fixture::GetObject(book, member::address_book::kEntries);
    return fixture::ItemOf(entries, index);
  }
  // The field collection of the first contact entry.
  DispatchDriver Fields() {
    DispatchDriver entry = ContactEntry(1);
    return fixture::GetObject(entry, member::entry::kFields);
  }
  DispatchDriver Field(int index) {
    DispatchDriver fields = Fields();
    return fixture::ItemOf(fields, index);
  }

 private:
  // Kept for the object's lifetime, so every driver handed out descends from this one login.
  DispatchDriver account_;
};

// One call and its expected outcome. target builds the object from Objects and the fixture's
// names. member, call kind and args go unchanged to Invoke.
struct Row {
  const char* label;
  std::function<DispatchDriver(Objects&, const fixture::Names&)> target;
  com::DispId member;
  CallKind call;
  std::vector<Variant> args;
  Expect expect;
};

// Runs one row and judges its result or the exception it raises against the row's Expect.
void Check(const Row& row, Objects& objects, const fixture::Names& names) {
  // Failures inside this call are labelled with the row's label.
  SCOPED_TRACE(row.label);
  DispatchDriver target = row.target(objects, names);
  // ASSERT only returns from Check, so the remaining rows still run.
  ASSERT_TRUE(target);
  try {
    // The call kind picks get, put or method. This lets a row check that a member refuses the
    // wrong kind: kRootFolder by put must be not-found.
    Variant result = target.object()->Invoke(row.member, row.call, row.args);
    switch (row.expect.what) {
      case Expect::What::Value:
        // The type is checked on its own, so an equal number in another variant type still fails.
        EXPECT_EQ(result.type(), row.expect.value.type());
        EXPECT_TRUE(result == row.expect.value) << result.ToString().toStdString();
        break;
      case Expect::What::Object: {
        // A no-object result would give no dispatch to cast.
        ASSERT_FALSE(result.IsNoObject());
        // Only this layer's GwObject carries a kind; any other dispatch fails the next assertion.
        auto* object = dynamic_cast<GwObject*>(result.ToDispatch().get());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->kind(), row.expect.kind) << KindName(object->kind());
        break;
      }
      case Expect::What::NoObject: EXPECT_TRUE(result.IsNoObject()); break;
      // Reached when a raise was expected and the call returned, since both raise kinds land here.
      default: ADD_FAILURE() << "returned where a raise was expected";
    }
  } catch (const com::DispatchException& e) {
    // A dispatch raise counts only when the row expected one; its text is printed to help find the
    // cause.
    EXPECT_EQ(row.expect.what, Expect::What::DispatchRaise) << e.ErrorMessage().toStdString();
    EXPECT_FALSE(e.ErrorMessage().isEmpty());
  } catch (const com::OleException& e) {
    // The status is printed in hex, the usual form for such codes.
    EXPECT_EQ(row.expect.what, Expect::What::OleRaise) << std::hex << e.status();
    EXPECT_EQ(e.status(), row.expect.status) << std::hex << e.status();
  }
}

// Short names keep each table row on one line.
constexpr CallKind Get = CallKind::PropertyGet;
constexpr CallKind Call = CallKind::Method;
constexpr CallKind Put = CallKind::PropertyPut;

// Wraps an expression into a capture-free target, so the expression can use only o and n. The void
// casts silence unused-parameter warnings for rows that use one or neither.
#define ON(expr) [](Objects& o, const fixture::Names& n) -> DispatchDriver { (void)o; (void)n; return expr; }

// I4 and S build the usual argument types; S reads its text as UTF-8.
Variant I4(int v) { return Variant::I4(v); }
Variant S(const char* s) { return Variant::BStr(QString::fromUtf8(s)); }

// Built from the fixture's names because item IDs exist only once the fixture is made.
std::vector<Row> Rows(const fixture::Names& n) {
  // Rows run in this order on one Objects. Each expected value is what the fixture holds: a
  // message count of 6 means item 6 returns and item 7 raises. Rows probe more than values: a
  // short index is accepted like a long one, and members from another class's table answer
  // not-found. Session rows create their own session by ProgID instead of using the login.
  return {
      // Session
      {"session multi-login address books", ON(DispatchDriver(com::CreateObject(QStringLiteral("NovellGroupwareSession")))), member::session::kMultiLoginAddressBooks, Put, {Variant::Bool(true)}, Is({})},
      {"session unknown member", ON(DispatchDriver(com::CreateObject(QStringLiteral("NovellGroupwareSession")))), kNoSuchMember, Call, {}, NotFound()},
      // Account
      {"account root folder", ON(o.account()), member::account::kRootFolder, Get, {}, Object(ObjectKind::Folder)},
      {"account root folder by put", ON(o.account()), member::account::kRootFolder, Put, {I4(1)}, NotFound()},
      {"account system address book", ON(o.account()), member::account::kSystemAddressBook, Get, {}, Object(ObjectKind::AddressBook)},
      {"account trash", ON(o.account()), member::account::kTrash, Get, {}, Object(ObjectKind::Trash)},
      {"proxy with right", ON(o.account()), member::account::kOpenProxy, Call, {S("Ben Bell")}, Object(ObjectKind::Account)},
      {"proxy of own mailbox", ON(o.account()), member::account::kOpenProxy, Call, {S("ann ames")}, Object(ObjectKind::Account)},
      {"proxy without right", ON(o.account()), member::account::kOpenProxy, Call, {S("Cy Cole")}, Raises()},
      {"proxy of an entry without mailbox", ON(o.account()), member::account::kOpenProxy, Call, {S("Dora External")}, NoObject()},
      {"message by item ID", ON(o.account()), member::account::kMessageById, Call, {Variant::BStr(n.mailId)}, Object(ObjectKind::Message)},
      {"trash message by item ID", ON(o.account()), member::account::kMessageById, Call, {Variant::BStr(n.trashId)}, Object(ObjectKind::Message)},
      {"another user's item ID", ON(o.account()), member::account::kMessageById, Call, {Variant::BStr(n.benMailId)}, Raises()},
      {"unknown item ID", ON(o.account()), member::account::kMessageById, Call, {S("NO.SUCH.ITEM")}, Raises()},
      {"login argument count", ON(o.account()), member::account::kMessageById, Call, {}, {Expect::What::OleRaise, {}, ObjectKind::Session, com::status::kBadParamCount}},
      // Folders and collections
      {"root name", ON(o.Root()), member::folder::kName, Get, {}, Text(QStringLiteral("Ann Ames"))},
      {"root type", ON(o.Root()), member::folder::kType, Get, {}, Long(2)},
      {"root child folders", ON(o.Root()), member::folder::kChildFolders, Get, {}, Object(ObjectKind::FolderCollection)},
      {"root has no address book", ON(o.Root()), member::folder::kAddressBook, Get, {}, NoObject()},
      {"child folder count", ON(o.RootChildren()), member::folders::kCount, Get, {}, Long(2)},
      {"child folder item", ON(o.RootChildren()), member::folders::kItem, Call, {I4(2)}, Object(ObjectKind::Folder)},
      {"child folder item by get", ON(o.RootChildren()), member::folders::kItem, Get, {I4(1)}, Object(ObjectKind::Folder)},
      {"child folder item 0", ON(o.RootChildren()), member::folders::kItem, Call, {I4(0)}, Raises()},
      {"child folder item past count", ON(o.RootChildren()), member::folders::kItem, Call, {I4(3)}, Raises()},
      {"leaf has an empty collection", ON(o.Leaf()), member::folder::kChildFolders, Get, {}, Object(ObjectKind::FolderCollection)},
      {"leaf collection count", ON(o.LeafChildren()), member::folders::kCount, Get, {}, Long(0)},
      {"mailbox type", ON(o.Folder(1)), member::folder::kType, Get, {}, Long(1)},
      {"mailbox messages", ON(o.Folder(1)), member::folder::kMessages, Get, {}, Object(ObjectKind::MessageCollection)},
      {"message count", ON(o.Messages()), member::messages::kCount, Get, {}, Long(6)},
      {"message item", ON(o.Messages()), member::messages::kItem, Call, {I4(6)}, Object(ObjectKind::Message)},
      {"message item from a short", ON(o.Messages()), member::messages::kItem, Call, {Variant::I2(1)}, Object(ObjectKind::Message)},
      {"message item past count", ON(o.Messages()), member::messages::kItem, Call, {I4(7)}, Raises()},
      {"contacts type", ON(o.Folder(2)), member::folder::kType, Get, {}, Long(14)},
      {"contacts address book", ON(o.Folder(2)), member::folder::kAddressBook, Get, {}, Object(ObjectKind::AddressBook)},
      // Trash
      {"trash name", ON(o.Trash()), member::trash::kName, Get, {}, Text(QStringLiteral("Trash"))},
      {"trash entries", ON(o.Trash()), member::trash::kEntries, Get, {}, Object(ObjectKind::TrashEntryCollection)},
      {"trash entry count", ON(o.TrashEntries()), member::trash_entries::kCount, Get, {}, Long(1)},
      {"trash entry item", ON(o.TrashEntries()), member::trash_entries::kItem, Call, {I4(1)}, Object(ObjectKind::TrashEntry)},
      {"trash entry item 2", ON(o.TrashEntries()), member::trash_entries::kItem, Call, {I4(2)}, Raises()},
      {"trash entry message", ON(o.TrashEntry()), member::trash_entry::kMessage, Get, {}, Object(ObjectKind::Message)},
      // Members of every message
      {"attachments", ON(o.Message(n.mailId)), member::message::kAttachments, Get, {}, Object(ObjectKind::AttachmentCollection)},
      {"body", ON(o.Message(n.mailId)), member::message::kBody, Get, {}, Object(ObjectKind::Body)},
      {"box type", ON(o.Message(n.mailId)), member::message::kBoxType, Get, {}, Long(1)},
      {"class name", ON(o.Message(n.mailId)), member::message::kClassName, Get, {}, Text(QStringLiteral("GW.MESSAGE.MAIL"))},
      {"creation date", ON(o.Message(n.mailId)), member::message::kCreated, Get, {}, Date(45000.25)},
      {"exclude flag", ON(o.Message(n.mailId)), member::message::kExclude, Get, {}, Is(Variant::Bool(false))},
      {"sender display", ON(o.Message(n.mailId)), member::message::kSenderDisplayText, Get, {}, Text(QStringLiteral("Ben Bell"))},
      {"item ID", ON(o.Message(n.mailId)), member::message::kItemId, Get, {}, Text(n.mailId)},
      {"priority", ON(o.Message(n.mailId)), member::message::kPriority, Get, {}, Long(3)},
      {"mail flag", ON(o.Message(n.mailId)), member::message::kMailFlag, Get, {}, Is(Variant::Bool(true))},
      {"recipients", ON(o.Message(n.mailId)), member::message::kRecipients, Get, {}, Object(ObjectKind::RecipientCollection)},
      {"sender", ON(o.Message(n.mailId)), member::message::kSender, Get, {}, Object(ObjectKind::Sender)},
      {"subject", ON(o.Message(n.mailId)), member::message::kSubject, Get, {}, Object(ObjectKind::Subject)},
      // Mail
      {"mail categories", ON(o.Message(n.mailId)), member::mail::kCategories, Get, {}, Object(ObjectKind::CategoryCollection)},
      {"mail deferred", ON(o.Message(n.mailId)), member::mail::kDeferredDelivery, Get, {}, Date(45002.0)},
      {"mail delivered", ON(o.Message(n.mailId)), member::mail::kDelivered, Get, {}, Date(45000.5)},
      {"mail modified", ON(o.Message(n.mailId)), member::mail::kModified, Get, {}, Date(45001.0)},
      {"mail has no document", ON(o.Message(n.mailId)), member::document_reference::kDocument, Get, {}, NotFound()},
      {"date the item lacks", ON(o.Message(n.trashId)), member::mail::kDeferredDelivery, Get, {}, Raises()},
      {"subject text", ON(o.Part(n.mailId, member::message::kSubject)), member::subject::kText, Get, {}, Text(QStringLiteral(" Quarterly plan "))},
      {"sender address", ON(o.Part(n.mailId, member::message::kSender)), member::sender::kAddress, Get, {}, Text(QStringLiteral("ben@test.example"))},
      {"sender name", ON(o.Part(n.mailId, member::message::kSender)), member::sender::kDisplayName, Get, {}, Text(QStringLiteral("Ben Bell"))},
      {"sender type", ON(o.Part(n.mailId, member::message::kSender)), member::sender::kAddressType, Get, {}, Text(QStringLiteral("NGW"))},
      {"body RTF", ON(o.Part(n.mailId, member::message::kBody)), member::body::kRtfText, Get, {}, Text(QStringLiteral("{\\rtf1 rtf body}"))},
      {"body plain", ON(o.Part(n.mailId, member::message::kBody)), member::body::kPlainText, Get, {}, Text(QStringLiteral("plain body"))},
      {"body default", ON(o.Part(n.mailId, member::message::kBody)), member::body::kDefaultText, Get, {}, Text(QStringLiteral("plain body"))},
      {"recipient count", ON(o.Part(n.mailId, member::message::kRecipients)), member::recipients::kCount, Get, {}, Long(3)},
      {"recipient name", ON(o.Element(n.mailId, member::message::kRecipients, 3)), member::recipient::kName, Get, {}, Text(QStringLiteral("Dora"))},
      {"recipient address type", ON(o.Element(n.mailId, member::message::kRecipients, 3)), member::recipient::kAddressType, Get, {}, Text(QStringLiteral("SMTP"))},
      {"recipient address", ON(o.Element(n.mailId, member::message::kRecipients, 3)), member::recipient::kAddress, Get, {}, Text(QStringLiteral("dora@test.example"))},
      {"recipient type", ON(o.Element(n.mailId, member::message::kRecipients, 3)), member::recipient::kType, Get, {}, Long(2)},
      {"recipient item 4", ON(o.Part(n.mailId, member::message::kRecipients)), member::recipients::kItem, Call, {I4(4)}, Raises()},
      {"attachment count", ON(o.Part(n.mailId, member::message::kAttachments)), member::attachments::kCount, Get, {}, Long(5)},
      {"attachment name", ON(o.Element(n.mailId, member::message::kAttachments, 2)), member::attachment::kName, Get, {}, Text(QStringLiteral("pic.png"))},
      {"attachment size", ON(o.Element(n.mailId, member::message::kAttachments, 2)), member::attachment::kSize, Get, {}, Long(9)},
      {"attachment type", ON(o.Element(n.mailId, member::message::kAttachments, 2)), member::attachment::kType, Get, {}, Long(1)},
      {"attachment MIME type", ON(o.Element(n.mailId, member::message::kAttachments, 2)), member::attachment::kMimeType, Get, {}, Text(QStringLiteral("image/png"))},
      {"attachment content ID", ON(o.Element(n.mailId, member::message::kAttachments, 2)), member::attachment::kContentId, Get, {}, Text(QStringLiteral("pic1"))},
      {"file has no embedded message", ON(o.Element(n.mailId, member::message::kAttachments, 2)), member::attachment::kEmbeddedMessage, Get, {}, NoObject()},
      {"embedded attachment type", ON(o.Element(n.mailId, member::message::kAttachments, 4)), member::attachment::kType, Get, {}, Long(2)},
      {"embedded message", ON(o.Element(n.mailId, member::message::kAttachments, 4)), member::attachment::kEmbeddedMessage, Get, {}, Object(ObjectKind::Message)},
      {"category count", ON(o.Part(n.mailId, member::mail::kCategories)), member::categories::kCount, Get, {}, Long(2)},
      {"category name", ON(o.Element(n.mailId, member::mail::kCategories, 2)), member::category::kName, Get, {}, Text(QStringLiteral("Blue"))},
      // Appointment
      {"appointment modified", ON(o.Message(n.appointmentId)), member::appointment::kModified, Get, {}, Date(45001.0)},
      {"appointment end", ON(o.Message(n.appointmentId)), member::appointment::kEnd, Get, {}, Date(45010.5)},
      {"appointment place", ON(o.Message(n.appointmentId)), member::appointment::kPlace, Get, {}, Text(QStringLiteral("Room 1"))},
      {"appointment start", ON(o.Message(n.appointmentId)), member::appointment::kStart, Get, {}, Date(45010.375)},
      {"appointment alarm", ON(o.Message(n.appointmentId)), member::appointment::kAlarm, Get, {}, Date(45010.36)},
      {"appointment busy type", ON(o.Message(n.appointmentId)), member::appointment::kBusyType, Get, {}, Long(2)},
      {"appointment categories", ON(o.Message(n.appointmentId)), member::appointment::kCategories, Get, {}, Object(ObjectKind::CategoryCollection)},
      {"appointment delivered (16)", ON(o.Message(n.appointmentId)), member::appointment::kSecondDeliveryDate, Get, {}, Date(45000.5)},
      {"appointment delivered (12)", ON(o.Message(n.appointmentId)), member::appointment::kFirstDeliveryDate, Get, {}, Date(45000.5)},
      {"appointment has no mail categories", ON(o.Message(n.appointmentId)), member::mail::kCategories, Get, {}, NotFound()},
      // Task
      {"task box type", ON(o.Message(n.taskId)), member::message::kBoxType, Get, {}, Long(4)},
      {"task due", ON(o.Message(n.taskId)), member::task::kDue, Get, {}, Date(45020.0)},
      {"task start", ON(o.Message(n.taskId)), member::task::kStart, Get, {}, Date(45003.0)},
      {"task categories", ON(o.Message(n.taskId)), member::task::kCategories, Get, {}, Object(ObjectKind::CategoryCollection)},
      {"task deferred", ON(o.Message(n.taskId)), member::task::kDeferredDelivery, Get, {}, Date(45002.5)},
      {"task delivered", ON(o.Message(n.taskId)), member::task::kDelivered, Get, {}, Date(45000.5)},
      {"task completed", ON(o.Message(n.taskId)), member::task::kCompleted, Get, {}, Date(45019.0)},
      {"task percent", ON(o.Message(n.taskId)), member::task::kPercentComplete, Get, {}, Long(40)},
      // Note and discussion note
      {"note start", ON(o.Message(n.noteId)), member::note::kStart, Get, {}, Date(45004.0)},
      {"note categories", ON(o.Message(n.noteId)), member::note::kCategories, Get, {}, Object(ObjectKind::CategoryCollection)},
      {"note delivered", ON(o.Message(n.noteId)), member::note::kDelivered, Get, {}, Date(45000.5)},
      {"note modified", ON(o.Message(n.noteId)), member::note::kModified, Get, {}, Date(45001.0)},
      {"discussion class as stored", ON(o.Message(n.discussionId)), member::message::kClassName, Get, {}, Text(QStringLiteral("gw.message.mail.ngw.discuss "))},
      {"discussion start", ON(o.Message(n.discussionId)), member::note::kStart, Get, {}, Date(45005.0)},
      {"discussion modified", ON(o.Message(n.discussionId)), member::note::kModified, Get, {}, Date(45001.0)},
      // Document reference
      {"document", ON(o.Message(n.documentId)), member::document_reference::kDocument, Get, {}, Object(ObjectKind::Document)},
      {"document delivered", ON(o.Message(n.documentId)), member::document_reference::kDelivered, Get, {}, Date(45000.5)},
      {"document file", ON(o.Part(n.documentId, member::document_reference::kDocument)), member::document::kFile, Get, {}, Object(ObjectKind::DocumentFile)},
      // Address books
      {"system entry count", ON(o.SystemEntries()), member::entries::kCount, Get, {}, Long(4)},
      {"system entry item", ON(o.SystemEntries()), member::entries::kItem, Call, {I4(2)}, Object(ObjectKind::Entry)},
      {"entry index 0", ON(o.SystemEntries()), member::entries::kItem, Call, {I4(0)}, Raises()},
      {"entry index -1", ON(o.SystemEntries()), member::entries::kItem, Call, {I4(-1)}, Raises()},
      {"system entry text", ON(o.SystemEntry(2)), member::entry::kDisplayText, Get, {}, Text(QStringLiteral("Ben Bell"))},
      {"entry display text", ON(o.ContactEntry(1)), member::entry::kDisplayText, Get, {}, Text(QStringLiteral("Erin Evans"))},
      {"entry name", ON(o.ContactEntry(1)), member::entry::kName, Get, {}, Text(QStringLiteral("Erin"))},
      {"entry categories", ON(o.ContactEntry(1)), member::entry::kCategories, Get, {}, Object(ObjectKind::CategoryCollection)},
      {"entry has photo", ON(o.ContactEntry(1)), member::entry::kHasPhoto, Get, {}, Is(Variant::Bool(true))},
      {"entry without photo", ON(o.ContactEntry(2)), member::entry::kHasPhoto, Get, {}, Is(Variant::Bool(false))},
      {"entry empty display text", ON(o.ContactEntry(2)), member::entry::kDisplayText, Get, {}, Text(QString())},
      {"entry fields", ON(o.ContactEntry(1)), member::entry::kFields, Get, {}, Object(ObjectKind::FieldCollection)},
      {"field count", ON(o.Fields()), member::fields::kCount, Get, {}, Long(2)},
      {"field by index", ON(o.Fields()), member::fields::kItem, Call, {I4(2), I4(1)}, Object(ObjectKind::Field)},
      {"field by name", ON(o.Fields()), member::fields::kItem, Call, {S("Birthday"), I4(1)}, Object(ObjectKind::Field)},
      {"field the entry lacks", ON(o.Fields()), member::fields::kItem, Call, {S("Spouse"), I4(1)}, Raises()},
      {"field name", ON(o.Field(2)), member::field::kName, Get, {}, Text(QStringLiteral("Birthday"))},
      {"field value", ON(o.Field(2)), member::field::kValue, Get, {}, Text(QStringLiteral("5/12/1970 10:30:15 PM"))},
  };
}

// Build runs first: Objects logs in on construction, and the rows read the items Build made.
TEST(GroupWiseApi, EveryMemberAnswersAsTheCallersRelyOn) {
  const fixture::Names& names = fixture::Build();
  Objects objects;
  // Every row runs even after another row fails, since Check stops only its own row.
  for (const Row& row : Rows(names)) Check(row, objects, names);
}

}  // namespace
}  // namespace groupwise
