// An item's recipients.
#include "formats/mapi/prop_ids.h"
#include "platform/outlook/entry_ids.h"
#include "platform/outlook/objects.h"
#include "platform/members/outlook.h"

namespace outlook {
namespace {

namespace id = mapi::id;

// Fixed MAPI values for a new recipient: a To recipient that is a mail user.
constexpr int32_t kRecipientTo = 1;
constexpr int32_t kObjectTypeMailUser = 6;
constexpr int32_t kDisplayTypeMailUser = 0;

void SetText(mapi::PropertyBag& bag, uint16_t tag, const QString& text) {
  bag.Set(tag, mapi::PropValue::Unicode(text.toStdU16String()));
}

}  // namespace

com::Variant Recipients::Call(com::DispId dispId, com::CallKind, const Args& args) {
  if (dispId != member::recipients::kAdd) MemberNotFound();
  // The arguments are name, type and address, in that order; only the name is required.
  const QString address = args.size() > 2 ? args[2].ToString() : QString();
  QString name = Arg(args, 0).ToString();
  QString type = args.size() > 1 ? args[1].ToString() : QString();
  // Add("", "", "a@b") takes "a@b" as its name and, with the type left empty, SMTP as its type.
  if (name.isEmpty()) name = address;
  if (name.isEmpty()) Raise(QStringLiteral("A recipient needs a name or an address."));
  if (type.isEmpty() && !address.isEmpty()) type = QStringLiteral("SMTP");

  auto recipient = std::make_shared<mapi::Recipient>();
  mapi::PropertyBag& props = recipient->props;
  SetText(props, id::kDisplayName, name);
  SetText(props, id::kRecipientDisplayName, name);
  if (!address.isEmpty()) {
    SetText(props, id::kAddrType, type);
    SetText(props, id::kEmailAddress, address);
    // The SMTP address is set only for the SMTP type, compared without regard to case.
    if (type.compare(QLatin1String("SMTP"), Qt::CaseInsensitive) == 0) SetText(props, id::kSmtpAddress, address);
    // Only recipients with an address get the address properties and a one-off entry ID.
    const QByteArray entryId = OneOffEntryId(name, type, address);
    props.Set(id::kEntryId, mapi::PropValue::Binary(mapi::Bytes(entryId.begin(), entryId.end())));
  }
  // A new recipient is always To; RecipientObject's type member changes this afterwards.
  props.Set(id::kRecipientType, mapi::PropValue::Int32(kRecipientTo));
  props.Set(id::kObjectType, mapi::PropValue::Int32(kObjectTypeMailUser));
  props.Set(id::kDisplayType, mapi::PropValue::Int32(kDisplayTypeMailUser));
  // The item and the returned object share the same recipient, so a type set later changes the
  // item's recipient.
  item_->recipients.push_back(recipient);
  return MakeObject<RecipientObject>(session(), std::move(recipient));
}

com::Variant RecipientObject::Call(com::DispId dispId, com::CallKind kind, const Args& args) {
  if (dispId != member::recipient::kType) MemberNotFound();
  if (kind == com::CallKind::PropertyPut) {
    const int32_t type = Arg(args, 0).ToI4();
    // Only 1, 2 and 3 are accepted; any other number raises and leaves the type as it was.
    if (type < 1 || type > 3) Raise(QStringLiteral("Recipient type %1 is not To (1), Cc (2) or Bcc (3).").arg(type));
    recipient_->props.Set(id::kRecipientType, mapi::PropValue::Int32(type));
    return {};
  }
  return com::Variant::I4(recipient_->props.GetInt32(id::kRecipientType));
}

}  // namespace outlook
