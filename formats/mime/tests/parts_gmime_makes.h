// The parts, header fields and addresses GMime's parser makes of raw MIME data, counted on the
// objects it builds: what the cost counter must agree with, or stay above.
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

inline GPtr<GMimeMessage> ParsedByGMime(std::string_view data) {
  EnsureGMimeReady();
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data.data(), data.size()));
  GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  return GPtr<GMimeMessage>(g_mime_parser_construct_message(parser.get(), nullptr));
}

// 0 when the parser finds no message.
inline int64_t PartsGMimeMakes(std::string_view data) {
  GPtr<GMimeMessage> message = ParsedByGMime(data);
  return message ? ObjectsIn(g_mime_message_get_mime_part(message.get())) : 0;
}

// Groups and mailboxes of a list, the members of groups included.
inline int64_t AddressObjectsIn(InternetAddressList* list) {
  int64_t objects = 0;
  for (int i = 0; list && i < internet_address_list_length(list); ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    ++objects;
    if (INTERNET_ADDRESS_IS_GROUP(address))
      objects += AddressObjectsIn(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)));
  }
  return objects;
}

inline int64_t AddressObjectsOf(GMimeMessage* message);

// The addresses of the messages attached below a part.
inline int64_t AddressObjectsBelow(GMimeObject* object) {
  int64_t objects = 0;
  if (GMIME_IS_MULTIPART(object)) {
    for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(object)); ++i)
      objects += AddressObjectsBelow(g_mime_multipart_get_part(GMIME_MULTIPART(object), i));
  } else if (GMIME_IS_MESSAGE_PART(object)) {
    if (GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)))
      objects += AddressObjectsOf(inner);
  }
  return objects;
}

// The addresses of a message's address fields and of the messages attached to it.
inline int64_t AddressObjectsOf(GMimeMessage* message) {
  int64_t objects = 0;
  for (GMimeAddressType type : {GMIME_ADDRESS_TYPE_SENDER, GMIME_ADDRESS_TYPE_FROM, GMIME_ADDRESS_TYPE_REPLY_TO,
                                GMIME_ADDRESS_TYPE_TO, GMIME_ADDRESS_TYPE_CC, GMIME_ADDRESS_TYPE_BCC})
    objects += AddressObjectsIn(g_mime_message_get_addresses(message, type));
  if (GMimeObject* body = g_mime_message_get_mime_part(message)) objects += AddressObjectsBelow(body);
  return objects;
}

// The fields of the header lists of an object and of every object below it.
inline int64_t HeaderFieldsIn(GMimeObject* object) {
  if (!object) return 0;
  int64_t fields = g_mime_header_list_get_count(g_mime_object_get_header_list(object));
  if (GMIME_IS_MULTIPART(object)) {
    for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(object)); ++i)
      fields += HeaderFieldsIn(g_mime_multipart_get_part(GMIME_MULTIPART(object), i));
  } else if (GMIME_IS_MESSAGE_PART(object)) {
    if (GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)))
      fields += HeaderFieldsIn(GMIME_OBJECT(inner));
  } else if (GMIME_IS_MESSAGE(object)) {
    fields += HeaderFieldsIn(g_mime_message_get_mime_part(GMIME_MESSAGE(object)));
  }
  return fields;
}

inline int64_t HeaderFieldsGMimeMakes(std::string_view data) {
  GPtr<GMimeMessage> message = ParsedByGMime(data);
  return message ? HeaderFieldsIn(GMIME_OBJECT(message.get())) : 0;
}

inline int64_t AddressesGMimeMakes(std::string_view data) {
  GPtr<GMimeMessage> message = ParsedByGMime(data);
  return message ? AddressObjectsOf(message.get()) : 0;
}

}  // namespace mime::testing
