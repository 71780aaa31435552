/*
 * Reads and writes an item's .msg or RFC 822 file. Once CheckFormat accepts one of the three
 * format codes, RFC 822 goes to the EML engine and both .msg codes go to the MSG engine, as
 * Unicode or ANSI.
 */
#include "platform/outlook/message_files.h"

#include "formats/mime/eml_file.h"
#include "formats/msg/msg_file.h"
#include "platform/outlook/session_state.h"

namespace outlook {
namespace {

void CheckFormat(int32_t format) {
  if (format != file_format::kMsgAnsi && format != file_format::kMsgUnicode && format != file_format::kRfc822) {
    Raise(QStringLiteral("File format %1 is not supported; use 9 (Unicode .msg), 3 (ANSI .msg) or 1024 (RFC 822).")
              .arg(format));
  }
}

}  // namespace

void WriteMessageFile(const QString& path, const mapi::Message& message, int32_t format) {
  CheckFormat(format);
  const std::string file = path.toStdString();
  if (format == file_format::kRfc822) {
    mime::WriteEmlFile(file, message);
  } else {
    msg::WriteMsgFile(file, message, format == file_format::kMsgUnicode ? msg::MsgFormat::kUnicode : msg::MsgFormat::kAnsi);
  }
}

mapi::Message ReadMessageFile(const QString& path, int32_t format) {
  CheckFormat(format);
  const std::string file = path.toStdString();
  return format == file_format::kRfc822 ? mime::ReadEmlFile(file) : msg::ReadMsgFile(file);
}

mapi::Message ReadAnyMessageFile(const QString& path) {
  const std::string file = path.toStdString();
  try {
    // Only an MsgError falls back to reading the file as RFC 822; other failures of the MSG reader
    // pass through.
    return msg::ReadMsgFile(file);
  } catch (const msg::MsgError&) {
    return mime::ReadEmlFile(file);
  }
}

}  // namespace outlook
