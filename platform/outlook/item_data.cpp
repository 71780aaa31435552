/*
 * Moves an open item's content between its shared form and a mapi::Message. ToMessage copies it
 * out, LendMessage moves it into a message for one call and back, and Assign replaces it. Contacts
 * in LendMessage take the copying path instead.
 */
#include "platform/outlook/item_data.h"

#include "platform/outlook/contact_item.h"

namespace outlook {

mapi::Message ItemData::ToMessage() const {
  mapi::Message message;
  message.props = props;
  for (const auto& recipient : recipients) message.recipients.push_back(*recipient);
  for (const auto& attachment : attachments) message.attachments.push_back(*attachment);
  // Names are completed on the copy only; the item's own props stay as they are.
  if (IsContact(message.props)) CompleteContactNames(message.props);
  return message;
}

void ItemData::LendMessage(const std::function<void(const mapi::Message&)>& use) {
  // A contact leaves with names the item itself does not hold; it is small, so it is copied.
  if (IsContact(props)) {
    use(ToMessage());
    return;
  }
  class Loan {
   public:
    explicit Loan(ItemData& item) : item_(item) {
      message_.props = std::move(item.props);
      message_.recipients.reserve(item.recipients.size());
      for (const auto& recipient : item.recipients) message_.recipients.push_back(std::move(*recipient));
      message_.attachments.reserve(item.attachments.size());
      for (const auto& attachment : item.attachments) message_.attachments.push_back(std::move(*attachment));
    }
    // Runs also when use throws, since loan is a local; it restores each value by index, so use
    // must not change the item's recipient or attachment count.
    ~Loan() {
      item_.props = std::move(message_.props);
      for (size_t i = 0; i < item_.recipients.size(); ++i) *item_.recipients[i] = std::move(message_.recipients[i]);
      for (size_t i = 0; i < item_.attachments.size(); ++i) *item_.attachments[i] = std::move(message_.attachments[i]);
    }
    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;
    const mapi::Message& message() const { return message_; }

   private:
    ItemData& item_;
    mapi::Message message_;
  };
  const Loan loan(*this);
  use(loan.message());
}

void ItemData::Assign(mapi::Message message) {
  props = std::move(message.props);
  recipients.clear();
  attachments.clear();
  // Each entry gets a new shared object, so objects still holding the old pointers no longer reach
  // the item.
  for (auto& recipient : message.recipients) recipients.push_back(std::make_shared<mapi::Recipient>(std::move(recipient)));
  for (auto& attachment : message.attachments)
    attachments.push_back(std::make_shared<mapi::Attachment>(std::move(attachment)));
}

}  // namespace outlook
