// RFC 822 message to message model.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/unique_fd.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/mapi/time.h"
#include "formats/mime/bounded_parse.h"
#include "formats/mime/calendar_part.h"
#include "formats/mime/charset.h"
#include "formats/mime/eml_file.h"
#include "formats/mime/file_dates.h"
#include "formats/mime/keywords.h"
#include "formats/mime/mime_cost.h"
#include "formats/mime/mime_parts.h"
#include "formats/rtf/compressed_rtf.h"

namespace mime {
namespace {

using mapi::PropValue;
namespace id = mapi::id;

// The code page number stored beside the HTML body in Finish. The HTML bytes are always the UTF-8
// that PartText produced, whatever charset the part declared.
constexpr int32_t kCodePageUtf8 = 65001;
// The property id each recipient gets with its bare address, alongside the display name, email
// address and address type properties.
constexpr uint16_t kSmtpAddressId = 0x39FE;

// The model keeps text as UTF-16, so every string read from GMime goes through here before it is
// stored.
std::u16string U16(const std::string& utf8) { return mapi::Utf8ToUtf16(utf8); }

// Lowers ASCII letters only and leaves other bytes as they are. ReadImportance uses it to compare
// header values without regard to case.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(g_ascii_tolower(c));
  return text;
}

// Undoes the transfer encoding first, then converts the bytes from the part's charset parameter to
// UTF-8. The parameter is passed on as found, so DecodeToUtf8 decides what happens when it is
// absent or unknown.
std::string PartText(GMimePart* part) {
  Bytes bytes = DecodedContent(part);
  std::string charset = Text(g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset"));
  return DecodeToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), charset);
}

// Declared ahead because AddEmbedded converts each message/rfc822 part as a whole message, which
// walks its own part tree with a new PartWalker.
mapi::Message ConvertMessage(GMimeMessage* message, int depth);

// Takes a message's part tree apart: the first text parts (or alternative group) become the
// body, parts the HTML refers to and every other part become attachments.
class PartWalker {
 public:
  // Holds a reference to the message. Attachments are pushed onto it during the walk, but body
  // properties are set only in Finish, so the message must outlive the walker.
  explicit PartWalker(mapi::Message& message) : message_(message) {}

  // A root that can be a body is taken first. A non-text single part, such as a lone PDF, becomes
  // the only attachment and leaves no body. A null root leaves the message with headers only.
  void WalkRoot(GMimeObject* root, int depth) {
    if (!root) return;
    if (IsBodyCandidate(root))
      TakeAsBody(root, depth);
    else if (GMIME_IS_MULTIPART(root))
      WalkMixed(GMIME_MULTIPART(root), depth);
    else
      AddAttachment(root, depth, false);
  }

  // Call this once, after the walk. Only filled slots become properties, so a message whose text
  // parts were all empty gets no body property.
  void Finish() {
    if (!plain_.empty()) message_.props.Set(id::kBody, PropValue::Unicode(U16(plain_)));
    if (!html_.empty()) {
      message_.props.Set(id::kHtml, PropValue::Binary(Bytes(html_.begin(), html_.end())));
      message_.props.Set(id::kInternetCodepage, PropValue::Int32(kCodePageUtf8));
    }
    // The raw RTF kept by TakeText is compressed here, so the stored property holds the compressed
    // form, not the text.
    if (!rtf_.empty()) message_.props.Set(id::kRtfCompressed, PropValue::Binary(rtf::CompressRtf(rtf_)));
  }

 private:
  static bool IsText(const std::string& type) { return type == "text/plain" || type == "text/html"; }
  static bool IsRtf(const std::string& type) { return type == "text/rtf" || type == "application/rtf"; }

