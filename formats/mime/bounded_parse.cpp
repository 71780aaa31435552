#include "formats/mime/bounded_parse.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <unordered_map>

#include "formats/mime/address_cost.h"

namespace mime {
namespace {

// The parser's own nesting limit, past which it pushes no boundary.
constexpr int64_t kParserMaxDepth = 1024;

// What the guard tells from the bytes alone (parts, comparisons with boundaries, addresses) is
// at most what the parser may make of them: a sound message stays within this many times its
// bounds. What the parser makes is then counted exactly against the bounds themselves.
constexpr int64_t kEstimateSlack = 4;

int64_t WithSlack(int64_t bound) {
  return bound > std::numeric_limits<int64_t>::max() / kEstimateSlack ? std::numeric_limits<int64_t>::max() - 1
                                                                      : kEstimateSlack * bound;
}

// The parts a sound message may seem to hold: its bound on all its parts with the slack of one
// message's, so that attached messages cannot multiply what the parser may make unseen.
int64_t EstimatedParts(const MimeBounds& bounds) {
  const int64_t slack = WithSlack(std::min(bounds.parts, bounds.messageParts));
  const int64_t most = std::numeric_limits<int64_t>::max() - 1;
  return bounds.parts > most - slack ? most : bounds.parts + slack;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLinearSpace(char c) { return IsBlank(c) || c == '\r' || c == '\n'; }

std::string_view WithoutTrailingSpace(std::string_view text) {
  while (!text.empty() && IsLinearSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return g_ascii_tolower(x) == g_ascii_tolower(y); });
}

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Watches what the parser is given and what it reads of it.
class ParseGuard {
 public:
  ParseGuard(std::string_view data, const MimeBounds& bounds) : data_(data), bounds_(bounds), estimateBounds_(bounds) {
    estimateBounds_.parts = EstimatedParts(bounds);
    estimateBounds_.delimiterChecks = WithSlack(bounds.delimiterChecks);
    estimateBounds_.addresses = WithSlack(bounds.addresses);
    estimateBounds_.addressSteps = WithSlack(bounds.addressSteps);
    cost_.parts = 1;
  }

  bool Stopped() const { return stopped_; }
  const MimeCost& Cost() const { return cost_; }
  const MimeBounds& EstimateBounds() const { return estimateBounds_; }

  // How many of the wanted bytes from position on the parser may have: none once what they may
  // make is beyond the bounds.
  size_t Give(size_t position, size_t wanted) {
    if (stopped_ || position >= data_.size()) return 0;
    const size_t end = position + std::min(wanted, data_.size() - position);
    // Where the parser's buffer was refilled in the middle of a line, it reads the rest of the
    // line as a line of its own.
    if (position > 0 && data_[position - 1] != '\n' && data_.substr(position, 2) == "--") NoteDelimiter(2);
    for (size_t line = LineStartFrom(position); line < end; line = LineStartFrom(line + 1)) NoteLine(line, end);
    given_ = end;
    if (Beyond()) {
      stopped_ = true;
      return 0;
    }
    return end - position;
  }

  // A field the parser made, with its value as it stands and where it began.
  void NoteField(std::string_view name, std::string_view value, int64_t offset) {
    ++cost_.headerFields;
    // Address fields were measured as they were given.
    if (!AddressField(name)) {
      MimeCost field;
      CountMessageField(name, value, bounds_, field);
      if (field.longestShortText > cost_.longestShortText) {
        cost_.longestShortText = field.longestShortText;
        cost_.longestShortTextField = field.longestShortTextField;
      }
    }
    if (SameLetters(name, "Content-Type")) NoteContentType(value, static_cast<size_t>(std::max<int64_t>(offset, 0)));
    if (Beyond()) stopped_ = true;
  }

 private:
  struct Boundary {
    bool digest = false;
  };

