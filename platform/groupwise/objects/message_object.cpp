// A message: the members every class has, then the members of its class.
#include <optional>

#include "platform/groupwise/file_writer.h"
#include "platform/groupwise/mime_renderer.h"
#include "platform/groupwise/objects/collection.h"
#include "platform/groupwise/objects/gw_object.h"
#include "platform/groupwise/objects/message_class.h"
#include "platform/groupwise/objects/message_parts.h"
#include "platform/groupwise/objects/objects.h"
#include "platform/groupwise/oversized_text.h"
#include "platform/members/groupwise.h"

namespace groupwise {
namespace {

namespace message = member::message;

using com::Variant;
using Record = store::MessageRecord;

// The record is loaded once, when the object is made. class_ is fixed from the class name and
// picks which class table Answer looks in after the common members.
class MessageObject : public GwObject {
 public:
  MessageObject(Office office, Record record)
      : GwObject(ObjectKind::Message, record.itemId),
        office_(std::move(office)),
        record_(std::move(record)),
        class_(ClassifyMessage(record_.className)) {}

 protected:
  Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    // For an oversized record, Subject is answered from the reduced NamedOnly record and ItemId
    // passes through. Every other ID, SaveMime included, goes to RaiseOversizedText before any
    // other handling.
    if (record_.oversized && id == message::kSubject) return ObjectResult(MakeSubject(NamedOnly(record_)));
    if (record_.oversized && id != message::kItemId) RaiseOversizedText(record_);
    // SaveMime is handled before Expect(0) because it is the only member that takes an argument.
    if (id == message::kSaveMime) {
      args.Expect(1);
      SaveMimeFile(*office_, record_, args.Text(0));
      return {};
    }
    args.Expect(0);
    // Common members are tried first, so a class table is consulted only for IDs Common does not
    // answer.
    if (std::optional<Variant> common = Common(id)) return *common;
    std::optional<Variant> own;
    switch (class_) {
      case MessageClass::Mail: own = Mail(id); break;
      case MessageClass::Note:
      case MessageClass::DiscussionNote: own = Note(id); break;
      case MessageClass::Appointment: own = Appointment(id); break;
      case MessageClass::Task: own = Task(id); break;
      case MessageClass::DocumentReference: own = DocumentReference(id); break;
    }
    // An ID that neither Common nor the class table knows raises member-not-found.
    if (!own) MemberNotFound();
    return *own;
  }

 private:
  std::optional<Variant> Common(com::DispId id) {
    switch (id) {
      case message::kAttachments: {
        // Attachments are queried from the office on each read. The count is taken before the
        // vector is moved into the factory.
        std::vector<store::AttachmentRecord> attachments = office_->Attachments(record_);
        size_t count = attachments.size();
        return ObjectResult(std::make_shared<Collection>(
            ObjectKind::AttachmentCollection, record_.itemId, member::attachments::kCount, count,
            [office = office_, attachments = std::move(attachments)](size_t i) { return MakeAttachment(office, attachments[i]); }));
      }
      case message::kBody: return ObjectResult(MakeBody(record_));
      case message::kBoxType: return Variant::I4(record_.boxType);
      case message::kClassName: return Variant::BStr(record_.className);
      case message::kCreated: return DateResult(record_.created, "creation date");
      case message::kExclude: return Variant::Bool(record_.exclude);
      case message::kSenderDisplayText: return Variant::BStr(record_.senderDisplay);
      case message::kItemId: return Variant::BStr(record_.itemId);
      case message::kPriority: return Variant::I4(record_.priority);
      case message::kMailFlag: return Variant::Bool(record_.mailFlag);
      case message::kRecipients: {
        std::vector<store::RecipientRecord> recipients = office_->Recipients(record_.id);
        size_t count = recipients.size();
        return ObjectResult(std::make_shared<Collection>(
            ObjectKind::RecipientCollection, record_.itemId, member::recipients::kCount, count,
            [recipients = std::move(recipients), itemId = record_.itemId](size_t i) { return MakeRecipient(recipients[i], itemId); }));
      }
      case message::kSender: return ObjectResult(MakeSender(record_));
      case message::kSubject: return ObjectResult(MakeSubject(record_));
      default: return std::nullopt;
    }
  }

