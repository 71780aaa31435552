// Where each named field of an address-book entry lands in the contact's properties.
#pragma once

#include <QString>
#include <cstdint>

class CQvGWPropertySet;

namespace reader {

// Outlook's address property set, home of a contact's named properties.
inline constexpr char16_t kAddressSet[] = u"{00062004-0000-0000-C000-000000000046}";

// Stores a field found by the loop over the entry's fields under the property its name maps
// to, with the field's name as display name unless the mapping has its own. Names compare
// exactly; a name without a mapping stores nothing. False when nothing was stored.
bool StoreContactField(CQvGWPropertySet* set, const QString& fieldName, const QString& value);

}  // namespace reader
