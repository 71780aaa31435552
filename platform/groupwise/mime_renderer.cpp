#include "platform/groupwise/mime_renderer.h"

#include <fcntl.h>
#include <gmime/gmime.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include <QFile>
#include <QLocale>

#include "common/shown_value.h"
#include "common/unique_fd.h"
#include "formats/mapi/local_time.h"
#include "formats/mapi/time.h"
#include "formats/mime/bounded_parse.h"
#include "formats/mime/file_dates.h"
#include "formats/mime/keywords.h"
#include "formats/mime/local_date.h"
#include "formats/mime/mime_cost.h"
#include "formats/mime/mime_parts.h"
#include "platform/com/exceptions.h"
#include "platform/groupwise/block_file_stream.h"
#include "platform/groupwise/file_writer.h"
#include "platform/groupwise/oversized_text.h"
#include "platform/groupwise/item_calendar.h"

namespace groupwise {
namespace {

static_assert(store::kMaxTextBytes == mime::kMaxShortTextBytes, "a short text is bounded alike in the store and in MIME");

// Embedded messages nest; a damaged store must not make them nest without end.
constexpr int kMaxNesting = 8;

// What one rendering has read so far; raises once it is beyond the limits.
class RenderBudget {
 public:
  RenderBudget(const store::MessageRecord& top, const RenderLimits& limits) : subject_(top.subject), limits_(limits) {}

  void Spend(int64_t bytes, int64_t parts = 1) {
    parts_ += parts;
    bytes_ += bytes;
    if (parts_ > limits_.parts || bytes_ > limits_.bytes)
      Refuse(QStringLiteral("with its recipients, attachments and attached messages it comes to more than %1 parts or %2")
                 .arg(limits_.parts)
                 .arg(QLocale::c().formattedDataSize(limits_.bytes, 0)));
  }

  // The parts a message kept in its own MIME form holds, counted up to the first beyond the limit;
  // whoever reads the form makes objects of its header fields and addresses too, and compares
  // its lines with its boundaries, which are bounded on their own. None for a copy beyond them
  // when the message can be composed from its record instead.
  std::optional<int64_t> PartsOf(const QByteArray& raw, bool composable) const {
    const mime::MimeCost cost = CostOf(raw);
    const bool partsBeyond = cost.parts > PartsLeft();
    const std::string excess = partsBeyond ? std::string() : mime::CostBeyondBounds(cost, CopyBounds(raw));
    if ((partsBeyond || !excess.empty()) && composable) return std::nullopt;
    if (!excess.empty()) Refuse(QStringLiteral("its own MIME copy ") + QString::fromStdString(excess));
    return cost.parts;
  }

  // The bytes of content read so far.
  int64_t Bytes() const { return bytes_; }

  // Each recipient is an address of the form written: a message of more than our own import
  // reads is refused before its addresses are made.
  void CountRecipients(size_t recipients) {
    recipients_ += static_cast<int64_t>(recipients);
    if (recipients_ > mime::kMaxMimeAddresses) {
      mime::MimeCost cost;
      cost.addresses = recipients_;
      RefuseBeyond(cost, {}, kWritten);
    }
  }

  // The form as written, read as our own import reads it: what is written is what can be read.
  void CheckWritten(std::string_view written) const {
    const mime::MimeBounds bounds = mime::MimeBounds::ForSize(written.size());
    RefuseBeyond(mime::MeasureMime(written, bounds), bounds, kWritten);
  }

 private:
  static constexpr const char* kWritten = "written as MIME it ";

  int64_t PartsLeft() const { return limits_.parts - parts_; }

  mime::MimeBounds CopyBounds(const QByteArray& raw) const {
    mime::MimeBounds bounds = mime::MimeBounds::ForSize(static_cast<size_t>(raw.size()));
    bounds.parts = PartsLeft();
    return bounds;
  }

  mime::MimeCost CostOf(const QByteArray& raw) const {
    return mime::MeasureMime(std::string_view(raw.constData(), static_cast<size_t>(raw.size())), CopyBounds(raw));
  }

  void RefuseBeyond(const mime::MimeCost& cost, const mime::MimeBounds& bounds, const QString& form) const {
    if (const std::string excess = mime::CostBeyondBounds(cost, bounds); !excess.empty())
      Refuse(form + QString::fromStdString(excess));
  }

