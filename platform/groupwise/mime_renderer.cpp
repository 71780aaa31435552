#include "platform/groupwise/mime_renderer.h"

#include <gmime/gmime.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace groupwise {
namespace {

// Embedded messages nest; a damaged store must not make them nest without end.
constexpr int kMaxNesting = 8;

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, Unref>;

void EnsureInitialised() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

QByteArray Utf8(const QString& text) { return text.toUtf8(); }

void SetDate(GMimeMessage* message, double oleDate) {
  if (!std::isfinite(oleDate)) return;
  double seconds = std::floor((oleDate - 25569.0) * 86400.0 + 0.5);
  GDateTime* date = g_date_time_new_from_unix_utc(static_cast<gint64>(seconds));
  if (!date) return;
  g_mime_message_set_date(message, date);
  g_date_time_unref(date);
}

GMimeObject* TextPart(const char* subtype, const QByteArray& utf8) {
  GMimeTextPart* part = g_mime_text_part_new_with_subtype(subtype);
  g_mime_text_part_set_text(part, utf8.constData());
  return GMIME_OBJECT(part);
}

GMimeObject* FilePart(const store::AttachmentRecord& attachment, const QByteArray& content) {
  QByteArray type = attachment.mimeType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : Utf8(attachment.mimeType);
  qsizetype slash = type.indexOf('/');
  QByteArray major = slash > 0 ? type.left(slash) : QByteArrayLiteral("application");
  QByteArray minor = slash > 0 ? type.mid(slash + 1) : QByteArrayLiteral("octet-stream");
  GMimePart* part = g_mime_part_new_with_type(major.constData(), minor.constData());
  Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(content.constData(), static_cast<size_t>(content.size())));
  Owned<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(part, wrapper.get());
  g_mime_part_set_filename(part, Utf8(attachment.name).constData());
  g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
  if (!attachment.contentId.isEmpty()) {
    g_mime_part_set_content_id(part, Utf8(attachment.contentId).constData());
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_INLINE);
  }
  return GMIME_OBJECT(part);
}

GMimeMultipart* Multipart(const char* subtype, std::vector<GMimeObject*> parts) {
  GMimeMultipart* multipart = g_mime_multipart_new_with_subtype(subtype);
  for (GMimeObject* part : parts) {
    g_mime_multipart_add(multipart, part);
    g_object_unref(part);
  }
  return multipart;
}

GMimeMessage* Compose(store::PostOffice& office, const store::MessageRecord& record, int depth);

GMimeMessage* Parse(const QByteArray& raw) {
  Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), static_cast<size_t>(raw.size())));
  Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  return g_mime_parser_construct_message(parser.get(), nullptr);
}

GMimeObject* EmbeddedPart(store::PostOffice& office, store::RowId messageId, int depth) {
  store::MessageRecord inner = office.Message(messageId);
  GMimeMessage* message = nullptr;
  if (inner.hasRawMime) message = Parse(office.RawMime(inner.id));
  if (!message) message = Compose(office, inner, depth + 1);
  GMimeMessagePart* part = g_mime_message_part_new_with_message("rfc822", message);
  g_object_unref(message);
  return GMIME_OBJECT(part);
}

GMimeMessage* Compose(store::PostOffice& office, const store::MessageRecord& record, int depth) {
  GMimeMessage* message = g_mime_message_new(TRUE);
  if (!record.senderAddress.isEmpty() || !record.senderName.isEmpty())
    g_mime_message_add_mailbox(message, GMIME_ADDRESS_TYPE_FROM, Utf8(record.senderName).constData(),
                               Utf8(record.senderAddress).constData());
  for (const store::RecipientRecord& recipient : office.Recipients(record.id)) {
    GMimeAddressType type = recipient.type == 1   ? GMIME_ADDRESS_TYPE_CC
                            : recipient.type == 2 ? GMIME_ADDRESS_TYPE_BCC
                                                  : GMIME_ADDRESS_TYPE_TO;
    g_mime_message_add_mailbox(message, type, Utf8(recipient.name).constData(), Utf8(recipient.address).constData());
  }
  g_mime_message_set_subject(message, Utf8(record.subject).constData(), "utf-8");
  std::optional<double> date = record.delivered ? record.delivered : record.created;
  if (date) SetDate(message, *date);
  if (!record.itemId.isEmpty()) g_mime_message_set_message_id(message, Utf8(record.itemId).constData());

  GMimeObject* html = nullptr;
  std::vector<GMimeObject*> inlineParts;
  std::vector<GMimeObject*> attachedParts;
  for (const store::AttachmentRecord& attachment : office.Attachments(record.id)) {
    QString name = attachment.name.trimmed().toLower();
    if (attachment.embeddedMessage) {
      if (depth < kMaxNesting) attachedParts.push_back(EmbeddedPart(office, *attachment.embeddedMessage, depth));
    } else if (name == QLatin1String("text.htm") && !html) {
      html = TextPart("html", office.AttachmentContent(attachment.id));
    } else if (name == QLatin1String("mime.822")) {
      // A copy of the whole message, not a part of it.
    } else if (!attachment.contentId.isEmpty()) {
      inlineParts.push_back(FilePart(attachment, office.AttachmentContent(attachment.id)));
    } else {
      attachedParts.push_back(FilePart(attachment, office.AttachmentContent(attachment.id)));
    }
  }
  GMimeObject* body = TextPart("plain", Utf8(record.bodyPlain));
  if (html) body = GMIME_OBJECT(Multipart("alternative", {body, html}));
  if (!inlineParts.empty()) {
    inlineParts.insert(inlineParts.begin(), body);
    body = GMIME_OBJECT(Multipart("related", inlineParts));
  }
  if (!attachedParts.empty()) {
    attachedParts.insert(attachedParts.begin(), body);
    body = GMIME_OBJECT(Multipart("mixed", attachedParts));
  }
  g_mime_message_set_mime_part(message, body);
  g_object_unref(body);
  return message;
}

}  // namespace

QByteArray RenderMime(store::PostOffice& office, const store::MessageRecord& message) {
  if (message.hasRawMime) return office.RawMime(message.id);
  EnsureInitialised();
  Owned<GMimeMessage> composed(Compose(office, message, 0));
  Owned<GMimeStream> stream(g_mime_stream_mem_new());
  GMimeFormatOptions* options = g_mime_format_options_new();
  g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
  g_mime_object_write_to_stream(GMIME_OBJECT(composed.get()), options, stream.get());
  g_mime_format_options_free(options);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
  return QByteArray(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len));
}

}  // namespace groupwise