  // Once haveBody_ is set, no later object qualifies. A second text/plain inside multipart/mixed
  // is therefore kept as an attachment. Parts marked as attachments never qualify, even when they
  // are text.
  bool IsBodyCandidate(GMimeObject* object) const {
    if (haveBody_ || IsAttachmentDisposition(object)) return false;
    std::string type = MediaType(object);
    return (GMIME_IS_PART(object) && (IsText(type) || IsRtf(type))) || type == "multipart/alternative" ||
           type == "multipart/related";
  }

  // Compares the depth against kMaxMimeDepth. With a limit of 8, depth 8 is still walked, while
  // depth 9 is kept whole through AddRaw and reports true so the caller stops.
  bool TooDeep(GMimeObject* object, int depth) {
    if (depth <= kMaxMimeDepth) return false;
    AddRaw(object);
    return true;
  }

  // haveBody_ is set before descending, so mixed groups nested inside the chosen body cannot claim
  // a second body. Multipart bodies go one level deeper, while a single text part keeps the depth
  // it arrived at.
  void TakeAsBody(GMimeObject* object, int depth) {
    haveBody_ = true;
    std::string type = MediaType(object);
    if (GMIME_IS_PART(object)) {
      TakeText(GMIME_PART(object), type, depth);
    } else if (type == "multipart/related") {
      // Tested before the general multipart case because multipart/related is itself a multipart
      // and would otherwise be walked as alternative.
      WalkRelated(GMIME_MULTIPART(object), depth + 1);
    } else if (GMIME_IS_MULTIPART(object)) {
      WalkAlternative(GMIME_MULTIPART(object), depth + 1);
    }
  }

  // A text part of a body; one whose slot is taken already is kept as an attachment.
  void TakeText(GMimePart* part, const std::string& type, int depth) {
    // Picks the slot for the type. A type with no slot, or a slot already filled, sends the part
    // to the attachments. For example, a second text/html in an alternative group becomes an
    // attachment. An empty first part leaves its slot empty, so a later part can still fill it.
    std::string* slot = type == "text/plain" ? &plain_ : type == "text/html" ? &html_ : IsRtf(type) ? &rtf_ : nullptr;
    if (!slot || !slot->empty()) return AddAttachment(GMIME_OBJECT(part), depth, false);
    if (IsRtf(type)) {
      Bytes rtf = DecodedContent(part);  // RTF declares its own code pages: keep the bytes
      slot->assign(rtf.begin(), rtf.end());
    } else {
      *slot = PartText(part);
    }
  }

  // Each child is handled by kind. Text parts fill the body slots, a text/calendar part may become
  // the item's calendar, nested groups are walked, and anything else is kept as an attachment.
  void WalkAlternative(GMimeMultipart* multipart, int depth) {
    if (TooDeep(GMIME_OBJECT(multipart), depth)) return;
    int count = g_mime_multipart_get_count(multipart);
    // A multipart with no children still keeps its prologue text, so a message with a broken
    // boundary does not lose its content.
    if (count == 0) return KeepPrologue(multipart);
    for (int i = 0; i < count; ++i) {
      GMimeObject* child = g_mime_multipart_get_part(multipart, i);
      std::string type = MediaType(child);
      if (GMIME_IS_PART(child) && (IsText(type) || IsRtf(type)) && !IsAttachmentDisposition(child))
        TakeText(GMIME_PART(child), type, depth);
      else if (type == "text/calendar" && GMIME_IS_PART(child) && !IsAttachmentDisposition(child))
        TakeCalendar(GMIME_PART(child), depth);
      else if (type == "multipart/related")
        WalkRelated(GMIME_MULTIPART(child), depth + 1);
      else if (GMIME_IS_MULTIPART(child))
        WalkMixed(GMIME_MULTIPART(child), depth + 1);
      else
        AddAttachment(child, depth, false);
    }
  }

