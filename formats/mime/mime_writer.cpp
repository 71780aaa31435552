// Message model to RFC 822 message.
#include <cerrno>
#include <cstdio>
#include <exception>
#include <system_error>

#include "common/atomic_file.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/mapi/time.h"
#include "formats/mime/calendar_part.h"
#include "formats/mime/charset.h"
#include "formats/mime/eml_file.h"
#include "formats/mime/file_dates.h"
#include "formats/mime/keywords.h"
#include "formats/mime/local_date.h"
#include "formats/mime/mime_parts.h"
#include "formats/rtf/compressed_rtf.h"

namespace mime {
namespace {

namespace id = mapi::id;

// Property ids read before the plain email address ones, so an SMTP address, when present, wins
// over any other form.
constexpr uint16_t kSmtpAddressId = 0x39FE;
constexpr uint16_t kSenderSmtpAddressId = 0x5D01;
constexpr uint16_t kSentRepresentingSmtpAddressId = 0x5D02;

// A text property as UTF-8, whichever string type holds it.
std::string Utf8(const mapi::PropertyBag& props, uint16_t propId) { return Utf8Of(props.Get(propId)); }

// Returns the first non-empty text in the order given, or an empty string when every property is
// missing or empty.
std::string FirstOf(const mapi::PropertyBag& props, std::initializer_list<uint16_t> ids) {
  for (uint16_t propId : ids) {
    std::string text = Utf8(props, propId);
    if (!text.empty()) return text;
  }
  return {};
}

// Returns null when the property is absent or does not hold bytes.
const mapi::Bytes* BinaryOf(const mapi::PropertyBag& props, uint16_t propId) {
  const mapi::PropValue* value = props.Get(propId);
  return value ? value->As<mapi::Bytes>() : nullptr;
}

// Takes the text: a body of hundreds of megabytes is not held beside the part's own copy longer
// than the copy is made.
GMimeObject* TextPart(const char* subtype, std::string utf8) {
  GMimeTextPart* part = g_mime_text_part_new_with_subtype(subtype);
  g_mime_text_part_set_text(part, utf8.c_str());
  std::string().swap(utf8);
  // GMime picks the lightest encoding the text allows under a 7-bit constraint, so non-ASCII text
  // is sent as quoted-printable or base64.
  g_mime_part_set_content_encoding(
      GMIME_PART(part), g_mime_part_get_best_content_encoding(GMIME_PART(part), GMIME_ENCODING_CONSTRAINT_7BIT));
  return GMIME_OBJECT(part);
}

// Each part's reference passes to the multipart: it is released once added. Parts passed here must
// therefore be fresh references owned by no one else.
GMimeObject* Multipart(const char* subtype, std::initializer_list<GMimeObject*> parts) {
  GMimeMultipart* multipart = g_mime_multipart_new_with_subtype(subtype);
  for (GMimeObject* part : parts) {
    g_mime_multipart_add(multipart, part);
    g_object_unref(part);
  }
  return GMIME_OBJECT(multipart);
}

// The vector's references are dropped after adding, leaving the multipart as the owner of each
// part.
void AddAll(GMimeObject* multipart, std::vector<GPtr<GMimeObject>>& parts) {
  for (auto& part : parts) g_mime_multipart_add(GMIME_MULTIPART(multipart), part.get());
  parts.clear();
}

GMimeMessage* BuildMessage(const mapi::Message& message, int depth);

class PartBuilder {
 public:
  explicit PartBuilder(int depth) : depth_(depth) {}

