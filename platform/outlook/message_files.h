// The files an item is saved as and imported from, in the formats of file_format.
#pragma once

#include <QString>
#include <cstdint>

#include "formats/mapi/message.h"
#include "platform/members/outlook.h"

namespace outlook {

// Both raise a DispatchException for other formats; the engines' failures pass through.
void WriteMessageFile(const QString& path, const mapi::Message& message, int32_t format);
mapi::Message ReadMessageFile(const QString& path, int32_t format);
// A .msg file, or else an RFC 822 file.
mapi::Message ReadAnyMessageFile(const QString& path);

}  // namespace outlook