  // The event, task or note an item was saved with; any other calendar (an invitation, a
  // recurring event, one a mail carries) stays an attachment.
  void TakeCalendar(GMimePart* part, int depth) {
    // Only the first calendar that ReadCalendar accepts is used, and ReadCalendar gets plain_ as
    // it stands at that moment. A refused calendar, or any later one, goes to the attachments
    // instead.
    if (haveCalendar_ || !ReadCalendar(PartText(part), plain_, message_)) return AddAttachment(GMIME_OBJECT(part), depth, false);
    haveCalendar_ = true;
  }

  // Finds the root child, walks it as the body, and keeps every other child as an attachment
  // flagged as related.
  void WalkRelated(GMimeMultipart* multipart, int depth) {
    if (TooDeep(GMIME_OBJECT(multipart), depth)) return;
    int count = g_mime_multipart_get_count(multipart);
    if (count == 0) return KeepPrologue(multipart);
    // The start parameter names the root by Content-ID. Without it, the first child is the root.
    std::string start = Text(g_mime_object_get_content_type_parameter(GMIME_OBJECT(multipart), "start"));
    // The brackets are stripped only when something lies between them. A bare "<>" stays as it is,
    // and so matches no Content-ID.
    if (start.size() > 2 && start.front() == '<' && start.back() == '>') start = start.substr(1, start.size() - 2);
    int root = 0;
    // The loop does not stop at a match, so when two children share the Content-ID, the last one
    // becomes the root. A start value that matches nothing leaves the root at 0.
    for (int i = 0; i < count && !start.empty(); ++i)
      if (Text(g_mime_object_get_content_id(g_mime_multipart_get_part(multipart, i))) == start) root = i;
    GMimeObject* rootPart = g_mime_multipart_get_part(multipart, root);
    // Any multipart root is walked as alternative, whatever its subtype. A single part goes to
    // TakeText, which keeps a non-text root as an attachment.
    if (GMIME_IS_MULTIPART(rootPart))
      WalkAlternative(GMIME_MULTIPART(rootPart), depth + 1);
    else if (GMIME_IS_PART(rootPart))
      TakeText(GMIME_PART(rootPart), MediaType(rootPart), depth);
    else
      AddAttachment(rootPart, depth, false);
    // Children other than the root are usually images the HTML refers to. They are passed as
    // related, so they are hidden unless they carry an attachment disposition.
    for (int i = 0; i < count; ++i)
      if (i != root) AddAttachment(g_mime_multipart_get_part(multipart, i), depth, true);
  }

  void WalkMixed(GMimeMultipart* multipart, int depth) {
    if (TooDeep(GMIME_OBJECT(multipart), depth)) return;
    int count = g_mime_multipart_get_count(multipart);
    if (count == 0) return KeepPrologue(multipart);
    for (int i = 0; i < count; ++i) {
      GMimeObject* child = g_mime_multipart_get_part(multipart, i);
      // Inside mixed, the first child that can be a body is taken as the body. Every later child
      // goes to the attachments or is walked as a nested mixed group.
      if (IsBodyCandidate(child))
        TakeAsBody(child, depth);
      else if (GMIME_IS_MULTIPART(child))
        WalkMixed(GMIME_MULTIPART(child), depth + 1);
      else
        AddAttachment(child, depth, false);
    }
  }

  // A multipart without parts (a missing or wrong boundary) holds everything in its prologue.
  void KeepPrologue(GMimeMultipart* multipart) {
    // The prologue becomes the plain body only when none was found yet, decoded without a declared
    // charset. Otherwise it is kept as a text/plain attachment with its bytes unconverted.
    std::string text = Text(g_mime_multipart_get_prologue(multipart));
    if (text.empty()) return;
    if (plain_.empty())
      plain_ = DecodeToUtf8(text, "");
    else
      AddBytes("text/plain", Bytes(text.begin(), text.end()));
  }

  // Builds a by-value attachment from a type and bytes only, with no file name. It is used for
  // prologues and for subtrees kept raw.
  void AddBytes(const std::string& type, Bytes data) {
    mapi::Attachment attachment;
    attachment.props.Set(id::kAttachMethod, PropValue::Int32(id::kAttachByValue));
    attachment.props.Set(id::kAttachMimeTag, PropValue::Unicode(U16(type)));
    attachment.props.Set(id::kAttachDataBin, PropValue::Binary(std::move(data)));
    message_.attachments.push_back(std::move(attachment));
  }