  // Categories are fetched on each read, and the collection takes the message's item id as its
  // identity.
  Variant Categories() { return ObjectResult(MakeCategories(record_.itemId, office_->MessageCategories(record_.id))); }

  std::optional<Variant> Mail(com::DispId id) {
    switch (id) {
      case member::mail::kCategories: return Categories();
      case member::mail::kDeferredDelivery: return DateResult(record_.deferred, "deferred delivery date");
      case member::mail::kDelivered: return DateResult(record_.delivered, "delivery date");
      case member::mail::kModified: return DateResult(record_.modified, "modification date");
      default: return std::nullopt;
    }
  }

  // Notes and discussion notes answer alike.
  std::optional<Variant> Note(com::DispId id) {
    switch (id) {
      case member::note::kStart: return DateResult(record_.start, "start date");
      case member::note::kCategories: return Categories();
      case member::note::kDelivered: return DateResult(record_.delivered, "delivery date");
      case member::note::kModified: return DateResult(record_.modified, "modification date");
      default: return std::nullopt;
    }
  }

  std::optional<Variant> Appointment(com::DispId id) {
    switch (id) {
      case member::appointment::kModified: return DateResult(record_.modified, "modification date");
      case member::appointment::kEnd: return DateResult(record_.end, "end date");
      case member::appointment::kPlace:
        // Place and busy type are not dates, but a missing value raises a dispatch exception just
        // as DateResult does.
        if (!record_.place) throw com::DispatchException(QStringLiteral("The item has no place."));
        return Variant::BStr(*record_.place);
      case member::appointment::kStart: return DateResult(record_.start, "start date");
      case member::appointment::kAlarm: return DateResult(record_.alarm, "alarm time");
      case member::appointment::kBusyType:
        if (!record_.busyType) throw com::DispatchException(QStringLiteral("The item has no busy type."));
        return Variant::I4(*record_.busyType);
      case member::appointment::kCategories: return Categories();
      case member::appointment::kSecondDeliveryDate:
      // Both the first and the second delivery date answer from the single delivered date.
      case member::appointment::kFirstDeliveryDate: return DateResult(record_.delivered, "delivery date");
      default: return std::nullopt;
    }
  }

  std::optional<Variant> Task(com::DispId id) {
    switch (id) {
      case member::task::kDue: return DateResult(record_.due, "due date");
      case member::task::kStart: return DateResult(record_.start, "start date");
      case member::task::kCategories: return Categories();
      case member::task::kDeferredDelivery: return DateResult(record_.deferred, "deferred delivery date");
      case member::task::kDelivered: return DateResult(record_.delivered, "delivery date");
      case member::task::kCompleted: return DateResult(record_.completed, "completion date");
      case member::task::kPercentComplete:
        if (!record_.percent) throw com::DispatchException(QStringLiteral("The item has no completion percentage."));
        return Variant::I4(*record_.percent);
      default: return std::nullopt;
    }
  }

  std::optional<Variant> DocumentReference(com::DispId id) {
    switch (id) {
      // A reference without a document answers a null object; otherwise the document record is
      // loaded through MakeDocument.
      case member::document_reference::kDocument: return ObjectResult(record_.document ? MakeDocument(office_, *record_.document) : nullptr);
      case member::document_reference::kDelivered: return DateResult(record_.delivered, "delivery date");
      default: return std::nullopt;
    }
  }

  Office office_;
  Record record_;
  MessageClass class_;
};

}  // namespace

com::DispatchPtr MakeMessage(Office office, store::RowId message) {
  // The record is read right away. When MakeMessage runs inside another object's Invoke, such as a
  // collection's Item, a StoreError here becomes a dispatch exception.
  Record record = office->Message(message);
  return std::make_shared<MessageObject>(std::move(office), std::move(record));
}

}  // namespace groupwise
