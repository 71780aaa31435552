#include "formats/mime/mime_cost.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/mime/address_cost.h"
#include "formats/mime/gmime_handles.h"

namespace mime {
namespace {

// The parser's own nesting limit: deeper multiparts are read as one part, deeper message/rfc822
// parts as plain content.
constexpr int kParserMaxDepth = 1024;

// What ends a scan of content: the end of the data, or a delimiter or close delimiter line of the
// innermost multipart or of one around it.
enum class Stop { kNone, kEnd, kDelimiter, kClose, kOuterDelimiter, kOuterClose };

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLinearSpace(char c) { return IsBlank(c) || c == '\r' || c == '\n'; }
bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return g_ascii_tolower(x) == g_ascii_tolower(y); });
}

bool HasLetters(std::string_view text, std::string_view word) {
  return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char x, char y) {
           return g_ascii_tolower(x) == g_ascii_tolower(y);
         }) != text.end();
}

std::string_view WithoutTrailingSpace(std::string_view text) {
  while (!text.empty() && IsLinearSpace(text.back())) text.remove_suffix(1);
  return text;
}

// "--", the boundary, "--" for a close delimiter, then nothing but linear white space.
bool IsDelimiterOf(std::string_view line, std::string_view boundary, bool close) {
  if (!line.starts_with("--")) return false;
  line.remove_prefix(2);
  if (!line.starts_with(boundary)) return false;
  line.remove_prefix(boundary.size());
  if (close && !line.starts_with("--")) return false;
  if (close) line.remove_prefix(2);
  return std::all_of(line.begin(), line.end(), IsLinearSpace);
}

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The boundaries of the multiparts the scan is inside, innermost last. A line is matched through
// an index by boundary, so that it costs the same however deep the multiparts nest.
class Delimiters {
 public:
  bool empty() const { return boundaries_.empty(); }
  size_t size() const { return boundaries_.size(); }

  void Push(std::string boundary) {
    levels_[std::string(WithoutTrailingSpace(boundary))].push_back(boundaries_.size());
    boundaries_.push_back(std::move(boundary));
  }

  void Pop() {
    const auto found = levels_.find(WithoutTrailingSpace(boundaries_.back()));
    found->second.pop_back();
    if (found->second.empty()) levels_.erase(found);
    boundaries_.pop_back();
  }

  // What a line (without its line feed) is to the multiparts: the innermost one whose delimiter
  // or close delimiter it is decides.
  Stop Match(std::string_view line) const {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (boundaries_.empty() || !line.starts_with("--")) return Stop::kNone;
    const std::string_view text = line.substr(2);
    const std::string_view trimmed = WithoutTrailingSpace(text);
    // A boundary may end in white space of its own, which the line then holds too.
    const std::optional<size_t> open =
        Innermost(trimmed, [&](std::string_view boundary) { return text.starts_with(boundary); });
    std::optional<size_t> close;
    if (trimmed.ends_with("--")) {
      const std::string_view closed = trimmed.substr(0, trimmed.size() - 2);
      close = Innermost(WithoutTrailingSpace(closed), [&](std::string_view boundary) { return boundary == closed; });
    }
    if (!open && !close) return Stop::kNone;
    const bool isClose = close && (!open || *close > *open);
    const bool innermost = (isClose ? *close : *open) + 1 == boundaries_.size();
    if (isClose) return innermost ? Stop::kClose : Stop::kOuterClose;
    return innermost ? Stop::kDelimiter : Stop::kOuterDelimiter;
  }

  // Whether the line, carriage return and all, delimits (or closes) the innermost multipart.
  bool Delimits(std::string_view line, bool close) const {
    return IsDelimiterOf(line, boundaries_.back(), close);
  }

 private:
  template <class Fits>
  std::optional<size_t> Innermost(std::string_view trimmedBoundary, Fits fits) const {
    const auto found = levels_.find(trimmedBoundary);
    if (found == levels_.end()) return std::nullopt;
    for (auto level = found->second.rbegin(); level != found->second.rend(); ++level)
      if (fits(boundaries_[*level])) return *level;
    return std::nullopt;
  }