  // A sub-tree below the depth limit, kept whole with its headers.
  void AddRaw(GMimeObject* object) { AddBytes(MediaType(object), Serialized(object)); }

  // Multiparts are walked as mixed one level deeper, and message/rfc822 parts become embedded
  // messages. Any other object that is not a leaf part is serialized with its headers.
  void AddAttachment(GMimeObject* object, int depth, bool related) {
    if (GMIME_IS_MULTIPART(object)) return WalkMixed(GMIME_MULTIPART(object), depth + 1);
    if (GMIME_IS_MESSAGE_PART(object)) return AddEmbedded(GMIME_MESSAGE_PART(object), depth + 1);
    if (!GMIME_IS_PART(object)) return AddRaw(object);
    GMimePart* part = GMIME_PART(object);
    mapi::Attachment attachment;
    auto& props = attachment.props;
    props.Set(id::kAttachMethod, PropValue::Int32(id::kAttachByValue));
    props.Set(id::kAttachMimeTag, PropValue::Unicode(U16(MediaType(object))));
    std::string name = Text(g_mime_part_get_filename(part));
    if (!name.empty()) {
      props.Set(id::kAttachLongFilename, PropValue::Unicode(U16(name)));
      props.Set(id::kDisplayName, PropValue::Unicode(U16(name)));
      // The extension keeps its dot: "report.pdf" gives ".pdf". "report." and "report" give no
      // extension, because nothing follows a final dot or there is no dot at all.
      size_t dot = name.rfind('.');
      if (dot != std::string::npos && dot + 1 < name.size())
        props.Set(id::kAttachExtension, PropValue::Unicode(U16(name.substr(dot))));
    }
    std::string contentId = Text(g_mime_object_get_content_id(object));
    if (!contentId.empty()) props.Set(id::kAttachContentId, PropValue::Unicode(U16(contentId)));
    std::string location = Text(g_mime_part_get_content_location(part));
    if (!location.empty()) props.Set(id::kAttachContentLocation, PropValue::Unicode(U16(location)));
    // A related part is hidden because the HTML shows it. A related part that also carries an
    // attachment disposition stays visible.
    if (related && !IsAttachmentDisposition(object))
      props.Set(id::kAttachmentHidden, PropValue::Boolean(true));
    // The stored data is the decoded content, so a base64 image is stored as its image bytes.
    props.Set(id::kAttachDataBin, PropValue::Binary(DecodedContent(part)));
    message_.attachments.push_back(std::move(attachment));
  }

  // depth already counts this part. An inner message past the limit, or one GMime could not parse,
  // is kept as raw bytes with its headers instead.
  void AddEmbedded(GMimeMessagePart* part, int depth) {
    GMimeMessage* inner = g_mime_message_part_get_message(part);
    if (!inner || depth > kMaxMimeDepth) return AddRaw(GMIME_OBJECT(part));
    mapi::Attachment attachment;
    // The inner message is converted at the same depth, so its own parts continue the count rather
    // than starting again at zero.
    attachment.embedded = std::make_shared<mapi::Message>(ConvertMessage(inner, depth));
    // Dates found in the part's headers are written onto the embedded message's properties, not
    // onto the attachment's.
    ReadFileDates(GMIME_OBJECT(part), attachment.embedded->props);
    attachment.props.Set(id::kAttachMethod, PropValue::Int32(id::kAttachEmbeddedMsg));
    attachment.props.Set(id::kAttachMimeTag, PropValue::Unicode(u"message/rfc822"));
    // The display name comes from the disposition's filename, then from the type's name parameter,
    // and then from the inner message's subject.
    std::string name = Text(g_mime_object_get_content_disposition_parameter(GMIME_OBJECT(part), "filename"));
    if (name.empty()) name = Text(g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "name"));
    attachment.props.Set(id::kDisplayName, name.empty() ? PropValue::Unicode(attachment.embedded->props.GetString(id::kSubject))
                                                        : PropValue::Unicode(U16(name)));
    message_.attachments.push_back(std::move(attachment));
  }

  mapi::Message& message_;
  // The body text collected so far, one slot per form. Plain and HTML text hold UTF-8, while RTF
  // holds the part's decoded bytes unchanged.
  std::string plain_, html_, rtf_;
  // Set by the first body taken. Later candidates are then treated as attachments or walked as
  // mixed groups.
  bool haveBody_ = false;
  // Guards against taking a second calendar. Every calendar after the first one accepted stays an
  // attachment.
  bool haveCalendar_ = false;
};

