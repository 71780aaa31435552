// The parts GMime's parser makes of raw MIME data, counted on the objects it builds: what the
// part counter must agree with.
#pragma once

#include <gmime/gmime.h>

#include <cstdint>
#include <string_view>

#include "formats/mime/gmime_handles.h"

namespace mime::testing {

inline int64_t ObjectsIn(GMimeObject* object) {
  if (!object) return 0;
  int64_t objects = 1;
  if (GMIME_IS_MULTIPART(object)) {
    for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(object)); ++i)
      objects += ObjectsIn(g_mime_multipart_get_part(GMIME_MULTIPART(object), i));
  } else if (GMIME_IS_MESSAGE_PART(object)) {
    if (GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)))
      objects += ObjectsIn(g_mime_message_get_mime_part(inner));
  }
  return objects;
}

// 0 when the parser finds no message.
inline int64_t PartsGMimeMakes(std::string_view data) {
  EnsureGMimeReady();
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data.data(), data.size()));
  GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
  return message ? ObjectsIn(g_mime_message_get_mime_part(message.get())) : 0;
}

}  // namespace mime::testing
