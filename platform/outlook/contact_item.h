// What Outlook adds to a contact: the names it derives from the name fields when the contact is
// saved, and the card a contact carries when it is saved as a MIME file.
#pragma once

#include "formats/mapi/message.h"

namespace outlook {

bool IsContact(const mapi::PropertyBag& props);

// The display name (given, middle and surname) and the File As name ("Surname, Given", else
// the company, the display name or the e-mail address), each only where the contact has none.
void CompleteContactNames(mapi::PropertyBag& contact);

// The contact as a message: its name as the subject and its card as a vCard attachment.
mapi::Message ContactAsMimeMessage(const mapi::Message& contact);

}  // namespace outlook
