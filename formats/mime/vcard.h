// A contact's card in the vCard 4.0 form (RFC 6350) that address books and mail programs import:
// names, organisation, e-mail, telephones, addresses, web pages, birthday and wedding
// anniversary, spouse and children, photo, notes, categories.
#pragma once

#include <string>

#include "formats/mapi/message.h"

namespace mime {

// The card of a contact and its photo attachment, UTF-8 with CRLF line ends. Properties the
// contact lacks are left out; the name lines (N, FN) are always there, as the format asks.
std::string WriteVCard(const mapi::Message& contact);

}  // namespace mime