  // Embedded messages are built recursively as message/rfc822 parts. Everything else becomes a
  // leaf part whose type comes from its tag or file name, and whose bytes are copied into a memory
  // stream.
  GMimeObject* AttachmentPart(const mapi::Attachment& attachment, bool inlinePart) {
    if (attachment.embedded) {
      // Unlike the reader, which keeps such a message raw, writing refuses a tree deeper than the
      // limit outright.
      if (depth_ + 1 > kMaxMimeDepth) throw MimeError("embedded messages nest too deep to be saved");
      GPtr<GMimeMessage> inner(BuildMessage(*attachment.embedded, depth_ + 1));
      GMimeMessagePart* part = g_mime_message_part_new_with_message("rfc822", inner.get());
      g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
      // Mail programs list a part without a name as "unnamed".
      std::string name = FirstOf(attachment.props, {id::kAttachLongFilename, id::kAttachFilename, id::kDisplayName});
      if (name.empty()) name = Utf8(attachment.embedded->props, id::kSubject);
      if (!name.empty()) {
        g_mime_object_set_content_disposition_parameter(GMIME_OBJECT(part), "filename", name.c_str());
        g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "name", name.c_str());
      }
      WriteFileDates(attachment.embedded->props, GMIME_OBJECT(part));
      return GMIME_OBJECT(part);
    }
    const auto& props = attachment.props;
    std::string name = FirstOf(props, {id::kAttachLongFilename, id::kAttachFilename, id::kDisplayName});
    // Attachments without a MIME tag get the type their file name suggests, so mail programs can
    // show a picture as a picture.
    std::string type = Utf8(props, id::kAttachMimeTag);
    // A tag without a slash, including an empty one, is treated as missing. For example,
    // "photo.jpg" with no tag is given a type from its name.
    if (type.find('/') == std::string::npos) type = MediaTypeOfName(name);
    GPtr<GMimeContentType> contentType(g_mime_content_type_parse(nullptr, type.c_str()));
    GMimePart* part = g_mime_part_new_with_type(g_mime_content_type_get_media_type(contentType.get()),
                                                g_mime_content_type_get_media_subtype(contentType.get()));
    // A tag's parameters (a text part's charset) stay with the part.
    g_mime_object_set_content_type(GMIME_OBJECT(part), contentType.get());
    g_mime_object_set_disposition(GMIME_OBJECT(part),
                                  inlinePart ? GMIME_DISPOSITION_INLINE : GMIME_DISPOSITION_ATTACHMENT);
    if (!name.empty()) g_mime_part_set_filename(part, name.c_str());
    std::string contentId = Utf8(props, id::kAttachContentId);
    if (!contentId.empty()) g_mime_part_set_content_id(part, contentId.c_str());
    std::string location = Utf8(props, id::kAttachContentLocation);
    if (!location.empty()) g_mime_part_set_content_location(part, location.c_str());

    const mapi::Bytes* data = BinaryOf(props, id::kAttachDataBin);
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    if (data && !data->empty())
      g_mime_stream_write(stream.get(), reinterpret_cast<const char*>(data->data()), data->size());
    // The stream is rewound, so the wrapper reads the content from its start rather than from the
    // end of the write.
    g_mime_stream_reset(stream.get());
    GPtr<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    const bool message = g_mime_content_type_is_type(contentType.get(), "message", "rfc822");
    // Attachments are base64-encoded, except message/rfc822, which must stay readable. A
    // message/rfc822 part with no data at all gets 7bit.
    g_mime_part_set_content_encoding(part, !message ? GMIME_CONTENT_ENCODING_BASE64
                                           : data   ? EmbeddedMessageEncoding(data->data(), data->size())
                                                    : GMIME_CONTENT_ENCODING_7BIT);
    return GMIME_OBJECT(part);
  }

  // alternative(plain, related(html, inline parts)), then mixed with the other attachments.
  GMimeObject* Body(const mapi::Message& message) {
    const auto& props = message.props;
    std::string plain = Utf8(props, id::kBody);
    std::string html;
    // Binary HTML is converted from its stored code page, with 65001 assumed when none is set.
    // Otherwise a string HTML property is used.
    if (const mapi::Bytes* bytes = BinaryOf(props, id::kHtml))
      html = CodePageToUtf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                            props.GetInt32(id::kInternetCodepage, 65001));
    else
      html = Utf8(props, id::kHtml);

    std::vector<GPtr<GMimeObject>> inlineParts, attached;
    for (const auto& attachment : message.attachments) {
      // Only attachments with a Content-ID go inline, and only when an HTML body exists to refer
      // to them. Embedded messages never do.
      bool isInline = !html.empty() && !attachment.embedded && !Utf8(attachment.props, id::kAttachContentId).empty();
      (isInline ? inlineParts : attached).emplace_back(AttachmentPart(attachment, isInline));
    }