  [[noreturn]] void Refuse(const QString& why) const {
    throw com::DispatchException(QStringLiteral("The message \"%1\" cannot be written as a MIME file: %2.")
                                     .arg(ShownValue(subject_.trimmed()), why),
                                 com::status::kOutOfMemory);
  }

  QString subject_;
  RenderLimits limits_;
  int64_t parts_ = 0;
  int64_t bytes_ = 0;
  int64_t recipients_ = 0;
};

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, Unref>;

void EnsureInitialised() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_mime_init();
    // Frees the library's charset and decoder caches, which would otherwise look like leaks.
    std::atexit(g_mime_shutdown);
  });
}

QByteArray Utf8(const QString& text) { return text.toUtf8(); }

// The store's dates are the post office's local wall-clock times.
std::optional<int64_t> UtcSeconds(std::optional<double> oleDate) {
  const std::optional<double> utc = oleDate ? mapi::LocalOleDateToUtc(*oleDate) : std::nullopt;
  return utc ? mapi::OleDateToUnixSeconds(*utc) : std::nullopt;
}

GMimeObject* TextPart(const char* subtype, const QByteArray& utf8) {
  GMimeTextPart* part = g_mime_text_part_new_with_subtype(subtype);
  g_mime_text_part_set_text(part, utf8.constData());
  return GMIME_OBJECT(part);
}

// A stream that reads the content where it lies instead of copying it: the content outlives
// every MIME object of the rendering (Source below holds it until the rendering is written).
class BorrowedStreams {
 public:
  BorrowedStreams() = default;
  BorrowedStreams(const BorrowedStreams&) = delete;
  BorrowedStreams& operator=(const BorrowedStreams&) = delete;
  ~BorrowedStreams() {
    // Frees each array's header only; the bytes stay with their owner.
    for (GByteArray* array : arrays_) g_byte_array_free(array, FALSE);
  }

  GMimeStream* Over(const QByteArray& content) {
    GByteArray* array = g_byte_array_new();
    arrays_.push_back(array);
    array->data = reinterpret_cast<guint8*>(const_cast<char*>(content.constData()));
    array->len = static_cast<guint>(content.size());
    GMimeStream* stream = g_mime_stream_mem_new_with_byte_array(array);
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream), FALSE);
    return stream;
  }

 private:
  std::vector<GByteArray*> arrays_;
};