  std::vector<std::string> boundaries_;
  // The levels of the boundaries by boundary without trailing white space, innermost last.
  std::unordered_map<std::string, std::vector<size_t>, TextHash, std::equal_to<>> levels_;
};

// The fields of a header block that decide how the parser reads what follows.
struct Headers {
  std::optional<std::string_view> contentType;       // the last one, as it stands
  std::optional<std::string_view> transferEncoding;  // the first one
  bool anyField = false;
  bool endsAtDelimiter = false;  // instead of at an empty line
};

struct PartType {
  enum Kind { kLeaf, kMultipart, kMessage } kind = kLeaf;
  std::optional<std::string> boundary;
  bool digest = false;
};

// The field up to its first semicolon outside a comment: all the parser reads to tell the type,
// and none of the parameters, whose reading with warnings costs time in the square of their number.
std::string TypeAndSubtype(std::string_view value) {
  int depth = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    if (depth > 0 && value[i] == '\\' && i + 1 < value.size())
      ++i;
    else if (value[i] == '(')
      ++depth;
    else if (depth > 0 && value[i] == ')')
      --depth;
    else if (depth == 0 && value[i] == ';')
      return std::string(value.substr(0, i));
  }
  return std::string(value);
}

// Content-Type fields read through GMime, as its parser reads them.
class ContentTypes {
 public:
  ContentTypes() = default;
  ContentTypes(const ContentTypes&) = delete;
  ContentTypes& operator=(const ContentTypes&) = delete;
  ~ContentTypes() {
    if (options_) g_mime_parser_options_free(options_);
  }

  PartType Of(std::optional<std::string_view> value, bool inDigest) {
    // A part of a digest without a type, or with one the parser cannot read, is a message.
    const PartType untyped{inDigest ? PartType::kMessage : PartType::kLeaf, std::nullopt, false};
    if (!value) return untyped;
    // A field that names neither makes a plain part, whatever else it holds.
    if (!inDigest && !HasLetters(*value, "multipart") && !HasLetters(*value, "message")) return {};
    // The parser tells the kind of part from the field as it stands. A type it cannot read is
    // read as application/octet-stream, which outside a digest is a plain part all the same.
    const std::string field(*value);
    if (inDigest && !Readable(field)) return untyped;
    const GPtr<GMimeContentType> type(g_mime_content_type_parse(nullptr, field.c_str()));
    const std::string media = Text(g_mime_content_type_get_media_type(type.get()));
    const std::string subtype = Text(g_mime_content_type_get_media_subtype(type.get()));
    if (SameLetters(media, "message")) {
      const bool message = SameLetters(subtype, "rfc822") || SameLetters(subtype, "rfc2822") ||
                           SameLetters(subtype, "global") || SameLetters(subtype, "news");
      return {message ? PartType::kMessage : PartType::kLeaf, std::nullopt, false};
    }
    if (!SameLetters(media, "multipart")) return {};
    // ...and the multipart its boundary from the field unfolded, encoded words decoded.
    PartType multipart{PartType::kMultipart, std::nullopt, false};
    const GCharPtr unfolded(g_mime_utils_header_unfold(field.c_str()));
    const GCharPtr decoded(unfolded ? g_mime_utils_header_decode_text(nullptr, unfolded.get()) : nullptr);
    if (!decoded) return multipart;
    const GPtr<GMimeContentType> read(g_mime_content_type_parse(nullptr, decoded.get()));
    if (const char* boundary = g_mime_content_type_get_parameter(read.get(), "boundary")) multipart.boundary = boundary;
    multipart.digest = g_mime_content_type_is_type(read.get(), "multipart", "digest");
    return multipart;
  }