  bool Beyond() const {
    return cost_.parts > estimateBounds_.parts || cost_.headerFields > bounds_.headerFields ||
           cost_.addresses > estimateBounds_.addresses || cost_.addressSteps > estimateBounds_.addressSteps ||
           cost_.deepestAddressGroup > kMaxAddressGroupNesting || cost_.longestShortText > bounds_.shortTextBytes ||
           cost_.delimiterChecks > estimateBounds_.delimiterChecks;
  }

  size_t LineStartFrom(size_t from) const {
    if (from == 0 || from >= data_.size() || data_[from - 1] == '\n') return from;
    const size_t newline = data_.find('\n', from);
    return newline == std::string_view::npos ? data_.size() : newline + 1;
  }

  // The line from start, without its line feed, and whether the parser may see all of it.
  std::string_view LineAt(size_t start) const {
    const size_t newline = data_.find('\n', start);
    return data_.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
  }

  // A line that may delimit a part: each is a part, and the body of a message in a digest two.
  void NoteDelimiter(int64_t parts) {
    cost_.parts += parts;
    cost_.delimiterChecks += std::min(multiparts_, kParserMaxDepth);
  }

  void NoteLine(size_t start, size_t givenEnd) {
    const std::string_view line = LineAt(start);
    if (line.starts_with("--")) {
      // A line the parser's buffer ends in may be taken by its beginning.
      const bool whole = start + line.size() < givenEnd || start + line.size() == data_.size();
      if (!whole) {
        NoteDelimiter(2);
      } else if (const auto found = boundaries_.find(WithoutTrailingSpace(line.substr(2))); found != boundaries_.end()) {
        NoteDelimiter(found->second.digest ? 2 : 1);
      }
      return;
    }
    if (const char* field = AddressFieldOpenedBy(line)) MeasureAddresses(start, field);
  }

  // The name of the address field a line opens as the parser reads field names, or nullptr.
  static const char* AddressFieldOpenedBy(std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return nullptr;
    std::string_view name = line.substr(0, colon);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    return AddressField(name);
  }

  static const char* AddressField(std::string_view name) {
    for (const char* known : {"From", "Sender", "Reply-To", "To", "Cc", "Bcc"})
      if (SameLetters(name, known)) return known;
    return nullptr;
  }

  // The field's value runs over the lines folded under it; the parser may read it whole.
  void MeasureAddresses(size_t start, const char* field) {
    size_t end = start + LineAt(start).size();
    while (end < data_.size() && end + 1 < data_.size() && IsBlank(data_[end + 1])) end += 1 + LineAt(end + 1).size();
    const size_t valueStart = data_.find(':', start) + 1;
    const std::string_view value = data_.substr(valueStart, std::min(end + 1, data_.size()) - valueStart);
    const int64_t stepsLeft = estimateBounds_.addressSteps - cost_.addressSteps + 1;
    const AddressFieldCost walk = MeasureAddressField(value, std::max<int64_t>(stepsLeft, 0));
    cost_.addresses += walk.addresses;
    cost_.addressSteps += walk.steps;
    cost_.deepestAddressGroup = std::max<int64_t>(cost_.deepestAddressGroup, walk.deepestGroup);
    if (walk.longestText > cost_.longestShortText) {
      cost_.longestShortText = walk.longestText;
      cost_.longestShortTextField = field;
    }
  }

  // A message part holds a message whose body is one more part; a multipart's boundary makes
  // the lines that follow delimiters.
  void NoteContentType(std::string_view value, size_t offset) {
    const DeclaredPart declared = ReadContentType(value);
    if (declared.message) ++cost_.parts;
    if (!declared.multipart) return;
    ++multiparts_;
    if (!declared.boundary) return;
    const std::string_view key = WithoutTrailingSpace(*declared.boundary);
    auto [found, added] = boundaries_.try_emplace(std::string(key));
    const bool newlyDigest = declared.digest && !found->second.digest;
    if (!added && !newlyDigest) return;
    found->second.digest = found->second.digest || declared.digest;
    // The lines already given after the field, read again for this boundary.
    for (size_t line = LineStartFrom(offset); line < given_; line = LineStartFrom(line + 1)) {
      const std::string_view text = LineAt(line);
      if (text.starts_with("--") && line + text.size() < given_ && WithoutTrailingSpace(text.substr(2)) == key)
        NoteDelimiter(added && declared.digest ? 2 : 1);
    }
  }

