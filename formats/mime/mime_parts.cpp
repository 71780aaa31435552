#include "formats/mime/mime_parts.h"

#include <mutex>

namespace mime {

void EnsureGMimeReady() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

std::string MediaType(GMimeObject* object) {
  GMimeContentType* type = g_mime_object_get_content_type(object);
  if (!type) return "text/plain";
  GCharPtr mime(g_mime_content_type_get_mime_type(type));
  std::string text = mime ? mime.get() : "text/plain";
  for (char& c : text) c = static_cast<char>(g_ascii_tolower(c));
  return text;
}

bool IsAttachmentDisposition(GMimeObject* object) {
  GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
  return disposition && g_mime_content_disposition_is_attachment(disposition);
}

namespace {

Bytes TakeStreamBytes(GMimeStream* stream) {
  GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
  return array ? Bytes(array->data, array->data + array->len) : Bytes{};
}

}  // namespace

Bytes DecodedContent(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (!content) return {};
  // Decoded content is never longer than its encoded form: room for that spares the output
  // its repeated growing on attachments of many megabytes.
  const gint64 encoded = g_mime_stream_length(g_mime_data_wrapper_get_stream(content));
  GByteArray* room = g_byte_array_sized_new(encoded > 0 && encoded <= G_MAXUINT ? static_cast<guint>(encoded) : 0);
  GPtr<GMimeStream> out(g_mime_stream_mem_new_with_byte_array(room));
  g_mime_data_wrapper_write_to_stream(content, out.get());
  return TakeStreamBytes(out.get());
}

Bytes Serialized(GMimeObject* object) {
  GPtr<GMimeStream> out(g_mime_stream_mem_new());
  g_mime_object_write_to_stream(object, nullptr, out.get());
  return TakeStreamBytes(out.get());
}

GMimeContentEncoding EmbeddedMessageEncoding(const uint8_t* data, size_t size) {
  constexpr size_t kMaxLine = 998;
  bool eightBit = false;
  size_t line = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = data[i];
    if (byte == '\n') {
      line = 0;
      continue;
    }
    // A carriage return belongs only before a line feed.
    if (byte == 0 || (byte == '\r' && (i + 1 == size || data[i + 1] != '\n'))) return GMIME_CONTENT_ENCODING_BINARY;
    if (byte != '\r' && ++line > kMaxLine) return GMIME_CONTENT_ENCODING_BINARY;
    eightBit = eightBit || byte >= 0x80;
  }
  return eightBit ? GMIME_CONTENT_ENCODING_8BIT : GMIME_CONTENT_ENCODING_7BIT;
}

}  // namespace mime