GMimeObject* FilePart(const store::AttachmentRecord& attachment, const QByteArray& content, BorrowedStreams& borrowed) {
  QByteArray type = attachment.mimeType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : Utf8(attachment.mimeType);
  qsizetype slash = type.indexOf('/');
  QByteArray major = slash > 0 ? type.left(slash) : QByteArrayLiteral("application");
  QByteArray minor = slash > 0 ? type.mid(slash + 1) : QByteArrayLiteral("octet-stream");
  GMimePart* part = g_mime_part_new_with_type(major.constData(), minor.constData());
  Owned<GMimeStream> stream(borrowed.Over(content));
  Owned<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(part, wrapper.get());
  g_mime_part_set_filename(part, Utf8(attachment.name).constData());
  const bool message = g_mime_content_type_is_type(g_mime_object_get_content_type(GMIME_OBJECT(part)), "message", "rfc822");
  g_mime_part_set_content_encoding(
      part, message ? mime::EmbeddedMessageEncoding(reinterpret_cast<const uint8_t*>(content.constData()),
                                                    static_cast<size_t>(content.size()))
                    : GMIME_CONTENT_ENCODING_BASE64);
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

// An attachment that holds a copy of the whole message, not a part of it.
bool IsWholeMessageCopy(const store::AttachmentRecord& attachment) {
  return attachment.name.trimmed().compare(QLatin1String("mime.822"), Qt::CaseInsensitive) == 0;
}

// Everything a message's MIME form needs, read from the store before any MIME object exists,
// so that a failing read leaves nothing half built.
struct Source {
  struct Part {
    store::AttachmentRecord attachment;
    QByteArray content;
    std::unique_ptr<Source> embedded;
  };
  store::MessageRecord record;
  QByteArray raw;
  std::optional<std::string> calendar;
  QStringList categories;
  std::vector<store::RecipientRecord> recipients;
  std::vector<Part> parts;
};

std::unique_ptr<Source> Gather(store::PostOffice& office, const store::MessageRecord& record, int depth,
                               RenderBudget& budget) {
  if (record.oversized) RaiseOversizedText(record);
  auto source = std::make_unique<Source>();
  source->record = record;
  if (record.hasRawMime) source->raw = office.RawMime(record.id);
  // A message kept in its own form is carried as it is, its parts counted all the same: whoever
  // reads the file takes every one of them apart. A copy beyond what can be read gives way to the
  // record where the record has a body of its own: the message is composed from its fields,
  // recipients and attachments, attached messages staying attached messages, as a message
  // without a copy is.
  std::optional<int64_t> parts = 1;
  if (!source->raw.isEmpty()) parts = budget.PartsOf(source->raw, !record.bodyPlain.isEmpty());
  if (!parts) {
    source->raw.clear();
    parts = 1;
  }
  budget.Spend(source->raw.size() + record.bodyPlain.size(), *parts);
  if (!source->raw.isEmpty()) return source;
  source->calendar = ItemCalendar(record);
  if (source->calendar) budget.Spend(static_cast<int64_t>(source->calendar->size()));
  source->categories = office.MessageCategories(record.id);
  for (const QString& category : source->categories) budget.Spend(category.size(), 0);
  source->recipients = office.Recipients(record.id);
  // Recipients are no parts, but their texts are read all the same.
  budget.CountRecipients(source->recipients.size());
  for (const store::RecipientRecord& recipient : source->recipients)
    budget.Spend(recipient.name.size() + recipient.address.size(), 0);
  for (store::AttachmentRecord& attachment : office.Attachments(record)) {
    Source::Part part{std::move(attachment), {}, nullptr};
    if (part.attachment.embeddedMessage) {
      if (depth + 1 >= kMaxNesting) continue;
      part.embedded = Gather(office, office.Message(*part.attachment.embeddedMessage), depth + 1, budget);
    } else {
      budget.Spend(part.attachment.size, IsWholeMessageCopy(part.attachment) ? 0 : 1);
      part.content = office.AttachmentContent(part.attachment.id);
    }
    source->parts.push_back(std::move(part));
  }
  return source;
}

// The parser stops where what it makes of the copy passes the bounds the copy was counted to.
GMimeMessage* Parse(const store::MessageRecord& record, const QByteArray& raw) {
  Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), static_cast<size_t>(raw.size())));
  const std::string_view data(raw.constData(), static_cast<size_t>(raw.size()));
  mime::BoundedMessage parsed = mime::ParseWithinBounds(stream.get(), data, mime::MimeBounds::ForSize(data.size()));
  if (!parsed.excess.empty())
    throw com::DispatchException(QStringLiteral("The message \"%1\" cannot be written as a MIME file: its own MIME copy %2.")
                                     .arg(ShownValue(record.subject.trimmed()), QString::fromStdString(parsed.excess)),
                                 com::status::kOutOfMemory);
  return parsed.message.release();
}

GMimeMessage* Compose(const Source& source, BorrowedStreams& borrowed);

GMimeObject* EmbeddedPart(const Source& inner, BorrowedStreams& borrowed) {
  GMimeMessage* message = inner.raw.isEmpty() ? nullptr : Parse(inner.record, inner.raw);
  if (!message) message = Compose(inner, borrowed);
  GMimeMessagePart* part = g_mime_message_part_new_with_message("rfc822", message);
  g_object_unref(message);
  // Its Date header is when it was sent; when it was made and last changed go with the part.
  if (const std::optional<int64_t> created = UtcSeconds(inner.record.created))
    mime::SetFileDate(GMIME_OBJECT(part), mime::kCreationDate, *created);
  if (const std::optional<int64_t> modified = UtcSeconds(inner.record.modified))
    mime::SetFileDate(GMIME_OBJECT(part), mime::kModificationDate, *modified);
  return GMIME_OBJECT(part);
}

