// The name-to-ID map of a .msg file (MS-OXMSG 2.2.3): the "__nameid_version1.0" storage of the
// top-level message, shared by its recipients, attachments and embedded messages.
#pragma once

#include <map>
#include <vector>

#include "formats/mapi/prop_value.h"
#include "formats/msg/storage_tree.h"

namespace msg {

class NamedPropertyMap {
 public:
  // The ID of a name, handing out the next one from 0x8000 on first use.
  uint16_t IdFor(const mapi::PropName& name);
  const mapi::PropName* NameOf(uint16_t id) const;

  // Writes the GUID, entry and string streams and the hash buckets Outlook keeps beside them.
  void WriteTo(Storage& root) const;
  // Takes what can be read; entries that point outside their streams are dropped.
  static NamedPropertyMap ReadFrom(const Storage& root);

 private:
  std::map<mapi::PropName, uint16_t> ids_;
  std::map<uint16_t, mapi::PropName> names_;
};

}  // namespace msg
