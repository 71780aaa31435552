// The item record of a received mail, as the reader hands it to the builder: its class, its
// subject, a body naming the subject, its delivery time, its sender and one recipient.
#pragma once

#include <QString>
#include <memory>

#include "model/item/item.h"

namespace targets::testing {

inline std::unique_ptr<CQvGWItem> MailRecord(const QString& subject, const QString& messageClass, double delivered) {
  auto record = std::make_unique<CQvGWItem>();
  record->ResetContent();
  record->propertySet->AddProperty(0x001A, mapi::PropType::Unicode, messageClass, {});
  record->propertySet->AddProperty(0x0037, mapi::PropType::Unicode, subject, {});
  record->propertySet->AddProperty(0x1000, mapi::PropType::Unicode, QStringLiteral("Body of ") + subject, {});
  // readpst takes an item without a delivery time for no mail.
  record->propertySet->AddDateProperty(0x0E06, QStringLiteral("Delivery Date"), 0, {}, {}, delivered);
  record->senderName = QStringLiteral("Bo Ek");
  record->senderAddressType = QStringLiteral("SMTP");
  record->senderEmailAddress = QStringLiteral("bo@example.com");
  auto recipient = std::make_unique<CQvGWRecipient>();
  recipient->Set(QStringLiteral("Ann Lee"), QStringLiteral("SMTP"), QStringLiteral("ann@example.com"), kRecipientTo);
  record->recipients->Add(std::move(recipient));
  return record;
}

}  // namespace targets::testing
