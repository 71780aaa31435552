// An address-book entry into a contact item: categories, photo, the fields it names and how
// Outlook should display it.
#pragma once

#include <QString>

#include "platform/com/dispatch_driver.h"

class CQvGWItem;

namespace reader {

class CQvGWSession;

// Fills the item from the entry, which stays with the caller. False without an entry or an
// item, and, with kItemStoppedText in the error text, when a stop ended the field loop early.
// Failed reads leave their text in the error text and cost only their own step.
bool FillContactProperty(CQvGWSession& session, com::DispatchDriver& entry, CQvGWItem* item, QString& errorText);

// RDM_GETCURRENTCONTACT: the entry the folder transfer announced, released afterwards.
bool FillCurrentContactProperty(CQvGWSession& session, CQvGWItem* item, QString& errorText);

}  // namespace reader
