// What a preview needs of an MHT (RFC 822) file: the body to show and the parts the HTML
// refers to by content ID.
#pragma once

#include <map>
#include <string>

#include "formats/mime/eml_file.h"

namespace mime {

struct InlinePart {
  std::string mimeType;
  Bytes data;
};

struct PreviewContent {
  bool isHtml = false;
  std::string body;  // UTF-8: the HTML body, else the plain text
  std::map<std::string, InlinePart> partsByContentId;  // content IDs without angle brackets
};

// Throws MimeError when the data holds no message.
PreviewContent ReadPreview(const uint8_t* data, size_t size);

}  // namespace mime
