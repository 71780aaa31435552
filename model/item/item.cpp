/*
 * Handles an item's owned holders and MIME file across reset, transfer and destruction.
 * DeleteContent drops the three holders, whose destructors remove their own files. The MIME file
 * is tracked apart through ownsMimeFile.
 */
#include "model/item/item.h"

#include <utility>

#include "model/item/owned_file.h"

void CQvGWItem::DeleteContent() {
  recipients.reset();
  attachments.reset();
  propertySet.reset();
}

void CQvGWItem::ResetContent() {
  DeleteContent();
  attachments = std::make_unique<CQvGWAttachments>();
  propertySet = std::make_unique<CQvGWPropertySet>();
  recipients = std::make_unique<CQvGWRecipients>();
}

void CQvGWItem::TakeContentFrom(CQvGWItem& other) {
  DeleteContent();
  // The old MIME file is kept when other carries the same path, because removing it would delete
  // the file being taken over.
  if (ownsMimeFile == 1 && mimeFilePath != other.mimeFilePath) RemoveOwnedFile(mimeFilePath);
  itemFlag = other.itemFlag;
  sentRepresentingName = std::move(other.sentRepresentingName);
  sentRepresentingEmailAddress = std::move(other.sentRepresentingEmailAddress);
  sentRepresentingAddressType = std::move(other.sentRepresentingAddressType);
  senderAddressType = std::move(other.senderAddressType);
  senderName = std::move(other.senderName);
  senderEmailAddress = std::move(other.senderEmailAddress);
  // exchange leaves other with no path and no ownership, so its destructor removes nothing.
  mimeFilePath = std::exchange(other.mimeFilePath, QString());
  ownsMimeFile = std::exchange(other.ownsMimeFile, uint8_t{0});
  recipients = std::move(other.recipients);
  attachments = std::move(other.attachments);
  propertySet = std::move(other.propertySet);
}

CQvGWItem::~CQvGWItem() {
  DeleteContent();
  // Only an owned MIME file is removed; a path that was handed on stays on disk.
  if (ownsMimeFile == 1) RemoveOwnedFile(mimeFilePath);
}
