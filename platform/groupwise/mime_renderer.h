// A message as an RFC 5322 file: the message's own MIME copy when the store has one, else
// composed from its fields, bodies and attachments.
#pragma once

#include <QByteArray>

#include "platform/groupwise/store/post_office.h"

namespace groupwise {

QByteArray RenderMime(store::PostOffice& office, const store::MessageRecord& message);

}  // namespace groupwise
