// The name-to-ID map (MS-PST 2.4.7): named properties of a store, each a property set and a
// LID or string name, given IDs from 0x8000 up. IDs are the store's own; a message copied to
// another store has its named properties mapped again by name there.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "formats/mapi/prop_value.h"
#include "formats/pst/ndb/node_database.h"

namespace pst::messaging {

class NamedProperties {
 public:
  // Reads the map's node; a store without one starts empty.
  void Load(ndb::NodeDatabase& db);
  std::optional<uint16_t> Find(const mapi::PropName& name) const;
  // The ID of the name, allocated when the store has none yet.
  uint16_t IdFor(const mapi::PropName& name);
  std::optional<mapi::PropName> NameOf(uint16_t id) const;
  bool dirty() const { return dirty_; }
  // Writes the map's node if names were added.
  void Save(ndb::NodeDatabase& db);

 private:
  std::vector<mapi::Guid> guids_;  // the GUID stream: wGuid 3 is guids_[0]
  std::vector<mapi::PropName> names_;  // index i has ID 0x8000 + i
  std::map<mapi::PropName, uint16_t> ids_;
  bool dirty_ = false;
};

}  // namespace pst::messaging
