// A message: the members every class has, then the members of its class.
#include <optional>

#include "platform/groupwise/file_writer.h"
#include "platform/groupwise/mime_renderer.h"
#include "platform/groupwise/objects/collection.h"
#include "platform/groupwise/objects/gw_object.h"
#include "platform/groupwise/objects/message_class.h"
#include "platform/groupwise/objects/message_parts.h"
#include "platform/groupwise/objects/objects.h"

namespace groupwise {
namespace {

// Members of every message class.
constexpr com::DispId kAttachments = 0x60010001;
constexpr com::DispId kBody = 0x60010002;
constexpr com::DispId kBoxType = 0x60010003;
constexpr com::DispId kClassName = 0x60010004;
constexpr com::DispId kCreated = 0x60010008;
constexpr com::DispId kExclude = 0x60010009;
constexpr com::DispId kSenderDisplay = 0x6001000E;
constexpr com::DispId kItemId = 0x60010012;
constexpr com::DispId kPriority = 0x6001001A;
constexpr com::DispId kMailFlag = 0x6001001C;
constexpr com::DispId kRecipients = 0x6001001E;
constexpr com::DispId kSender = 0x60010029;
constexpr com::DispId kSubject = 0x6001002A;
constexpr com::DispId kSaveMime = 0x60080005;
constexpr com::DispId kAttachmentCount = 0x60010003;
constexpr com::DispId kRecipientCount = 0x60010005;

using com::Variant;
using Record = store::MessageRecord;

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
    if (id == kSaveMime) {
      args.Expect(1);
      SaveMimeFile(*office_, record_, args.Text(0));
      return {};
    }
    args.Expect(0);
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
    if (!own) MemberNotFound();
    return *own;
  }

 private:
  std::optional<Variant> Common(com::DispId id) {
    switch (id) {
      case kAttachments: {
        std::vector<store::AttachmentRecord> attachments = office_->Attachments(record_.id);
        size_t count = attachments.size();
        return ObjectResult(std::make_shared<Collection>(
            ObjectKind::AttachmentCollection, record_.itemId, kAttachmentCount, count,
            [office = office_, attachments = std::move(attachments)](size_t i) { return MakeAttachment(office, attachments[i]); }));
      }
      case kBody: return ObjectResult(MakeBody(record_));
      case kBoxType: return Variant::I4(record_.boxType);
      case kClassName: return Variant::BStr(record_.className);
      case kCreated: return DateResult(record_.created, "creation date");
      case kExclude: return Variant::Bool(record_.exclude);
      case kSenderDisplay: return Variant::BStr(record_.senderDisplay);
      case kItemId: return Variant::BStr(record_.itemId);
      case kPriority: return Variant::I4(record_.priority);
      case kMailFlag: return Variant::Bool(record_.mailFlag);
      case kRecipients: {
        std::vector<store::RecipientRecord> recipients = office_->Recipients(record_.id);
        size_t count = recipients.size();
        return ObjectResult(std::make_shared<Collection>(
            ObjectKind::RecipientCollection, record_.itemId, kRecipientCount, count,
            [recipients = std::move(recipients), itemId = record_.itemId](size_t i) { return MakeRecipient(recipients[i], itemId); }));
      }
      case kSender: return ObjectResult(MakeSender(record_));
      case kSubject: return ObjectResult(MakeSubject(record_));
      default: return std::nullopt;
    }
  }

  Variant Categories() { return ObjectResult(MakeCategories(record_.itemId, office_->MessageCategories(record_.id))); }

  std::optional<Variant> Mail(com::DispId id) {
    switch (id) {
      case 0x60040000: return Categories();
      case 0x60040007: return DateResult(record_.deferred, "deferred delivery date");
      case 0x60050000: return DateResult(record_.delivered, "delivery date");
      case 0x60080007: return DateResult(record_.modified, "modification date");
      default: return std::nullopt;
    }
  }

  // Notes and discussion notes answer alike.
  std::optional<Variant> Note(com::DispId id) {
    switch (id) {
      case 0x6003000B: return DateResult(record_.start, "start date");
      case 0x60050000: return Categories();
      case 0x60060000: return DateResult(record_.delivered, "delivery date");
      case 0x60090007: return DateResult(record_.modified, "modification date");
      default: return std::nullopt;
    }
  }

  std::optional<Variant> Appointment(com::DispId id) {
    switch (id) {
      case 0x60020000: return DateResult(record_.modified, "modification date");
      case 0x60030007: return DateResult(record_.end, "end date");
      case 0x6003000C:
        if (!record_.place) throw com::DispatchException(QStringLiteral("The item has no place."));
        return Variant::BStr(*record_.place);
      case 0x6003000E: return DateResult(record_.start, "start date");
      case 0x60050000: return DateResult(record_.alarm, "alarm time");
      case 0x60050006:
        if (!record_.busyType) throw com::DispatchException(QStringLiteral("The item has no busy type."));
        return Variant::I4(*record_.busyType);
      case 0x60060000: return Categories();
      case 0x60060008:
      case 0x60070000: return DateResult(record_.delivered, "delivery date");
      default: return std::nullopt;
    }
  }

  std::optional<Variant> Task(com::DispId id) {
    switch (id) {
      case 0x60030008: return DateResult(record_.due, "due date");
      case 0x6003000F: return DateResult(record_.start, "start date");
      case 0x60050000: return Categories();
      case 0x60050008: return DateResult(record_.deferred, "deferred delivery date");
      case 0x60060000: return DateResult(record_.delivered, "delivery date");
      case 0x60090005: return DateResult(record_.completed, "completion date");
      case 0x60090006:
        if (!record_.percent) throw com::DispatchException(QStringLiteral("The item has no completion percentage."));
        return Variant::I4(*record_.percent);
      default: return std::nullopt;
    }
  }

  std::optional<Variant> DocumentReference(com::DispId id) {
    switch (id) {
      case 0x60030000: return ObjectResult(record_.document ? MakeDocument(office_, *record_.document) : nullptr);
      case 0x60050000: return DateResult(record_.delivered, "delivery date");
      default: return std::nullopt;
    }
  }

  Office office_;
  Record record_;
  MessageClass class_;
};

}  // namespace

com::DispatchPtr MakeMessage(Office office, store::RowId message) {
  Record record = office->Message(message);
  return std::make_shared<MessageObject>(std::move(office), std::move(record));
}

}  // namespace groupwise