    const bool hasPlain = !plain.empty();
    GMimeObject* plainPart = hasPlain ? TextPart("plain", std::move(plain)) : nullptr;
    GMimeObject* htmlPart = nullptr;
    if (!html.empty()) {
      htmlPart = TextPart("html", std::move(html));
      if (!inlineParts.empty()) {
        htmlPart = Multipart("related", {htmlPart});
        AddAll(htmlPart, inlineParts);
      }
    }
    GMimeObject* body;
    // The body is chosen in this order: alternative when both texts exist, then HTML, then plain,
    // then RTF. When no form exists, an empty text/plain part is used.
    if (htmlPart && plainPart)
      body = Multipart("alternative", {plainPart, htmlPart});
    else if (htmlPart)
      body = htmlPart;
    else if (plainPart)
      body = plainPart;
    else if (!BinaryOf(props, id::kRtfCompressed))
      body = TextPart("plain", {});
    else
      body = RtfPart(*BinaryOf(props, id::kRtfCompressed));
    // The calendar is added after the body is chosen, so it becomes one more alternative beside
    // whatever body was built.
    if (std::optional<std::string> calendar = WriteCalendar(message)) body = WithCalendar(body, *calendar);

    // With no other attachments the body is the whole tree. Otherwise the body is the first child
    // of multipart/mixed.
    if (attached.empty()) return body;
    GMimeObject* mixed = Multipart("mixed", {body});
    AddAll(mixed, attached);
    return mixed;
  }

 private:
  // Only an RTF body: it goes as text/rtf, which mail programs offer to open.
  static GMimeObject* RtfPart(const mapi::Bytes& compressed) {
    // An empty decompressed result still gives a text/rtf part, only with empty content.
    rtf::DecompressResult result = rtf::DecompressRtf(compressed);
    GMimePart* part = g_mime_part_new_with_type("text", "rtf");
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    if (!result.rtf.empty())
      g_mime_stream_write(stream.get(), reinterpret_cast<const char*>(result.rtf.data()), result.rtf.size());
    g_mime_stream_reset(stream.get());
    GPtr<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, g_mime_part_get_best_content_encoding(part, GMIME_ENCODING_CONSTRAINT_7BIT));
    return GMIME_OBJECT(part);
  }

  // An appointment's or a task's calendar is one more form of the body: programs that read it
  // show the event or the task, the others the text.
  static GMimeObject* WithCalendar(GMimeObject* body, const std::string& calendar) {
    GMimeObject* calendarPart = CalendarPart(calendar);
    GMimeContentType* type = g_mime_object_get_content_type(body);
    // An existing alternative group gets the calendar as its last child. Any other body is wrapped
    // in a new alternative group together with the calendar.
    if (GMIME_IS_MULTIPART(body) && g_mime_content_type_is_type(type, "multipart", "alternative")) {
      g_mime_multipart_add(GMIME_MULTIPART(body), calendarPart);
      g_object_unref(calendarPart);
      return body;
    }
    return Multipart("alternative", {body, calendarPart});
  }

  // The nesting level of the message being built, where 0 is the top message. It is checked
  // against kMaxMimeDepth before each embedded message.
  int depth_;
};

InternetAddress* Mailbox(const std::string& name, const std::string& address) {
  // A display name equal to the address is written without a name, so the header does not repeat
  // it.
  return internet_address_mailbox_new(name == address ? "" : name.c_str(), address.c_str());
}

void AddMailbox(GMimeMessage* message, GMimeAddressType type, const std::string& name, const std::string& address) {
  // A person with neither a name nor an address writes no header at all.
  if (name.empty() && address.empty()) return;
  GPtr<InternetAddress> mailbox(Mailbox(name, address));
  internet_address_list_add(g_mime_message_get_addresses(message, type), mailbox.get());
}

