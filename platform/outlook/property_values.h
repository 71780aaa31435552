// Values put through the generic property member, turned into the MAPI type the tag names.
#pragma once

#include "formats/mapi/prop_value.h"
#include "formats/pst/messaging/named_properties.h"
#include "platform/com/variant.h"
#include "platform/outlook/item_data.h"
#include "platform/outlook/session_state.h"

namespace outlook {

// Raises a DispatchException when the value has no form of the type or the type cannot be
// written.
mapi::PropValue ToPropValue(mapi::PropType type, const com::Variant& value);

// Writes the property with tag (ID << 16 | type) into the bag; IDs from 0x8000 are named
// properties and must be known to the map.
void PutProperty(mapi::PropertyBag& bag, const pst::messaging::NamedProperties& names, int32_t tag,
                 const com::Variant& value);

// The property with tag (ID << 16 | type) as a variant; empty when the bag holds no value of
// that type under the ID.
com::Variant GetProperty(const mapi::PropertyBag& bag, const pst::messaging::NamedProperties& names, int32_t tag);

// The map that gives the item's named properties their IDs: its store's, or for an item opened
// from a file the session's default store's.
pst::messaging::NamedProperties& NamesFor(SessionState& session, const ItemData& item);

}  // namespace outlook
