// The file formats an item is saved as and imported from: 9 a Unicode .msg, 3 an ANSI .msg,
// 1024 an RFC 822 MIME file.
#pragma once

#include <QString>
#include <cstdint>

#include "formats/mapi/message.h"

namespace outlook {

constexpr int32_t kFormatMsgAnsi = 3;
constexpr int32_t kFormatMsgUnicode = 9;
constexpr int32_t kFormatRfc822 = 1024;

// Both raise a DispatchException for other formats; the engines' failures pass through.
void WriteMessageFile(const QString& path, const mapi::Message& message, int32_t format);
mapi::Message ReadMessageFile(const QString& path, int32_t format);
// A .msg file, or else an RFC 822 file.
mapi::Message ReadAnyMessageFile(const QString& path);

}  // namespace outlook
