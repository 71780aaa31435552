#include "model/item/item.h"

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

CQvGWItem::~CQvGWItem() {
  DeleteContent();
  if (ownsMimeFile == 1) RemoveOwnedFile(mimeFilePath);
}