// The message re-encodes a header's whole list on each change to it, so each list is gathered
// apart and handed over in one append: the cost stays linear in the recipients.
void AddRecipients(const mapi::Message& source, GMimeMessage* message) {
  struct Row {
    int32_t kind;
    GMimeAddressType type;
  };
  constexpr Row kRows[] = {{id::kMapiTo, GMIME_ADDRESS_TYPE_TO},
                           {id::kMapiCc, GMIME_ADDRESS_TYPE_CC},
                           {id::kMapiBcc, GMIME_ADDRESS_TYPE_BCC}};
  for (const Row& row : kRows) {
    GPtr<InternetAddressList> list(internet_address_list_new());
    for (const auto& recipient : source.recipients) {
      // Any recipient type other than Cc and Bcc, a missing one included, is written as To.
      int32_t kind = recipient.props.GetInt32(id::kRecipientType, id::kMapiTo);
      if (kind != id::kMapiCc && kind != id::kMapiBcc) kind = id::kMapiTo;
      if (kind != row.kind) continue;
      std::string name = Utf8(recipient.props, id::kDisplayName);
      std::string address = FirstOf(recipient.props, {kSmtpAddressId, id::kEmailAddress});
      if (name.empty() && address.empty()) continue;
      GPtr<InternetAddress> mailbox(Mailbox(name, address));
      internet_address_list_add(list.get(), mailbox.get());
    }
    if (internet_address_list_length(list.get()) > 0)
      internet_address_list_append(g_mime_message_get_addresses(message, row.type), list.get());
  }
}

// When no From person is stored, the sender is used as From. A Sender header is written only when
// it differs from the From person.
void WritePeople(const mapi::Message& source, GMimeMessage* message) {
  const auto& props = source.props;
  std::string senderName = Utf8(props, id::kSenderName);
  std::string senderAddress = FirstOf(props, {kSenderSmtpAddressId, id::kSenderEmailAddress});
  std::string fromName = Utf8(props, id::kSentRepresentingName);
  std::string fromAddress = FirstOf(props, {kSentRepresentingSmtpAddressId, id::kSentRepresentingEmailAddress});
  if (fromName.empty() && fromAddress.empty()) {
    fromName = senderName;
    fromAddress = senderAddress;
  }
  AddMailbox(message, GMIME_ADDRESS_TYPE_FROM, fromName, fromAddress);
  if (senderName != fromName || senderAddress != fromAddress)
    AddMailbox(message, GMIME_ADDRESS_TYPE_SENDER, senderName, senderAddress);
  AddRecipients(source, message);
}

// The date is taken from the first of submit, delivery and creation time that exists. A value that
// is not a FILETIME writes no Date header at all.
void WriteDate(const mapi::PropertyBag& props, GMimeMessage* message) {
  const mapi::PropValue* value = props.Get(id::kClientSubmitTime);
  if (!value) value = props.Get(id::kMessageDeliveryTime);
  if (!value) value = props.Get(id::kCreationTime);
  const int64_t* filetime = value ? value->As<int64_t>() : nullptr;
  if (filetime) SetLocalDate(message, mapi::FiletimeToUnixSeconds(*filetime));
}

GMimeMessage* BuildMessage(const mapi::Message& source, int depth) {
  // The message is released if any step below throws, so an error partway through does not leak
  // it.
  GMimeMessage* message = g_mime_message_new(TRUE);
  try {
    const auto& props = source.props;
    WritePeople(source, message);
    std::string subject = Utf8(props, id::kSubject);
    if (!subject.empty()) g_mime_message_set_subject(message, subject.c_str(), "utf-8");
    WriteDate(props, message);
    std::string messageId = Utf8(props, id::kInternetMessageId);
    // Brackets are stripped because GMime adds its own, matching the reader, which adds them back.
    if (messageId.size() > 2 && messageId.front() == '<' && messageId.back() == '>')
      messageId = messageId.substr(1, messageId.size() - 2);
    if (!messageId.empty()) g_mime_message_set_message_id(message, messageId.c_str());
    if (const mapi::PropValue* importance = props.Get(id::kImportance)) {
      const int32_t* level = importance->As<int32_t>();
      // Normal importance (1) writes no header. Any value above 1 writes "high" and any value
      // below writes "low", so 0 gives "low".
      if (level && *level != 1)
        g_mime_object_set_header(GMIME_OBJECT(message), "Importance", *level > 1 ? "high" : "low", nullptr);
    }
    SetKeywordsHeader(GMIME_OBJECT(message), CategoriesOf(props));
    GPtr<GMimeObject> body(PartBuilder(depth).Body(source));
    g_mime_message_set_mime_part(message, body.get());
  } catch (...) {
    g_object_unref(message);
    throw;
  }
  return message;
}

