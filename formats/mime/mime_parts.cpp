/*
 * Gives the reader its GMime helpers: a one-time library setup, a part's media type and
 * disposition, a media type guessed from a file name, a part's content decoded into bytes, any
 * object written out as bytes, the encoding an embedded message needs, and a new calendar part.
 * Decoding picks one of two paths by the part's transfer encoding, and both end with the bytes
 * copied out of a memory stream or buffer.
 */
#include "formats/mime/mime_parts.h"

#include <gio/gio.h>

#include <array>
#include <mutex>
#include <vector>

namespace mime {

void EnsureGMimeReady() {
  // call_once makes g_mime_init run a single time, even when several threads reach it at once.
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

std::string MediaType(GMimeObject* object) {
  GMimeContentType* type = g_mime_object_get_content_type(object);
  if (!type) return "text/plain";
  GCharPtr mime(g_mime_content_type_get_mime_type(type));
  // A missing type or an unreadable MIME type both fall back to text/plain; the result is
  // lowercased so callers can compare it directly.
  std::string text = mime ? mime.get() : "text/plain";
  for (char& c : text) c = static_cast<char>(g_ascii_tolower(c));
  return text;
}

bool IsAttachmentDisposition(GMimeObject* object) {
  GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
  return disposition && g_mime_content_disposition_is_attachment(disposition);
}

std::string MediaTypeOfName(const std::string& name) {
  const std::string fallback = "application/octet-stream";
  if (name.empty()) return fallback;
  // Guessed from the name alone, with no data to sniff.
  GCharPtr guessed(g_content_type_guess(name.c_str(), nullptr, 0, nullptr));
  GCharPtr mimeType(guessed ? g_content_type_get_mime_type(guessed.get()) : nullptr);
  std::string type = mimeType ? mimeType.get() : "";
  // A guess without a slash is no MIME type, so the fallback stands in for it.
  return type.find('/') == std::string::npos ? fallback : type;
}

namespace {

Bytes TakeStreamBytes(GMimeStream* stream) {
  // Copies the bytes; the array stays with the stream and is freed along with it.
  GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
  return array ? Bytes(array->data, array->data + array->len) : Bytes{};
}

// Through GMime's own filter, which for uuencode first looks for the begin line.
Bytes DecodedThroughFilter(GMimeDataWrapper* content, gint64 encodedLength) {
  // The encoded length is only a size hint: one that is unknown, zero or beyond a guint gives no
  // preset room.
  const guint room = encodedLength > 0 && encodedLength <= G_MAXUINT ? static_cast<guint>(encodedLength) : 0;
  GPtr<GMimeStream> out(g_mime_stream_mem_new_with_byte_array(g_byte_array_sized_new(room)));
  g_mime_data_wrapper_write_to_stream(content, out.get());
  return TakeStreamBytes(out.get());
}

// Piece by piece into the returned buffer, which has room for the whole content from the start:
// decoded content is never longer than its encoded form, so an attachment of many megabytes is
// decoded without its buffer growing and being copied.
Bytes DecodedInSteps(GMimeStream* source, GMimeContentEncoding encoding, gint64 encodedLength) {
  GMimeEncoding decoder;
  g_mime_encoding_init_decode(&decoder, encoding);
  std::array<char, 32 * 1024> encoded;
  // Room for what a step gives, which may be a few bytes more than it reads.
  std::vector<char> decoded(g_mime_encoding_outlen(&decoder, encoded.size()));
  Bytes bytes;
  // The encoded length plus the slack of one step: with 100000 encoded bytes and a step buffer k
  // bytes larger than the 32 KiB chunk, 100000 + k bytes are reserved.
  if (encodedLength > 0) bytes.reserve(static_cast<size_t>(encodedLength) + decoded.size() - encoded.size());
  auto append = [&](size_t length) { bytes.insert(bytes.end(), decoded.data(), decoded.data() + length); };
  // Rewinds in case the stream was read before, so decoding starts at the first byte.
  g_mime_stream_reset(source);
  for (ssize_t read; (read = g_mime_stream_read(source, encoded.data(), encoded.size())) > 0;)
    append(g_mime_encoding_step(&decoder, encoded.data(), static_cast<size_t>(read), decoded.data()));
  // Emits what the decoder still holds from the last step, such as an unfinished base64 quantum.
  append(g_mime_encoding_flush(&decoder, encoded.data(), 0, decoded.data()));
  // Rewinds again so the next reader of the same stream starts at its beginning.
  g_mime_stream_reset(source);
  return bytes;
}

}  // namespace

Bytes DecodedContent(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (!content) return {};
  GMimeStream* source = g_mime_data_wrapper_get_stream(content);
  if (!source) return {};
  const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
  const gint64 encodedLength = g_mime_stream_length(source);
  // Uuencoded content needs the filter, which finds the begin line; the stepwise decoder has no
  // such search.
  return encoding == GMIME_CONTENT_ENCODING_UUENCODE ? DecodedThroughFilter(content, encodedLength)
                                                     : DecodedInSteps(source, encoding, encodedLength);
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
    // Carriage returns are left out of the line length: 998 bytes plus CRLF still pass, while a
    // 999th byte makes the data binary.
    if (byte != '\r' && ++line > kMaxLine) return GMIME_CONTENT_ENCODING_BINARY;
    eightBit = eightBit || byte >= 0x80;
  }
  return eightBit ? GMIME_CONTENT_ENCODING_8BIT : GMIME_CONTENT_ENCODING_7BIT;
}

GMimeObject* CalendarPart(const std::string& calendar) {
  GMimeTextPart* part = g_mime_text_part_new_with_subtype("calendar");
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(calendar.data(), calendar.size()));
  GPtr<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(GMIME_PART(part), content.get());
  g_mime_text_part_set_charset(part, "utf-8");
  g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "method", "PUBLISH");
  // Chosen only after the content is set, since the best encoding is judged from that content
  // under a 7-bit constraint.
  g_mime_part_set_content_encoding(
      GMIME_PART(part), g_mime_part_get_best_content_encoding(GMIME_PART(part), GMIME_ENCODING_CONSTRAINT_7BIT));
  return GMIME_OBJECT(part);
}

}  // namespace mime
