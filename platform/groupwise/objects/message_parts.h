// The small objects a message hands out: subject, sender, body and recipients.
#pragma once

#include "platform/com/dispatch_object.h"
#include "platform/groupwise/store/records.h"

namespace groupwise {

com::DispatchPtr MakeSubject(const store::MessageRecord& message);
com::DispatchPtr MakeSender(const store::MessageRecord& message);
com::DispatchPtr MakeBody(const store::MessageRecord& message);
com::DispatchPtr MakeRecipient(const store::RecipientRecord& recipient, const QString& itemId);

}  // namespace groupwise
