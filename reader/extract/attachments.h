// A message's attachments: the HTML body and MIME copy some of them carry, a record for every
// other one with its file, and the save of one chosen attachment on request.
#pragma once

#include <QString>

#include "platform/com/dispatch_driver.h"

class CQvGWAttachment;
class CQvGWItem;

namespace reader {

class CQvGWSession;

// Walks the attachments into the item. hasBody is set when a "text.htm" gave the item an HTML
// body or a "mime.822" gave it a MIME file; htmlBodyMet when a "text.htm" was met at all;
// cutShort when a stop ended the walk before its last attachment. False only without a
// message, an item or a property set.
bool FillAttachmentProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWItem* item, QString& errorText,
                            bool& hasBody, bool& htmlBodyMet, bool& cutShort);

// Fills one attachment record, saving the file when the request wants every file or the
// attachment has a MIME type or content ID. False when the record is to be dropped.
bool GetAttachmentProperty(CQvGWSession& session, com::DispatchDriver& attachment, CQvGWAttachment* record,
                           const QString& folder);

// Saves the attachment to path; the path, or empty when nothing was saved (embedded messages
// never are).
QString SaveSingleAttachment(CQvGWSession& session, const QString& path, com::DispatchDriver& attachment);

// Saves the attachment of the current message with that name at that 1-based position (body
// carriers not counted) under a unique name in folder (the attachment folder when empty).
QString SaveSelectedAttachment(CQvGWSession& session, const QString& name, int position, const QString& folder,
                               QString& errorText);

}  // namespace reader