 private:
  // Whether the parser reads a type and subtype in the field: it warns when it does not.
  bool Readable(const std::string& field) {
    if (!options_) {
      options_ = g_mime_parser_options_new();
      g_mime_parser_options_set_warning_callback(options_, &NoteWarning, this);
    }
    invalid_ = false;
    const GPtr<GMimeContentType> type(g_mime_content_type_parse(options_, TypeAndSubtype(field).c_str()));
    return !invalid_;
  }

  static void NoteWarning(gint64, GMimeParserWarning warning, const gchar*, gpointer self) {
    if (warning == GMIME_WARN_INVALID_CONTENT_TYPE) static_cast<ContentTypes*>(self)->invalid_ = true;
  }

  GMimeParserOptions* options_ = nullptr;  // made on first use: few messages hold a digest
  bool invalid_ = false;                   // the type last read is none the parser knows
};

// A field of one of these names, as the reader spells it, or nullptr.
const char* NameIn(std::string_view name, std::initializer_list<const char*> names) {
  for (const char* known : names)
    if (SameLetters(name, known)) return known;
  return nullptr;
}

// The fields whose addresses the parser reads into lists of objects, in a message's header.
const char* AddressField(std::string_view name) {
  return NameIn(name, {"From", "Sender", "Reply-To", "To", "Cc", "Bcc"});
}

// The fields whose values become short texts of the item whole: a message's own, and those of
// every header block, which tell an attachment's type, name, content ID and location.
const char* ShortTextField(std::string_view name, bool message) {
  if (const char* field = NameIn(name, {"Content-Type", "Content-Disposition", "Content-ID", "Content-Location"}))
    return field;
  return message ? NameIn(name, {"Subject", "Message-ID", "Keywords"}) : nullptr;
}

// The bytes of a value's text: without the white space around it and the line ends of its folds.
int64_t TextBytes(std::string_view value) {
  while (!value.empty() && IsLinearSpace(value.front())) value.remove_prefix(1);
  value = WithoutTrailingSpace(value);
  return static_cast<int64_t>(value.size()) - std::count_if(value.begin(), value.end(), [](char c) {
           return c == '\r' || c == '\n';
         });
}

// An mbox "From " line, which may open a message in place of a field.
bool IsFromLine(std::string_view scanned) {
  if (scanned.starts_with('>')) scanned.remove_prefix(1);
  return scanned.starts_with("From ");
}

void NoteShortText(MimeCost& cost, int64_t bytes, const char* field) {
  if (bytes <= cost.longestShortText) return;
  cost.longestShortText = bytes;
  cost.longestShortTextField = field;
}

// A field of a header block: the field, and what its value becomes.
void CountField(std::string_view name, std::string_view value, bool message, const MimeBounds& bounds, MimeCost& cost) {
  ++cost.headerFields;
  if (const char* field = message ? AddressField(name) : nullptr) {
    // One step past what is left, so that a walk cut short is beyond the bound.
    const int64_t stepsLeft = bounds.addressSteps - cost.addressSteps + 1;
    const AddressFieldCost walk = MeasureAddressField(value, std::max<int64_t>(stepsLeft, 0));
    cost.addresses += walk.addresses;
    cost.addressSteps += walk.steps;
    cost.deepestAddressGroup = std::max<int64_t>(cost.deepestAddressGroup, walk.deepestGroup);
    NoteShortText(cost, walk.longestText, field);
  } else if (const char* text = ShortTextField(name, message)) {
    NoteShortText(cost, TextBytes(value), text);
  }
}

// Walks the data as GMime's parser does, making no object, and counts the objects it would make
// and the comparisons of lines with boundaries.
class CostCounter {
 public:
  CostCounter(std::string_view data, const MimeBounds& bounds) : data_(data), bounds_(bounds) {}

  MimeCost CountMessage() {
    Headers headers;
    if (ReadHeaders(HeaderBlock::kTopMessage, headers)) CountPart(headers, false, 0);
    return cost_;
  }

 private:
  enum class HeaderBlock { kTopMessage, kMessage, kPart };

  bool Beyond() const { return IsBeyond(cost_, bounds_); }

