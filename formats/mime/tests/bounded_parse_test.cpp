// GMime's parser against the bounds, wherever its read buffer ends: a delimiter line at the edge
// of the buffer makes the parser read on inside the multipart the counter has left.
#include <gtest/gtest.h>

#include <string>

#include "formats/mime/bounded_parse.h"
#include "formats/mime/eml_file.h"
#include "parts_gmime_makes.h"

namespace mime {
namespace {

using testing::EachObject;
using testing::PartsGMimeMakes;

// Multipart "b" around multipart "m" of parts text parts, the header block of m's first part
// padded so that the line "--b" after its first field ends lineEnd bytes into the data: from
// there on the counter is in b and the parser, where the line meets its buffer's edge, in m.
std::string DelimiterAt(size_t lineEnd, const std::string& eol, int parts) {
  const std::string head = "From: ann@example.com" + eol + "Subject: Edge" + eol +
                           "Content-Type: multipart/mixed; boundary=\"b\"" + eol + eol + "--b" + eol +
                           "Content-Type: multipart/mixed; boundary=\"m\"" + eol + eol + "--m" + eol + "X-Pad: ";
  const std::string delimiter = eol + "--b" + eol;
  std::string message = head + std::string(lineEnd - head.size() - delimiter.size(), 'a') + delimiter;
  message += "X-More: y" + eol + eol + "body" + eol;
  for (int i = 0; i < parts; ++i) message += "--m" + eol + "Content-Type: text/plain" + eol + eol + "x" + eol;
  return message + "--m--" + eol + "--b--" + eol;
}

int64_t PartsOf(GMimeMessage* message) {
  int64_t parts = 0;
  EachObject(GMIME_OBJECT(message), [&](GMimeObject* object) { parts += GMIME_IS_MESSAGE(object) ? 0 : 1; });
  return parts;
}

BoundedMessage Parse(const std::string& data, const MimeBounds& bounds) {
  EnsureGMimeReady();
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data.data(), data.size()));
  return ParseWithinBounds(stream.get(), data, bounds);
}

TEST(BoundedParse, NoBufferEdgeLetsTheParserPassTheBound) {
  MimeBounds bounds = MimeBounds::ForSize(8192);
  bounds.parts = 20;
  int refusedAtTheEdge = 0;
  for (const std::string eol : {"\r\n", "\n"}) {
    for (size_t lineEnd = 4064; lineEnd <= 4128; ++lineEnd) {
      SCOPED_TRACE(::testing::Message() << "line end " << lineEnd << ", line break of " << eol.size());
      const std::string data = DelimiterAt(lineEnd, eol, 60);
      const BoundedMessage parsed = Parse(data, bounds);
      if (!parsed.excess.empty()) {
        ++refusedAtTheEdge;
        EXPECT_NE(parsed.excess.find("MIME parts"), std::string::npos) << parsed.excess;
        continue;
      }
      ASSERT_TRUE(parsed.message);
      EXPECT_LE(PartsOf(parsed.message.get()), bounds.parts);
    }
  }
  // The shape does reach past the bound where the parser misses the line.
  EXPECT_GT(refusedAtTheEdge, 0);
}

TEST(BoundedParse, WithinTheBoundsTheParserMakesAllItWould) {
  for (const std::string eol : {"\r\n", "\n"}) {
    for (size_t lineEnd = 4064; lineEnd <= 4128; ++lineEnd) {
      SCOPED_TRACE(::testing::Message() << "line end " << lineEnd << ", line break of " << eol.size());
      const std::string data = DelimiterAt(lineEnd, eol, 60);
      const BoundedMessage parsed = Parse(data, MimeBounds::ForSize(data.size()));
      ASSERT_TRUE(parsed.excess.empty()) << parsed.excess;
      EXPECT_EQ(PartsOf(parsed.message.get()), PartsGMimeMakes(data));
    }
  }
}

TEST(BoundedParse, TheReaderRefusesWhatTheParserMakesPastTheLimit) {
  // Where the parser misses the line, three parts are counted and every one of m's is made.
  size_t edge = 0;
  for (size_t lineEnd = 4090; lineEnd <= 4100 && !edge; ++lineEnd)
    if (CountMimeParts(DelimiterAt(lineEnd, "\r\n", 3), kMaxMimeParts) != PartsGMimeMakes(DelimiterAt(lineEnd, "\r\n", 3)))
      edge = lineEnd;
  ASSERT_NE(edge, 0u);
  const std::string data = DelimiterAt(edge, "\r\n", static_cast<int>(kMaxMimeParts));
  EXPECT_LT(CountMimeParts(data, kMaxMimeParts), 10);
  try {
    ReadEml(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    ADD_FAILURE() << "read past the limit";
  } catch (const MimeError& error) {
    EXPECT_NE(std::string(error.what()).find("MIME parts"), std::string::npos) << error.what();
  }
}

// The parsed message's parts read from the source; once the message goes, nothing holds the source
// but its owner, so a process that reads message after message does not keep them all.
TEST(BoundedParse, TheMessageLetsGoOfTheSourceWhenItGoes) {
  EnsureGMimeReady();
  const std::string data = DelimiterAt(300, "\r\n", 3);
  GPtr<GMimeStream> source(g_mime_stream_mem_new_with_buffer(data.data(), data.size()));
  {
    BoundedMessage parsed = ParseWithinBounds(source.get(), data, MimeBounds::ForSize(data.size()));
    ASSERT_TRUE(parsed.message);
    EXPECT_GT(PartsOf(parsed.message.get()), 3);
  }
  EXPECT_EQ(G_OBJECT(source.get())->ref_count, 1u);
}

}  // namespace
}  // namespace mime
