// Which mailbox a login opens: the post office (or mailbox store) and the user in it.
#pragma once

#include <memory>

#include "platform/groupwise/store/post_office.h"

namespace groupwise {

struct Mailbox {
  std::shared_ptr<store::PostOffice> office;
  store::UserRecord user;
};

// Resolves a login through the client configuration: the configured default mailbox for an
// empty switch (as the running client's own mailbox, without credentials), the post office at the switch's address and port, or the mailbox store in the
// switch's folder. Raises com::DispatchException with a text that says what failed; the
// password itself is never part of a text.
Mailbox OpenMailbox(const QString& userId, const QString& switchText, const QString& password);

}  // namespace groupwise
