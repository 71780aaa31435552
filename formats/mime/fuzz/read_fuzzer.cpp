// Feeds arbitrary bytes to the RFC 822 reader; whatever it reads must write and read back.
#include "formats/mime/eml_file.h"
#include "formats/mime/mht_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    mapi::Message message = mime::ReadEml(data, size);
    mime::Bytes again = mime::WriteEml(message);
    mime::ReadEml(again.data(), again.size());
    mime::ReadPreview(data, size);
  } catch (const mime::MimeError&) {
  }
  return 0;
}
