// A message as the engines exchange it: properties, recipient rows and attachments, each
// attachment either data (PR_ATTACH_DATA_BIN in its properties) or an embedded message.
#pragma once

#include <memory>
#include <vector>

#include "formats/mapi/prop_value.h"

namespace mapi {

struct Message;

struct Recipient {
  PropertyBag props;
  friend bool operator==(const Recipient&, const Recipient&) = default;
};

struct Attachment {
  PropertyBag props;
  std::shared_ptr<Message> embedded;  // set for PR_ATTACH_METHOD 5 (ATTACH_EMBEDDED_MSG)
};

struct Message {
  PropertyBag props;
  std::vector<Recipient> recipients;
  std::vector<Attachment> attachments;
};

bool operator==(const Attachment& a, const Attachment& b);
bool operator==(const Message& a, const Message& b);

}  // namespace mapi
