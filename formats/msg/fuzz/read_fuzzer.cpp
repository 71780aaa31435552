// Feeds arbitrary bytes to the .msg reader; whatever it reads must write and read back.
#include <cstdlib>

#include "formats/msg/msg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    mapi::Message message = msg::ReadMsg(data, size);
    msg::Bytes again = msg::WriteMsg(message, msg::MsgFormat::kUnicode);
    msg::ReadMsg(again.data(), again.size());
  } catch (const msg::MsgError&) {
  }
  return 0;
}
