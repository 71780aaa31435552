// A contact's card in the vCard 3.0 form (RFC 2426) that address books and mail programs import:
// names, organisation, e-mail, telephones, addresses, web pages, birthday, notes, categories.
#pragma once

#include <string>

#include "formats/mapi/prop_value.h"

namespace mime {

// The card of a contact's properties, UTF-8 with CRLF line ends. Properties the contact lacks
// are left out; the name lines (N, FN) are always there, as the format asks.
std::string WriteVCard(const mapi::PropertyBag& contact);

}  // namespace mime
