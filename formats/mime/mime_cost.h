// What raw MIME data costs GMime's parser, told without building anything: the parser makes an
// object of each part, of each header field and of each address in a message's address fields,
// reads some address lists in time in the square of their length, and compares each line that
// begins with "--" with the boundary of every multipart it is in; and the reader makes a text of
// each subject, name and address it finds. A hostile message of a few megabytes can ask for
// millions of objects, billions of comparisons or a text of all its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mime {

// A message of more parts of its own than this is refused before it is parsed: each part becomes
// an object of the parser and an attachment of the model, and a hostile message of a few megabytes
// can hold hundreds of thousands. An attached message is one part of the message it is attached
// to and has its own parts under a bound of its own: a mail of thousands of attached messages,
// each with a plain and an HTML body, holds four parts for each.
constexpr int64_t kMaxMimeParts = 10000;

// The parts of a message with every message attached to it, at any depth: ten messages' worth,
// so that attached messages within their own bounds cannot multiply the parser's work.
constexpr int64_t kMaxMimePartsInAll = 100000;

// Far more than the fields of the most parts one message may have, each with its own few.
constexpr int64_t kMaxMimeHeaderFields = 100000;

// Addresses of all the address fields of a message and of the messages attached to it.
constexpr int64_t kMaxMimeAddresses = 100000;

// Characters the address parser looks at per byte of the data, besides what any message may take:
// sound address fields take at most about eleven per byte of theirs (a list of the shortest
// addresses); a long list of names without domains takes thousands. GMime 3.2 takes 0.33 to 0.73
// ns a character on every shape of list that costs it time in the square of its length (names
// of one word or two, quoted, dotted, with comments, folded, in encoded words or 8-bit), so the
// free steps are about a second's worth: 10,000 names without domains (0.95 billion steps, 0.54 s)
// are read, 100,000 (95 billion, about a minute) are not.
constexpr int64_t kMaxAddressStepsPerByte = 16;
constexpr int64_t kFreeAddressSteps = 2000000000;

// The most a text that becomes a short text of the item (a subject, a name, an address, an
// attachment's name or type) may take as it stands in a header: the store's bound on a short text,
// 65,536 bytes, four times over, as encoded words and encoded parameters take up to three bytes
// for each byte of the text they carry.
constexpr int64_t kMaxShortTextBytes = 65536;
constexpr int64_t kMaxEncodedShortTextBytes = 4 * kMaxShortTextBytes;

// Comparisons of lines with boundaries per byte of the data, besides the few that a message
// nested as deep as the parser goes always needs: lines of a few bytes in multiparts nested a
// few levels deep stay within; deep nesting around many such lines does not.
constexpr int64_t kMaxDelimiterChecksPerByte = 8;
constexpr int64_t kFreeDelimiterChecks = 1000000;

struct MimeCost {
  // The parts the parser makes of the data as a message: its body part, every part of a
  // multipart and the multipart itself, and for a message/rfc822 part the part and the body of
  // the message inside. 0 when the parser finds no message in the data.
  int64_t parts = 0;
  // The most parts one message holds of its own: the parts of its body, an attached message
  // counted as one, whose body and what lies below it are the attached message's own.
  int64_t mostMessageParts = 0;
  // The fields of every header block.
  int64_t headerFields = 0;
  // The addresses the parser makes of the address fields of the messages (mailboxes and groups),
  // also those of a field it then drops for an error further on.
  int64_t addresses = 0;
  // The characters its address parser looks at, each time it looks at one.
  int64_t addressSteps = 0;
  // How deep the groups of an address field nest at most.
  int64_t deepestAddressGroup = 0;
  // The longest text that becomes a short text, in bytes as it stands (folds not counted), and
  // the field that holds it.
  int64_t longestShortText = 0;
  std::string longestShortTextField;
  // For each line beginning with "--", the multiparts it may be a delimiter of.
  int64_t delimiterChecks = 0;
  // The most multiparts such a line was in.
  int64_t deepestDelimiterCheck = 0;
};

// What a reading may cost at most; the comparisons grow with the data's size.
struct MimeBounds {
  int64_t parts = kMaxMimePartsInAll;
  int64_t messageParts = kMaxMimeParts;
  int64_t headerFields = kMaxMimeHeaderFields;
  int64_t addresses = kMaxMimeAddresses;
  int64_t delimiterChecks = 0;
  int64_t addressSteps = 0;
  int64_t shortTextBytes = kMaxEncodedShortTextBytes;

  static MimeBounds ForSize(size_t bytes);
};

// The data is read as the parser reads it (header blocks, the boundaries their Content-Type
// fields name, the delimiter lines of the multiparts the scan is in), but only header blocks and
// lines that begin with "--" are looked at. The scan stops once a count is beyond its bound: the
// counts are then those so far (the parts their bound + 1).
MimeCost MeasureMime(std::string_view data, const MimeBounds& bounds);

// Why data of that cost cannot be read, as the end of a sentence about the message ("holds more
// than 10000 MIME parts"); empty when the cost is within the bounds.
std::string CostBeyondBounds(const MimeCost& cost, const MimeBounds& bounds);

// Whether any count is beyond its bound.
bool IsBeyond(const MimeCost& cost, const MimeBounds& bounds);

// Counts a field of a message's header as the counter does: the field, the addresses its value
// names, the short text it becomes.
void CountMessageField(std::string_view name, std::string_view value, const MimeBounds& bounds, MimeCost& cost);

// What a Content-Type field, read as the parser reads it, makes of a part outside a digest.
struct DeclaredPart {
  bool message = false;
  bool multipart = false;
  bool digest = false;
  std::optional<std::string> boundary;
};
DeclaredPart ReadContentType(std::string_view value);

// The parts alone, counted up to the first beyond limit.
int64_t CountMimeParts(std::string_view data, int64_t limit);

// No bound but on all the parts together.
MimeBounds PartsOnly(int64_t partLimit);

}  // namespace mime
