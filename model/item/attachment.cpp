/*
 * Cleans up an attachment's files and works out the file name it shows.
 */
#include "model/item/attachment.h"

#include "model/item/owned_file.h"

void CQvGWAttachment::DeleteFiles() {
  if (!keepFile) RemoveOwnedFile(savedFilePath);
  // Resetting the property set lets its records remove their own value files.
  propertySet.reset();
}

QString CQvGWAttachment::GetFileName() const {
  if (!name.isEmpty()) return name;
  return propertySet ? propertySet->GetAttachmentFileName() : QString();
}
