// RFC 822 (.eml) files to and from the shared message model, through GMime.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/mapi/message.h"
#include "formats/mime/mime_cost.h"

namespace mime {

using Bytes = std::vector<uint8_t>;

class MimeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// MIME parts nested deeper than this (embedded messages included) are not taken apart: the
// whole sub-tree is kept as one attachment of its own type.
constexpr int kMaxMimeDepth = 32;

// Headers, bodies (plain, HTML, RTF), recipients, attachments with their content IDs, and
// message/rfc822 parts as embedded messages. Throws MimeError when the data holds no message or
// costs the parser more than the bounds of mime_cost.h allow.
mapi::Message ReadEml(const uint8_t* data, size_t size);
mapi::Message ReadEmlFile(const std::string& path);

// A standard MIME message: multipart/alternative for plain and HTML bodies, multipart/related
// for parts the HTML shows by content ID, multipart/mixed for attachments, message/rfc822 for
// embedded messages; CRLF line ends.
Bytes WriteEml(const mapi::Message& message);
void WriteEmlFile(const std::string& path, const mapi::Message& message);

}  // namespace mime