  // A line the parser compares with the boundary of each multipart it is in.
  void NoteDelimiterCheck() {
    cost_.delimiterChecks += static_cast<int64_t>(delimiters_.size());
    cost_.deepestDelimiterCheck = std::max(cost_.deepestDelimiterCheck, static_cast<int64_t>(delimiters_.size()));
  }

  std::string_view CurrentLine() const {
    const size_t end = data_.find('\n', pos_);
    return data_.substr(pos_, end == std::string_view::npos ? std::string_view::npos : end - pos_);
  }

  bool SkipLine() {
    const size_t end = data_.find('\n', pos_);
    pos_ = end == std::string_view::npos ? data_.size() : end + 1;
    return end != std::string_view::npos;
  }

  // Reads a header block up to and past its empty line. False where the parser gives up: no data
  // is left, the data ends inside a field name, or a message begins with neither a field nor a
  // "From " line; and once a count is beyond its bound.
  bool ReadHeaders(HeaderBlock block, Headers& headers) {
    if (pos_ == data_.size()) return false;
    struct Field {
      std::string_view name;
      size_t valueStart, end;
      bool made;  // the parser makes a field of it
    };
    std::optional<Field> field;
    size_t madeFields = 0;
    auto finish = [&] {
      if (field && field->made) {
        ++madeFields;
        const std::string_view value = data_.substr(field->valueStart, field->end - field->valueStart);
        CountField(field->name, value, block != HeaderBlock::kPart, bounds_, cost_);
        if (SameLetters(field->name, "Content-Type"))
          headers.contentType = value;
        else if (SameLetters(field->name, "Content-Transfer-Encoding") && !headers.transferEncoding)
          headers.transferEncoding = value;
      }
      field.reset();
    };
    while (pos_ < data_.size()) {
      const size_t newline = data_.find('\n', pos_);
      const size_t end = newline == std::string_view::npos ? data_.size() : newline + 1;
      const std::string_view line = data_.substr(pos_, end - pos_);
      if (field && IsBlank(line[0])) {  // folded
        field->end = end;
        pos_ = end;
        continue;
      }
      finish();
      if (Beyond()) return false;
      if (line == "\n" || line == "\r\n" || line == "\r") {
        pos_ = end;
        headers.anyField = madeFields > 0;
        return true;
      }
      // The name: up to the colon, blanks only right before it, no control characters. A line
      // that begins with the colon is no field before the first, but among fields it is one of
      // an empty name.
      size_t stop = 0;
      bool made = true;
      for (bool blank = false; stop < line.size() && line[stop] != ':'; ++stop) {
        if (IsBlank(line[stop])) {
          blank = true;
        } else if (blank || IsControl(line[stop])) {
          made = false;
          break;
        }
      }
      const bool valid = made && line[0] != ':';
      if (stop == line.size()) return false;
      if (line.starts_with("--")) NoteDelimiterCheck();
      // A delimiter line of a multipart the scan is in ends the block; the content starts there.
      if (newline != std::string_view::npos && delimiters_.Match(line.substr(0, line.size() - 1)) != Stop::kNone) {
        headers.endsAtDelimiter = true;
        headers.anyField = madeFields > 0;
        return true;
      }
      if (!valid && madeFields == 0) {
        // Lines before the first field are skipped. One that begins with a colon is counted all
        // the same: the parser makes a field of it when the data ends in it, or of what it has
        // taken of it when it is longer than the parser's buffer.
        if (block == HeaderBlock::kTopMessage && !IsFromLine(line.substr(0, stop))) return false;
        if (made) ++cost_.headerFields;
        pos_ = end;
        continue;
      }
      // A line that is no field among fields is dropped, with the lines folded under it.
      std::string_view name = line.substr(0, stop);
      while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
      field = Field{name, pos_ + stop + 1, end, made};
      pos_ = end;
    }
    finish();
    headers.anyField = madeFields > 0;
    return true;
  }

