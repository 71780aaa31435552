// The item requests: each finds its GroupWise message or address-book entry, turns it into the
// item record and releases it again, so a second request for the current one finds none.
#pragma once

#include <QString>

#include "platform/com/dispatch_driver.h"

class CQvGWItem;

namespace reader {

class CQvGWSession;

// What an item cut short by a stop reports instead of passing for done.
inline constexpr char16_t kItemStoppedText[] = u"The item was not read completely because the run was stopped.";

// Which class filler a message goes to, by its class name.
enum class ClassFiller { Document, DiscussionNote, Mail, Appointment, Note, Task };

// The class name as the routing compares it: trimmed, upper-cased.
QString NormaliseClassName(const QString& className);
ClassFiller ClassFillerFor(const QString& normalisedClassName);

// RDM_PREVIEWITEM and RDM_PREVIEWCONTACT: as the full requests, but only attachments with a
// MIME type or content ID are saved.
bool FillPreviewMessageProperty(CQvGWSession& session, const QString& itemId, CQvGWItem* item, QString& errorText);
bool FillPreviewContactProperty(CQvGWSession& session, const QString& index, CQvGWItem* item, QString& errorText);
// RDM_GETITEM: the message with that GroupWise item ID.
bool FillMessageProperty2(CQvGWSession& session, const QString& itemId, CQvGWItem* item, QString& errorText);
// RDM_GETCURRENTITEM: the message the folder transfer announced.
bool FillMessageProperty3(CQvGWSession& session, CQvGWItem* item, QString& errorText);
// RDM_GETCONTACT: the entry with that 1-based index in the current folder's address book.
bool FillContactProperty2(CQvGWSession& session, const QString& index, CQvGWItem* item, QString& errorText);

// The message into the item: MIME copy, attachments, body, recipients and the properties of
// its class. False with GroupWise's text when GroupWise finds the message too large to write.
bool FillMessageProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWItem* item, QString& errorText);

}  // namespace reader
