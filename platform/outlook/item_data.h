// The content of an item while it is open: properties, recipients and attachments, held in
// memory until the item is saved. Recipients and attachments are shared so that their objects
// stay bound to them while others are added or removed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "formats/mapi/message.h"
#include "formats/pst/messaging/store.h"

namespace outlook {

struct ItemData {
  mapi::PropertyBag props;
  std::vector<std::shared_ptr<mapi::Recipient>> recipients;
  std::vector<std::shared_ptr<mapi::Attachment>> attachments;

  // Where a save puts the item: the folder it was added in. Items opened from a file have none.
  pst::messaging::Store* store = nullptr;
  std::optional<pst::ndb::Nid> folder;
  // Set once the item is in its folder; later saves update it there.
  std::optional<pst::ndb::Nid> saved;

  // The content as it leaves the item (saved, copied, written to a file), with what Outlook
  // adds on saving.
  mapi::Message ToMessage() const;
  // Hands the same content to use without copying it: the item's content moves into the message
  // for the call and back afterwards, also when use raises. Nothing may reach the item meanwhile.
  void LendMessage(const std::function<void(const mapi::Message&)>& use);
  // Takes the message's content in place of the item's own; the item keeps its place. Pass a
  // message no longer needed by moving it in: attachments can hold many megabytes.
  void Assign(mapi::Message message);
};

}  // namespace outlook