  Stop CountPart(const Headers& headers, bool inDigest, int depth) {
    const PartType type = types_.Of(headers.contentType, inDigest);
    if (type.kind == PartType::kMultipart) return CountMultipart(type, depth);
    CountOnePart();
    if (Beyond()) return Stop::kEnd;
    if (type.kind == PartType::kMessage && depth < kParserMaxDepth && !EncodedAsText(headers))
      return CountEmbeddedMessage(depth + 1);
    return ScanContent();
  }

  // A message/rfc822 body in base64, quoted-printable or uuencode is read as plain content.
  static bool EncodedAsText(const Headers& headers) {
    if (!headers.transferEncoding) return false;
    const std::string value(*headers.transferEncoding);
    const GMimeContentEncoding encoding = g_mime_content_encoding_from_string(value.c_str());
    return encoding == GMIME_CONTENT_ENCODING_BASE64 || encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE ||
           encoding == GMIME_CONTENT_ENCODING_UUENCODE;
  }

  Stop CountMultipart(const PartType& type, int depth) {
    CountOnePart();
    if (Beyond()) return Stop::kEnd;
    // Without a boundary, everything up to a delimiter around it is its prologue.
    if (!type.boundary || depth >= kParserMaxDepth) return ScanContent();
    delimiters_.Push(*type.boundary);
    Stop stop = ScanContent();
    if (stop == Stop::kDelimiter) stop = CountSubparts(type.digest, depth);
    if (stop == Stop::kClose) {
      SkipLine();
      delimiters_.Pop();
      return ScanContent();  // the epilogue
    }
    delimiters_.Pop();
    // A delimiter of a multipart around it ends this one too; it may be the next one's own.
    if (stop == Stop::kOuterClose && delimiters_.Delimits(CurrentLine(), true)) return Stop::kClose;
    if (stop == Stop::kOuterDelimiter && delimiters_.Delimits(CurrentLine(), false)) return Stop::kDelimiter;
    return stop;
  }

  Stop CountSubparts(bool digest, int depth) {
    Stop stop;
    do {
      if (!SkipLine()) return Stop::kEnd;  // the delimiter line
      Headers headers;
      if (!ReadHeaders(HeaderBlock::kPart, headers)) return Stop::kEnd;
      // Delimiter lines with nothing but lines that are no fields between them make no part.
      stop = headers.endsAtDelimiter && !headers.anyField ? delimiters_.Match(CurrentLine())
                                                          : CountPart(headers, digest, depth + 1);
    } while (stop == Stop::kDelimiter);
    return stop;
  }

  Stop CountEmbeddedMessage(int depth) {
    if (!delimiters_.empty()) {
      // An empty message: the next delimiter follows at once.
      if (pos_ == data_.size()) return Stop::kEnd;
      if (const Stop stop = delimiters_.Match(CurrentLine()); stop != Stop::kNone) return stop;
    }
    Headers headers;
    if (!ReadHeaders(HeaderBlock::kMessage, headers)) return Stop::kEnd;
    // The attached message's body and what lies below it are its own parts.
    const int64_t outerParts = messageParts_;
    messageParts_ = 0;
    const Stop stop = CountPart(headers, false, depth + 1);
    messageParts_ = outerParts;
    return stop;
  }

  void CountOnePart() {
    ++cost_.parts;
    cost_.mostMessageParts = std::max(cost_.mostMessageParts, ++messageParts_);
  }

  // Content ends at the first delimiter line of a multipart the scan is in, or with the data.
  // Only lines that begin with "--" can be one.
  Stop ScanContent() {
    if (Beyond() || delimiters_.empty()) {
      pos_ = data_.size();
      return Stop::kEnd;
    }
    for (size_t line = pos_; line < data_.size();) {
      if (data_.substr(line, 2) == "--") {
        NoteDelimiterCheck();
        if (Beyond()) break;
        const size_t end = data_.find('\n', line);
        const Stop stop = delimiters_.Match(data_.substr(line, end == std::string_view::npos ? end : end - line));
        if (stop != Stop::kNone) {
          pos_ = line;
          return stop;
        }
      }
      const size_t next = data_.find("\n--", line);
      if (next == std::string_view::npos) break;
      line = next + 1;
    }
    pos_ = data_.size();
    return Stop::kEnd;
  }

