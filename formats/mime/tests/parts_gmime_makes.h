// The parts, header fields and addresses GMime's parser makes of raw MIME data, counted on the
// objects it builds: what the cost counter must agree with, or stay above.
#pragma once

#include <gmime/gmime.h>

#include <cstdint>
#include <string_view>

#include "formats/mime/gmime_handles.h"

namespace mime::testing {

// Visits the object and every object below it: the parts of a multipart; the message of an
// attached message and that message's body.
template <typename Visit>
void EachObject(GMimeObject* object, const Visit& visit) {
  if (!object) return;
  visit(object);
  if (GMIME_IS_MULTIPART(object)) {
    for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(object)); ++i)
      EachObject(g_mime_multipart_get_part(GMIME_MULTIPART(object), i), visit);
  } else if (GMIME_IS_MESSAGE_PART(object)) {
    EachObject(GMIME_OBJECT(g_mime_message_part_get_message(GMIME_MESSAGE_PART(object))), visit);
  } else if (GMIME_IS_MESSAGE(object)) {
    EachObject(g_mime_message_get_mime_part(GMIME_MESSAGE(object)), visit);
  }
}

inline GPtr<GMimeMessage> ParsedByGMime(std::string_view data) {
  EnsureGMimeReady();
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data.data(), data.size()));
  GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  return GPtr<GMimeMessage>(g_mime_parser_construct_message(parser.get(), nullptr));
}

// The sum of count over every object of the message the parser makes of the data; 0 when it
// finds no message.
template <typename Count>
int64_t SumOverObjects(std::string_view data, const Count& count) {
  GPtr<GMimeMessage> message = ParsedByGMime(data);
  int64_t sum = 0;
  EachObject(GMIME_OBJECT(message.get()), [&](GMimeObject* object) { sum += count(object); });
  return sum;
}

// Parts: every object but the messages.
inline int64_t PartsGMimeMakes(std::string_view data) {
  return SumOverObjects(data, [](GMimeObject* object) { return GMIME_IS_MESSAGE(object) ? 0 : 1; });
}

inline int64_t HeaderFieldsGMimeMakes(std::string_view data) {
  return SumOverObjects(data, [](GMimeObject* object) {
    return g_mime_header_list_get_count(g_mime_object_get_header_list(object));
  });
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

// The addresses of the address fields of the message and of the messages attached to it.
inline int64_t AddressesGMimeMakes(std::string_view data) {
  return SumOverObjects(data, [](GMimeObject* object) {
    int64_t objects = 0;
    if (!GMIME_IS_MESSAGE(object)) return objects;
    for (GMimeAddressType type : {GMIME_ADDRESS_TYPE_SENDER, GMIME_ADDRESS_TYPE_FROM, GMIME_ADDRESS_TYPE_REPLY_TO,
                                  GMIME_ADDRESS_TYPE_TO, GMIME_ADDRESS_TYPE_CC, GMIME_ADDRESS_TYPE_BCC})
      objects += AddressObjectsIn(g_mime_message_get_addresses(GMIME_MESSAGE(object), type));
    return objects;
  });
}

}  // namespace mime::testing