// Each kind's addresses go into the message's list at once: the message encodes its header anew
// whenever the list changes, which added one by one costs time in the square of their number.
void AddRecipients(GMimeMessage* message, const std::vector<store::RecipientRecord>& recipients) {
  const GMimeAddressType kinds[] = {GMIME_ADDRESS_TYPE_TO, GMIME_ADDRESS_TYPE_CC, GMIME_ADDRESS_TYPE_BCC};
  Owned<InternetAddressList> lists[] = {Owned<InternetAddressList>(internet_address_list_new()),
                                        Owned<InternetAddressList>(internet_address_list_new()),
                                        Owned<InternetAddressList>(internet_address_list_new())};
  for (const store::RecipientRecord& recipient : recipients) {
    InternetAddressList* list = lists[recipient.type == 1 ? 1 : recipient.type == 2 ? 2 : 0].get();
    Owned<InternetAddress> mailbox(
        internet_address_mailbox_new(Utf8(recipient.name).constData(), Utf8(recipient.address).constData()));
    internet_address_list_add(list, mailbox.get());
  }
  for (size_t kind = 0; kind < std::size(kinds); ++kind) {
    if (internet_address_list_length(lists[kind].get()) > 0)
      internet_address_list_append(g_mime_message_get_addresses(message, kinds[kind]), lists[kind].get());
  }
}

// GroupWise's priorities 1 to 3 are the importance low, normal and high; normal goes unsaid.
void SetImportance(GMimeMessage* message, int32_t priority) {
  if (priority == 1 || priority == 3)
    g_mime_object_set_header(GMIME_OBJECT(message), "Importance", priority == 1 ? "low" : "high", nullptr);
}

void SetKeywords(GMimeMessage* message, const QStringList& categories) {
  std::vector<std::string> names;
  for (const QString& category : categories)
    if (!category.isEmpty()) names.push_back(category.toStdString());
  mime::SetKeywordsHeader(GMIME_OBJECT(message), names);
}