  std::string_view data_;
  size_t pos_ = 0;
  MimeBounds bounds_;
  MimeCost cost_;
  int64_t messageParts_ = 0;  // of the message the scan is in
  Delimiters delimiters_;
  ContentTypes types_;
};

}  // namespace

MimeBounds MimeBounds::ForSize(size_t bytes) {
  MimeBounds bounds;
  bounds.delimiterChecks = kFreeDelimiterChecks + kMaxDelimiterChecksPerByte * static_cast<int64_t>(bytes);
  bounds.addressSteps = kFreeAddressSteps + kMaxAddressStepsPerByte * static_cast<int64_t>(bytes);
  return bounds;
}

MimeCost MeasureMime(std::string_view data, const MimeBounds& bounds) {
  EnsureGMimeReady();
  return CostCounter(data, bounds).CountMessage();
}

std::string CostBeyondBounds(const MimeCost& cost, const MimeBounds& bounds) {
  if (cost.mostMessageParts > bounds.messageParts)
    return "holds more than " + std::to_string(bounds.messageParts) + " MIME parts";
  if (cost.parts > bounds.parts)
    return "holds with its attached messages more than " + std::to_string(bounds.parts) + " MIME parts";
  if (cost.headerFields > bounds.headerFields)
    return "holds more than " + std::to_string(bounds.headerFields) + " header fields";
  if (cost.addresses > bounds.addresses)
    return "has address fields that name more than " + std::to_string(bounds.addresses) + " addresses";
  if (cost.deepestAddressGroup > kMaxAddressGroupNesting)
    return "nests the groups of an address field more than " + std::to_string(kMaxAddressGroupNesting) + " levels deep";
  if (cost.addressSteps > bounds.addressSteps)
    return "has address fields whose names, without the domains that would end them, take longer to read than a "
           "message of its size may";
  if (cost.longestShortText > bounds.shortTextBytes)
    return "has a text of " + std::to_string(cost.longestShortText) + " bytes in its \"" + cost.longestShortTextField +
           "\" field, more than the " + std::to_string(bounds.shortTextBytes) + " a text of " +
           std::to_string(kMaxShortTextBytes) + " bytes takes written in a header";
  if (cost.delimiterChecks > bounds.delimiterChecks)
    return "nests its multiparts " + std::to_string(cost.deepestDelimiterCheck) +
           " levels deep around more lines that begin with \"--\" than a message of its size may hold";
  return {};
}

MimeBounds PartsOnly(int64_t partLimit) {
  constexpr int64_t kUnbounded = std::numeric_limits<int64_t>::max() - 1;
  return {partLimit, kUnbounded, kUnbounded, kUnbounded, kUnbounded, kUnbounded, kUnbounded};
}

bool IsBeyond(const MimeCost& cost, const MimeBounds& bounds) {
  return cost.parts > bounds.parts || cost.mostMessageParts > bounds.messageParts || cost.headerFields > bounds.headerFields || cost.addresses > bounds.addresses ||
         cost.delimiterChecks > bounds.delimiterChecks || cost.addressSteps > bounds.addressSteps ||
         cost.deepestAddressGroup > kMaxAddressGroupNesting || cost.longestShortText > bounds.shortTextBytes;
}

void CountMessageField(std::string_view name, std::string_view value, const MimeBounds& bounds, MimeCost& cost) {
  CountField(name, value, true, bounds, cost);
}

DeclaredPart ReadContentType(std::string_view value) {
  ContentTypes types;
  const PartType type = types.Of(value, false);
  return {type.kind == PartType::kMessage, type.kind == PartType::kMultipart, type.digest, type.boundary};
}

int64_t CountMimeParts(std::string_view data, int64_t limit) { return MeasureMime(data, PartsOnly(limit)).parts; }

}  // namespace mime
