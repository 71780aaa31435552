#include "platform/outlook/item_data.h"

#include "platform/outlook/contact_item.h"

namespace outlook {

mapi::Message ItemData::ToMessage() const {
  mapi::Message message;
  message.props = props;
  for (const auto& recipient : recipients) message.recipients.push_back(*recipient);
  for (const auto& attachment : attachments) message.attachments.push_back(*attachment);
  if (IsContact(message.props)) CompleteContactNames(message.props);
  return message;
}

void ItemData::Assign(const mapi::Message& message) {
  props = message.props;
  recipients.clear();
  attachments.clear();
  for (const auto& recipient : message.recipients) recipients.push_back(std::make_shared<mapi::Recipient>(recipient));
  for (const auto& attachment : message.attachments) attachments.push_back(std::make_shared<mapi::Attachment>(attachment));
}

}  // namespace outlook
