// Messages as nodes (MS-PST 2.4.5, 2.4.6): the message's property context, its recipient
// table (subnode 0x692), its attachment table (subnode 0x671) and one subnode per attachment,
// an embedded message being a subnode of its attachment, to any depth.
#pragma once

#include "formats/mapi/message.h"
#include "formats/pst/ltp/property_context.h"
#include "formats/pst/messaging/named_properties.h"
#include "formats/pst/ndb/node_database.h"

namespace pst::messaging {

// Properties as the store keeps them: named ones under its IDs, strings of the file's kind
// (PT_UNICODE in Unicode files; Windows-1252 in ANSI files, "?" for what it cannot hold, with
// each message declaring that code page).
ltp::PropertyMap ToStoreProperties(const mapi::PropertyBag& bag, NamedProperties& names, ndb::FileFormat format);
mapi::PropertyBag FromStoreProperties(const ltp::PropertyMap& props, const NamedProperties& names);

struct WrittenNode {
  ndb::Bid data;
  ndb::Bid sub;
  // What the node's properties hold, with its recipients, attachments and embedded messages:
  // a message's PR_MESSAGE_SIZE.
  uint64_t size = 0;
};

// Writes the message's nodes, PR_MESSAGE_SIZE computed among its properties; the caller stores
// the result under the message's NID. `converted` is ToStoreProperties of the message's own
// properties, which the caller keeps for its rows: it gains the PR_MESSAGE_SIZE written.
WrittenNode WriteMessage(ndb::NodeDatabase& db, NamedProperties& names, const mapi::Message& message,
                         ltp::PropertyMap& converted);
mapi::Message ReadMessage(ndb::NodeDatabase& db, const NamedProperties& names, ndb::Bid data, ndb::Bid sub);

}  // namespace pst::messaging