GMimeMessage* Compose(const Source& source, BorrowedStreams& borrowed) {
  const store::MessageRecord& record = source.record;
  GMimeMessage* message = g_mime_message_new(TRUE);
  if (!record.senderAddress.isEmpty() || !record.senderName.isEmpty())
    g_mime_message_add_mailbox(message, GMIME_ADDRESS_TYPE_FROM, Utf8(record.senderName).constData(),
                               Utf8(record.senderAddress).constData());
  AddRecipients(message, source.recipients);
  g_mime_message_set_subject(message, Utf8(record.subject).constData(), "utf-8");
  if (const std::optional<int64_t> date = UtcSeconds(record.delivered ? record.delivered : record.created))
    mime::SetLocalDate(message, *date);
  if (!record.itemId.isEmpty()) g_mime_message_set_message_id(message, Utf8(record.itemId).constData());
  SetImportance(message, record.priority);
  SetKeywords(message, source.categories);

  GMimeObject* html = nullptr;
  std::vector<GMimeObject*> inlineParts;
  std::vector<GMimeObject*> attachedParts;
  for (const Source::Part& part : source.parts) {
    QString name = part.attachment.name.trimmed().toLower();
    if (part.embedded) {
      attachedParts.push_back(EmbeddedPart(*part.embedded, borrowed));
    } else if (name == QLatin1String("text.htm") && !html) {
      html = TextPart("html", part.content);
    } else if (IsWholeMessageCopy(part.attachment)) {
      // The form written stands in its place.
    } else if (!part.attachment.contentId.isEmpty()) {
      inlineParts.push_back(FilePart(part.attachment, part.content, borrowed));
    } else {
      attachedParts.push_back(FilePart(part.attachment, part.content, borrowed));
    }
  }
  // An appointment's or a task's calendar is one more form of its body.
  std::vector<GMimeObject*> forms{TextPart("plain", Utf8(record.bodyPlain))};
  if (html) forms.push_back(html);
  if (source.calendar) forms.push_back(mime::CalendarPart(*source.calendar));
  GMimeObject* body = forms.size() == 1 ? forms.front() : GMIME_OBJECT(Multipart("alternative", forms));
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

// A message composed for writing, with what its MIME objects read from; members are destroyed
// in reverse order, so the MIME objects go before the content they borrow.
struct Rendering {
  explicit Rendering(RenderBudget spent) : budget(std::move(spent)) {}
  RenderBudget budget;
  std::unique_ptr<Source> source;
  BorrowedStreams borrowed;
  Owned<GMimeMessage> composed;
};

std::unique_ptr<Rendering> Prepare(store::PostOffice& office, const store::MessageRecord& message,
                                   const RenderLimits& limits) {
  auto rendering = std::make_unique<Rendering>(RenderBudget(message, limits));
  rendering->source = Gather(office, message, 0, rendering->budget);
  // A message kept in its own form is written as it is, without MIME objects.
  if (!rendering->source->raw.isEmpty()) return rendering;
  EnsureInitialised();
  rendering->composed.reset(Compose(*rendering->source, rendering->borrowed));
  return rendering;
}

// False when a write failed.
bool Write(const Rendering& rendering, GMimeStream* stream) {
  GMimeFormatOptions* options = g_mime_format_options_new();
  g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
  const bool written = g_mime_object_write_to_stream(GMIME_OBJECT(rendering.composed.get()), options, stream) >= 0 &&
                       g_mime_stream_flush(stream) == 0;
  g_mime_format_options_free(options);
  return written;
}

// The file read back whole, without a copy.
class MappedFile {
 public:
  explicit MappedFile(const QString& path) {
    const common::UniqueFd file(::open(path.toLocal8Bit().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0) RaiseWriteFailure(path, errno);
    size_ = static_cast<size_t>(status.st_size);
    if (size_ == 0) return;
    bytes_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file.get(), 0);
    if (bytes_ == MAP_FAILED) RaiseWriteFailure(path, errno);
    ::madvise(bytes_, size_, MADV_SEQUENTIAL);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() {
    if (size_ > 0) ::munmap(bytes_, size_);
  }

  std::string_view bytes() const { return {static_cast<const char*>(bytes_), size_}; }

 private:
  void* bytes_ = nullptr;
  size_t size_ = 0;
};

// A file beyond what our own import reads is removed before the refusal.
void CheckWrittenFile(const Rendering& rendering, const QString& path) {
  try {
    const MappedFile written(path);
    rendering.budget.CheckWritten(written.bytes());
  } catch (...) {
    QFile::remove(path);
    throw;
  }
}

// The composed form written to memory and measured there; the stream holds the bytes.
std::string_view WriteToMemory(const Rendering& rendering, GMimeStream* memory) {
  Write(rendering, memory);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
  const std::string_view written(reinterpret_cast<const char*>(bytes->data), bytes->len);
  rendering.budget.CheckWritten(written);
  return written;
}

// A form of up to this many bytes of content is written to memory, measured there and written to
// its file at once; a larger one goes to its file block by block and is read back mapped, so that
// Wellhead holds no large message twice. Mapping a file costs more than a small form's writing.
constexpr int64_t kMeasuredInMemoryBytes = 4 << 20;

}  // namespace

QByteArray RenderMime(store::PostOffice& office, const store::MessageRecord& message, const RenderLimits& limits) {
  const std::unique_ptr<Rendering> rendering = Prepare(office, message, limits);
  if (!rendering->composed) return rendering->source->raw;
  Owned<GMimeStream> memory(g_mime_stream_mem_new());
  const std::string_view written = WriteToMemory(*rendering, memory.get());
  return QByteArray(written.data(), static_cast<qsizetype>(written.size()));
}

void SaveMimeFile(store::PostOffice& office, const store::MessageRecord& message, const QString& path,
                  const RenderLimits& limits) {
  // A failing read or a message beyond the limits raises before the file exists; a form beyond
  // what our own import reads, once it is written, and leaves no file at the path.
  const std::unique_ptr<Rendering> rendering = Prepare(office, message, limits);
  if (!rendering->composed) {
    WriteFileOrRaise(path, rendering->source->raw);
    return;
  }
  if (rendering->budget.Bytes() <= kMeasuredInMemoryBytes) {
    Owned<GMimeStream> memory(g_mime_stream_mem_new());
    std::string_view written;
    try {
      written = WriteToMemory(*rendering, memory.get());
    } catch (...) {
      QFile::remove(path);
      throw;
    }
    WriteFileOrRaise(path, QByteArray::fromRawData(written.data(), static_cast<qsizetype>(written.size())));
    return;
  }
  Owned<GMimeStream> file(NewBlockFileStream(common::UniqueFd(CreateFileOrRaise(path))));
  const bool written = Write(*rendering, file.get());
  const bool closed = g_mime_stream_close(file.get()) == 0;
  if (!written || !closed) {
    const int error = BlockFileStreamError(file.get());
    // No error on the file: GMime itself gave up on the rendering.
    RaiseWriteFailure(path, error != 0 ? error : EIO);
  }
  CheckWrittenFile(*rendering, path);
}

}  // namespace groupwise
