// Copying an item's attachment files, which Wellhead saved into the temporary folder, into the
// folder a save chose: each under its own file name, made unique in that folder.
#pragma once

#include <QString>
#include <functional>

class CQvGWAttachment;
class CQvGWItem;

// The name and extension (dot included; empty when there is none) under which the attachment's
// saved file is copied: the saved file's own name, else the attachment's file name. A "." at the
// start of the name does not begin an extension.
void GetAttachmentTargetName(const CQvGWAttachment& attachment, QString& name, QString& extension);

// Copies source into a new file at target. Nothing that is already at target (a file, a link) is
// replaced or written through; the copy is at target only once whole.
bool CopyToNewFile(const QString& source, const QString& target);

// The item has at least one attachment with a saved file.
bool HasAttachmentFiles(const CQvGWItem& item);

struct AttachmentCopyResult {
  int copied = 0;
  int failed = 0;
};

// Copies every attachment of item that has a saved file into folder, in list order; onCopied
// runs after each copy that succeeded. Attachments without a saved file are passed over.
AttachmentCopyResult CopyItemAttachments(const CQvGWItem& item, const QString& folder,
                                         const std::function<void()>& onCopied = {});

// The reasons of an item that failed: its attachment files were not all copied into folder, or
// the item could not be read, with the reader's text.
QString AttachmentCopyFailure(const AttachmentCopyResult& result, const QString& folder);
QString UnreadItemForAttachmentsReason(const QString& errorText);