  std::string_view data_;
  MimeBounds bounds_;
  MimeBounds estimateBounds_;
  MimeCost cost_;  // parts, delimiter checks and addresses as the most the parser may make
  std::unordered_map<std::string, Boundary, TextHash, std::equal_to<>> boundaries_;
  int64_t multiparts_ = 0;
  size_t given_ = 0;
  bool stopped_ = false;
};

// A stream over the bytes of another that asks the guard before it gives any.
struct MimeGuardedStream {
  GMimeStream parent;
  GMimeStream* source;
  const char* data;
  ParseGuard* guard;
};

struct MimeGuardedStreamClass {
  GMimeStreamClass parent;
};

GObjectClass* guardedStreamParent = nullptr;

MimeGuardedStream* Guarded(GMimeStream* stream) { return reinterpret_cast<MimeGuardedStream*>(stream); }

ssize_t GuardedRead(GMimeStream* stream, char* buffer, size_t length) {
  MimeGuardedStream* self = Guarded(stream);
  if (!self->guard) return 0;
  const size_t given = self->guard->Give(static_cast<size_t>(stream->position), length);
  std::memcpy(buffer, self->data + stream->position, given);
  stream->position += static_cast<gint64>(given);
  return static_cast<ssize_t>(given);
}

gboolean GuardedEos(GMimeStream* stream) {
  MimeGuardedStream* self = Guarded(stream);
  return !self->guard || self->guard->Stopped() || stream->position >= stream->bound_end;
}

int GuardedReset(GMimeStream*) { return 0; }

// Made by the source's own class: g_mime_stream_substream, which calls this, makes the guarded
// stream the part's super stream and holds it, and the guarded stream holds the source. Through
// g_mime_stream_substream here, the source's hold would be overwritten and never let go, keeping
// every parsed copy's bytes for the process's life.
GMimeStream* GuardedSubstream(GMimeStream* stream, gint64 start, gint64 end) {
  GMimeStream* source = Guarded(stream)->source;
  return GMIME_STREAM_GET_CLASS(source)->substream(source, start, end);
}

void GuardedFinalize(GObject* object) {
  g_object_unref(Guarded(GMIME_STREAM(object))->source);
  guardedStreamParent->finalize(object);
}

void GuardedStreamClassInit(gpointer klass, gpointer) {
  guardedStreamParent = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = GuardedFinalize;
  GMimeStreamClass* stream = GMIME_STREAM_CLASS(klass);
  stream->read = GuardedRead;
  stream->eos = GuardedEos;
  stream->reset = GuardedReset;
  stream->substream = GuardedSubstream;
}

void GuardedStreamInit(GTypeInstance* instance, gpointer) {
  MimeGuardedStream* self = reinterpret_cast<MimeGuardedStream*>(instance);
  self->source = nullptr;
  self->data = nullptr;
  self->guard = nullptr;
}

// Registered under a name of this copy's own, which GLib keeps a copy of: a plug-in that holds
// this library may be loaded into one process more than once, and the name of a copy unloaded
// stays registered.
GType GuardedStreamType() {
  static const GType type = [] {
    GType registered = G_TYPE_INVALID;
    for (int copy = 0; registered == G_TYPE_INVALID; ++copy) {
      const std::string name = "MimeGuardedStream" + std::to_string(copy);
      if (g_type_from_name(name.c_str()) != G_TYPE_INVALID) continue;
      registered = g_type_register_static_simple(GMIME_TYPE_STREAM, g_intern_string(name.c_str()),
                                                 sizeof(MimeGuardedStreamClass), GuardedStreamClassInit,
                                                 sizeof(MimeGuardedStream), GuardedStreamInit, GTypeFlags(0));
    }
    return registered;
  }();
  return type;
}

void NoteField(GMimeParser*, const char* name, const char* value, gint64 offset, gpointer guard) {
  static_cast<ParseGuard*>(guard)->NoteField(name, value ? value : "", offset);
}

// Parts, fields and addresses of the object and every object below it, as the parser made them;
// messageParts counts the parts of the message the object is in.
void CountMade(GMimeObject* object, MimeCost& made, int64_t& messageParts);

void CountAddressObjects(InternetAddressList* list, MimeCost& made) {
  for (int i = 0; list && i < internet_address_list_length(list); ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    ++made.addresses;
    if (INTERNET_ADDRESS_IS_GROUP(address))
      CountAddressObjects(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), made);
  }
}

void CountMade(GMimeObject* object, MimeCost& made, int64_t& messageParts) {
  if (!object) return;
  made.headerFields += g_mime_header_list_get_count(g_mime_object_get_header_list(object));
  if (GMIME_IS_MESSAGE(object)) {
    for (GMimeAddressType type : {GMIME_ADDRESS_TYPE_SENDER, GMIME_ADDRESS_TYPE_FROM, GMIME_ADDRESS_TYPE_REPLY_TO,
                                  GMIME_ADDRESS_TYPE_TO, GMIME_ADDRESS_TYPE_CC, GMIME_ADDRESS_TYPE_BCC})
      CountAddressObjects(g_mime_message_get_addresses(GMIME_MESSAGE(object), type), made);
    int64_t ownParts = 0;
    CountMade(g_mime_message_get_mime_part(GMIME_MESSAGE(object)), made, ownParts);
    return;
  }
  ++made.parts;
  made.mostMessageParts = std::max(made.mostMessageParts, ++messageParts);
  if (GMIME_IS_MULTIPART(object)) {
    for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(object)); ++i)
      CountMade(g_mime_multipart_get_part(GMIME_MULTIPART(object), i), made, messageParts);
  } else if (GMIME_IS_MESSAGE_PART(object)) {
    CountMade(GMIME_OBJECT(g_mime_message_part_get_message(GMIME_MESSAGE_PART(object))), made, messageParts);
  }
}

}  // namespace