struct Mailbox {
  std::string name, address;
};

// GMime keeps a fold of the field inside a display name. A name is a phrase of a structured
// field, where folding white space stands for one space (RFC 5322 section 3.2.2): each line break
// with the blanks around it becomes one space.
std::string UnfoldedName(const std::string& name) {
  // Worked example: "Ann \r\n\tLee" gives "Ann Lee". The blank before the break is dropped, the
  // break and the tab are skipped, and one space is added.
  std::string unfolded;
  unfolded.reserve(name.size());
  for (size_t at = 0; at < name.size();) {
    if (name[at] != '\r' && name[at] != '\n') {
      unfolded += name[at++];
      continue;
    }
    while (!unfolded.empty() && (unfolded.back() == ' ' || unfolded.back() == '\t')) unfolded.pop_back();
    while (at < name.size() && (name[at] == '\r' || name[at] == '\n' || name[at] == ' ' || name[at] == '\t')) ++at;
    // No space is added for a break at the start or end of the name, so "\r\n Ann" gives "Ann".
    if (!unfolded.empty() && at < name.size()) unfolded += ' ';
  }
  return unfolded;
}

// Group members are flattened into the same list, one level deep. A group found inside a group is
// at depth 2 and is skipped.
void CollectMailboxes(InternetAddressList* list, std::vector<Mailbox>& out, int depth = 0) {
  if (!list || depth > 1) return;
  int count = internet_address_list_length(list);
  for (int i = 0; i < count; ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    if (INTERNET_ADDRESS_IS_GROUP(address)) {
      CollectMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out, depth + 1);
    } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
      out.push_back({UnfoldedName(Text(internet_address_get_name(address))),
                     Text(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)))});
    }
  }
}

void SetPerson(mapi::PropertyBag& props, const Mailbox& who, uint16_t nameId, uint16_t addressId,
               uint16_t typeId) {
  // A mailbox without a display name shows its address as the name.
  props.Set(nameId, PropValue::Unicode(U16(who.name.empty() ? who.address : who.name)));
  props.Set(addressId, PropValue::Unicode(U16(who.address)));
  props.Set(typeId, PropValue::Unicode(u"SMTP"));
}

