/*
 * Wraps one stored message's subject, sender and body, and one recipient, as dispatch objects.
 * Each object copies the fields it answers from the record when it is made, so later reads return
 * those copies. Every Answer runs RequireRead and Expect(0) before it looks at the member id, so a
 * call of the wrong kind or with arguments fails the same way for known and unknown ids.
 */
#include "platform/groupwise/objects/message_parts.h"

#include "platform/groupwise/objects/gw_object.h"
#include "platform/members/groupwise.h"

namespace groupwise {
namespace {

using com::Variant;

class SubjectObject : public GwObject {
 public:
  explicit SubjectObject(const store::MessageRecord& m) : GwObject(ObjectKind::Subject, m.itemId), text_(m.subject) {}

 protected:
  Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    args.Expect(0);
    // The subject has a single member; any other id goes to MemberNotFound.
    if (id != member::subject::kText) MemberNotFound();
    return Variant::BStr(text_);
  }

 private:
  QString text_;
};

class SenderObject : public GwObject {
 public:
  explicit SenderObject(const store::MessageRecord& m)
      : GwObject(ObjectKind::Sender, m.itemId), address_(m.senderAddress), name_(m.senderName), type_(m.senderType) {}

 protected:
  Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    args.Expect(0);
    switch (id) {
      case member::sender::kAddress: return Variant::BStr(address_);
      case member::sender::kDisplayName: return Variant::BStr(name_);
      case member::sender::kAddressType: return Variant::BStr(type_);
      default: MemberNotFound();
    }
  }

 private:
  QString address_, name_, type_;
};

class BodyObject : public GwObject {
 public:
  explicit BodyObject(const store::MessageRecord& m)
      : GwObject(ObjectKind::Body, m.itemId), rtf_(m.bodyRtf), plain_(m.bodyPlain) {}

 protected:
  Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    args.Expect(0);
    switch (id) {
      case member::body::kRtfText: return Variant::BStr(rtf_);
      // The default member is the body's plain text as well.
      case member::body::kPlainText:
      case member::body::kDefaultText: return Variant::BStr(plain_);
      default: MemberNotFound();
    }
  }

 private:
  QString rtf_, plain_;
};

class RecipientObject : public GwObject {
 public:
  // The object is tagged with the item ID the caller passes, not one taken from the recipient
  // record.
  RecipientObject(const store::RecipientRecord& r, const QString& itemId)
      : GwObject(ObjectKind::Recipient, itemId), recipient_(r) {}

 protected:
  Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    args.Expect(0);
    switch (id) {
      case member::recipient::kName: return Variant::BStr(recipient_.name);
      case member::recipient::kAddressType: return Variant::BStr(recipient_.addressType);
      case member::recipient::kAddress: return Variant::BStr(recipient_.address);
      // The recipient type is the only value in this file answered as a 32-bit integer; every
      // other member answers a string.
      case member::recipient::kType: return Variant::I4(recipient_.type);
      default: MemberNotFound();
    }
  }

 private:
  store::RecipientRecord recipient_;
};

}  // namespace

// Each maker builds its object with make_shared and returns it as a plain dispatch pointer, so
// callers see only the dispatch interface.
com::DispatchPtr MakeSubject(const store::MessageRecord& message) { return std::make_shared<SubjectObject>(message); }
com::DispatchPtr MakeSender(const store::MessageRecord& message) { return std::make_shared<SenderObject>(message); }
com::DispatchPtr MakeBody(const store::MessageRecord& message) { return std::make_shared<BodyObject>(message); }
com::DispatchPtr MakeRecipient(const store::RecipientRecord& recipient, const QString& itemId) {
  return std::make_shared<RecipientObject>(recipient, itemId);
}

}  // namespace groupwise