// Writes the message through out, a piece at a time; throws MimeError when GMime cannot.
void WriteEmlTo(const mapi::Message& message, GMimeStream* out) {
  EnsureGMimeReady();
  GPtr<GMimeMessage> built(BuildMessage(message, 0));
  GMimeFormatOptions* options = g_mime_format_options_new();
  // Lines are written with CRLF endings, whatever line endings the text inside the parts had.
  g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
  ssize_t written = g_mime_object_write_to_stream(GMIME_OBJECT(built.get()), options, out);
  g_mime_format_options_free(options);
  // A flush failure is treated like a write failure, so bytes still buffered when it fails are not
  // silently lost.
  if (written < 0 || g_mime_stream_flush(out) != 0) throw MimeError("the message could not be written as MIME");
}

// A stream whose bytes go to a writer as they come; what the writer throws is kept for after
// GMime's call, which sees a failed write. GMime's file stream seeks to where it writes next,
// which is always where the bytes so far end.
struct WriterCookie {
  // The writer that receives each piece of output as GMime produces it.
  const common::ContentWriter* write;
  // The first exception the writer threw, kept until GMime's call returns so it can be rethrown
  // with its original type.
  std::exception_ptr error;
  // The running total of bytes accepted, which SeekInWriter treats as the only reachable position.
  off64_t written = 0;
};

ssize_t WriteToWriter(void* cookie, const char* bytes, size_t size) {
  auto* state = static_cast<WriterCookie*>(cookie);
  try {
    (*state->write)({bytes, size});
    state->written += static_cast<off64_t>(size);
    return static_cast<ssize_t>(size);
  } catch (...) {
    state->error = std::current_exception();
    // A failure reports EIO, so GMime sees an ordinary write error, while the real cause waits in
    // the cookie.
    errno = EIO;
    return -1;
  }
}

int SeekInWriter(void* cookie, off64_t* offset, int whence) {
  const off64_t end = static_cast<WriterCookie*>(cookie)->written;
  const off64_t to = whence == SEEK_SET ? *offset : whence == SEEK_CUR || whence == SEEK_END ? end + *offset : -1;
  // Only a seek to the current end succeeds. For example, after 500 bytes, SEEK_SET 500 or
  // SEEK_CUR 0 returns 500, while SEEK_SET 0 or an unknown whence fails with ESPIPE.
  if (to != end) {
    errno = ESPIPE;
    return -1;
  }
  *offset = end;
  return 0;
}

}  // namespace

// Builds the whole message in memory and copies it out, unlike WriteEmlFile, which streams it to
// disk.
Bytes WriteEml(const mapi::Message& message) {
  GPtr<GMimeStream> out(g_mime_stream_mem_new());
  WriteEmlTo(message, out.get());
  GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
  return Bytes(array->data, array->data + array->len);
}

void WriteEmlFile(const std::string& path, const mapi::Message& message) {
  try {
    // Written beside and moved into place: a write that fails (a full disk) leaves no file, and
    // the file is readable by whoever the umask lets, as any file the user saves. The message
    // goes to the disk as GMime writes it, never whole in memory.
    common::WriteFileAtomically(
        path,
        [&](const common::ContentWriter& write) {
          WriterCookie cookie{&write, nullptr};
          // The cookie stream has no read or close handler, since it is only written and the
          // cookie lives on the stack.
          FILE* file = fopencookie(&cookie, "w", {nullptr, WriteToWriter, SeekInWriter, nullptr});
          if (!file) throw MimeError("the message could not be written as MIME");
          // The stream owns the file and closes it, flushing what is left, when it goes.
          GPtr<GMimeStream> out(g_mime_stream_file_new(file));
          try {
            WriteEmlTo(message, out.get());
          } catch (const MimeError&) {
            // The writer's own exception, such as a disk error, is preferred over GMime's generic
            // failure.
            if (cookie.error) std::rethrow_exception(cookie.error);
            throw;
          }
          // Releasing the stream closes the file, which can flush a final piece to the writer. The
          // cookie is checked again only after that.
          out.reset();
          if (cookie.error) std::rethrow_exception(cookie.error);
        },
        0666, common::Durability::kWhole);
  } catch (const std::system_error& e) {
    // Errors raised by the atomic write itself are reported as MimeError, as every other failure
    // here is.
    throw MimeError(e.what());
  }
}

}  // namespace mime
