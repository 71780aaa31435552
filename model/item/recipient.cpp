/*
 * Holds one recipient's name, address type, address and MAPI recipient type.
 */
#include "model/item/recipient.h"

void CQvGWRecipient::Set(const QString& name, const QString& addressType, const QString& emailAddress,
                         int32_t recipientType) {
  // Set replaces all four fields together; there is no partial update.
  name_ = name;
  addressType_ = addressType;
  emailAddress_ = emailAddress;
  recipientType_ = recipientType;
}