BoundedMessage ParseWithinBounds(GMimeStream* source, std::string_view data, const MimeBounds& bounds) {
  EnsureGMimeReady();
  ParseGuard guard(data, bounds);
  GPtr<GMimeStream> stream(GMIME_STREAM(g_object_new(GuardedStreamType(), nullptr)));
  g_mime_stream_construct(stream.get(), 0, static_cast<gint64>(data.size()));
  MimeGuardedStream* guarded = Guarded(stream.get());
  guarded->source = GMIME_STREAM(g_object_ref(source));
  guarded->data = data.data();
  guarded->guard = &guard;

  BoundedMessage result;
  {
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_header_regex(parser.get(), "^", &NoteField, &guard);
    result.message.reset(g_mime_parser_construct_message(parser.get(), nullptr));
  }
  guarded->guard = nullptr;
  if (guard.Stopped()) {
    result.message.reset();
    result.excess = CostBeyondBounds(guard.Cost(), guard.EstimateBounds());
    if (result.excess.empty()) result.excess = CostBeyondBounds(guard.Cost(), bounds);
    return result;
  }
  // What the parser made, against the bounds themselves.
  MimeCost made = guard.Cost();
  made.parts = made.mostMessageParts = made.headerFields = made.addresses = 0;
  int64_t topParts = 0;
  CountMade(GMIME_OBJECT(result.message.get()), made, topParts);
  MimeBounds exact = guard.EstimateBounds();
  exact.parts = bounds.parts;
  exact.messageParts = bounds.messageParts;
  exact.headerFields = bounds.headerFields;
  exact.addresses = bounds.addresses;
  result.excess = CostBeyondBounds(made, exact);
  if (!result.excess.empty()) result.message.reset();
  return result;
}

}  // namespace mime