// Only the first From mailbox and the first Sender mailbox are read. The Sender header, when
// present, fills the sender properties, and From fills them otherwise.
void ReadPeople(GMimeMessage* source, mapi::Message& message) {
  std::vector<Mailbox> from, sender;
  CollectMailboxes(g_mime_message_get_from(source), from);
  CollectMailboxes(g_mime_message_get_sender(source), sender);
  if (!from.empty())
    SetPerson(message.props, from[0], id::kSentRepresentingName, id::kSentRepresentingEmailAddress,
              id::kSentRepresentingAddrType);
  if (!sender.empty() || !from.empty())
    SetPerson(message.props, sender.empty() ? from[0] : sender[0], id::kSenderName, id::kSenderEmailAddress,
              id::kSenderAddrType);

  // The pairs run in step with displayIds: index k gives the header type, the recipient type, and
  // the display property for the joined names.
  const std::pair<GMimeAddressType, int32_t> kinds[] = {{GMIME_ADDRESS_TYPE_TO, id::kMapiTo},
                                                        {GMIME_ADDRESS_TYPE_CC, id::kMapiCc},
                                                        {GMIME_ADDRESS_TYPE_BCC, id::kMapiBcc}};
  const uint16_t displayIds[] = {id::kDisplayTo, id::kDisplayCc, id::kDisplayBcc};
  for (size_t k = 0; k < 3; ++k) {
    std::vector<Mailbox> people;
    CollectMailboxes(g_mime_message_get_addresses(source, kinds[k].first), people);
    std::u16string display;
    for (const auto& who : people) {
      mapi::Recipient recipient;
      SetPerson(recipient.props, who, id::kDisplayName, id::kEmailAddress, id::kAddrType);
      recipient.props.Set(kSmtpAddressId, PropValue::Unicode(U16(who.address)));
      recipient.props.Set(id::kRecipientType, PropValue::Int32(kinds[k].second));
      if (!display.empty()) display += u"; ";
      display += recipient.props.GetString(id::kDisplayName);
      message.recipients.push_back(std::move(recipient));
    }
    if (!display.empty()) message.props.Set(displayIds[k], PropValue::Unicode(display));
  }
}

// Importance: the header of that name, else X-Priority (1-2 high, 4-5 low).
std::optional<int32_t> ReadImportance(GMimeObject* object) {
  // A recognized Importance header wins. Any other value, such as "urgent", falls through to
  // X-Priority.
  std::string importance = Lower(Text(g_mime_object_get_header(object, "Importance")));
  if (importance == "high") return 2;
  if (importance == "normal") return 1;
  if (importance == "low") return 0;
  std::string priority = Text(g_mime_object_get_header(object, "X-Priority"));
  // Only the first character of X-Priority is read, so "1 (Highest)" gives 2 (high), "3" gives 1,
  // and "5" gives 0. A value that starts with anything else leaves importance unset.
  if (!priority.empty() && priority[0] >= '1' && priority[0] <= '5') {
    int value = priority[0] - '0';
    return value <= 2 ? 2 : value == 3 ? 1 : 0;
  }
  return std::nullopt;
}

// Header properties are set first and the body last, because the walker's Finish writes body
// properties after the attachments are already collected.
mapi::Message ConvertMessage(GMimeMessage* source, int depth) {
  mapi::Message message;
  auto& props = message.props;
  // The class is always IPM.Note here. Any change of class is left to ReadCalendar.
  props.Set(id::kMessageClass, PropValue::Unicode(u"IPM.Note"));
  if (const char* subject = g_mime_message_get_subject(source))
    props.Set(id::kSubject, PropValue::Unicode(U16(subject)));
  GDateTime* date = g_mime_message_get_date(source);
  // The date is stored only when it converts to a FILETIME. The same value is used for both the
  // submit time and the delivery time.
  if (auto filetime = date ? mapi::UnixSecondsToFiletime(g_date_time_to_unix(date)) : std::nullopt) {
    props.Set(id::kClientSubmitTime, PropValue::SysTime(*filetime));
    props.Set(id::kMessageDeliveryTime, PropValue::SysTime(*filetime));
  }
  // The Message-ID is stored with angle brackets added. BuildMessage strips them again when
  // writing.
  if (const char* messageId = g_mime_message_get_message_id(source)) {
    std::string bracketed = "<";
    bracketed.append(messageId).append(">");
    props.Set(id::kInternetMessageId, PropValue::Unicode(U16(bracketed)));
  }
  if (auto importance = ReadImportance(GMIME_OBJECT(source)))
    props.Set(id::kImportance, PropValue::Int32(*importance));
  // As it stands: the commas between names are found before encoded words are decoded.
  GMimeHeaderList* fields = g_mime_object_get_header_list(GMIME_OBJECT(source));
  if (GMimeHeader* keywords = g_mime_header_list_get_header(fields, "Keywords")) {
    // The raw value is read, so the commas are split before any encoded words are decoded, as the
    // comment above notes.
    std::vector<std::string> categories = ParseKeywords(Text(g_mime_header_get_raw_value(keywords)));
    if (!categories.empty()) SetCategories(props, categories);
  }
  GCharPtr headers(g_mime_object_get_headers(GMIME_OBJECT(source), nullptr));
  if (headers && *headers)
    props.Set(id::kTransportMessageHeaders, PropValue::Unicode(U16(DecodeToUtf8(headers.get(), ""))));
  ReadPeople(source, message);

  PartWalker walker(message);
  walker.WalkRoot(g_mime_message_get_mime_part(source), depth);
  walker.Finish();
  return message;
}

}  // namespace

