// One GroupWise item in memory, in the shape the Outlook side consumes: sender texts, the MIME
// copy of the whole message, recipients, attachments and properties. The record removes the
// files it owns when it goes; handing files on means setting keep flags (see the transfer file).
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "model/item/attachment.h"
#include "model/item/property_set.h"
#include "model/item/recipient.h"

class CQvGWItem {
 public:
  // No holders yet: whoever fills an item calls ResetContent first.
  CQvGWItem() = default;
  ~CQvGWItem();
  CQvGWItem(const CQvGWItem&) = delete;
  CQvGWItem& operator=(const CQvGWItem&) = delete;

  // Drops recipients, attachments and properties (removing the files they own, not the MIME
  // file) and starts each anew, empty. Texts and flags stay.
  void ResetContent();
  // Takes every text, flag, holder and file of other, which is left without content and owning
  // no file.
  void TakeContentFrom(CQvGWItem& other);

  uint8_t itemFlag = 0;  // carried by the transfer file, never used
  QString sentRepresentingName;
  QString sentRepresentingEmailAddress;
  QString sentRepresentingAddressType;
  QString senderAddressType;
  QString senderName;
  QString senderEmailAddress;
  QString mimeFilePath;
  uint8_t ownsMimeFile = 1;
  std::unique_ptr<CQvGWRecipients> recipients;
  std::unique_ptr<CQvGWAttachments> attachments;
  std::unique_ptr<CQvGWPropertySet> propertySet;

 private:
  void DeleteContent();
};