namespace {

mapi::Message ParseEml(GMimeStream* stream, std::string_view data) {
  // Runs two separate checks against the same size-based bounds. A cheap measurement runs before
  // GMime parses anything, and then the parse itself is held to the same bounds.
  const MimeBounds bounds = MimeBounds::ForSize(data.size());
  if (const std::string excess = CostBeyondBounds(MeasureMime(data, bounds), bounds); !excess.empty())
    throw MimeError("the message " + excess);
  const BoundedMessage parsed = ParseWithinBounds(stream, data, bounds);
  if (!parsed.excess.empty()) throw MimeError("the message " + parsed.excess);
  // Data that parses but yields no message, such as data with no header section, is refused here
  // rather than producing an empty item.
  if (!parsed.message) throw MimeError("the data holds no RFC 822 message");
  // Depth starts at 0 for the top message, and each nesting level adds to it from here.
  return ConvertMessage(parsed.message.get(), 0);
}

}  // namespace

mapi::Message ReadEml(const uint8_t* data, size_t size) {
  // Empty input is refused before GMime is set up, with the same message that ReadEmlFile gives
  // for an empty file.
  if (size == 0) throw MimeError("the data holds no RFC 822 message: it is empty");
  EnsureGMimeReady();
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(reinterpret_cast<const char*>(data), size));
  return ParseEml(stream.get(), std::string_view(reinterpret_cast<const char*>(data), size));
}

mapi::Message ReadEmlFile(const std::string& path) {
  // Plain descriptor calls: a stream library's buffering, seeks and FILE set-up for a file read
  // whole in one go cost as much as parsing a small message.
  const common::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) throw MimeError("cannot open " + path);
  struct stat status {};
  // Directories, pipes and devices are refused, since their size cannot be read up front.
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) throw MimeError("cannot read " + path);
  if (status.st_size == 0) throw MimeError("the data holds no RFC 822 message: it is empty");
  // GByteArray lengths are guint, so a larger file could not be held in one buffer.
  if (static_cast<uint64_t>(status.st_size) > G_MAXUINT) throw MimeError("too large to read: " + path);
  const auto size = static_cast<guint>(status.st_size);
  EnsureGMimeReady();
  // Read once, straight into the buffer the parser's stream then owns: a transfer file can hold
  // attachments of many megabytes.
  GByteArray* bytes = g_byte_array_sized_new(size);
  // Sets the length before reading, so the whole buffer can be written in place. The stream then
  // holds the array and reads from it.
  g_byte_array_set_size(bytes, size);
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_byte_array(bytes));
  for (guint done = 0; done < size;) {
    const ssize_t read = ::read(file.get(), bytes->data + done, size - done);
    // A read interrupted by a signal is retried. A zero read, such as from a file that shrank
    // after fstat, is an error, because the size has to match.
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) throw MimeError("cannot read " + path);
    done += static_cast<guint>(read);
  }
  return ParseEml(stream.get(), std::string_view(reinterpret_cast<const char*>(bytes->data), size));
}

}  // namespace mime
