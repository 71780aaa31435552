/*
 * Builds item records of each Shape for the builder tests. RecordWriter fills one CQvGWItem with
 * properties, recipients and attachments, and writes their contents to new files below a folder.
 * Handed then writes the item to a transfer file and reads it back, so a test gets the record as
 * read from that file. MakeRecord adds the message class, subject and creation date that every
 * shape but the contact shares, then calls the shape's Fill function for the rest. FactsOf gives
 * the texts each shape is built from, and FileContent gives attachment bytes that are easy to
 * compare.
 */
#include "builder/tests/fixture_records.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <stdexcept>

#include "model/helpers/guid_text.h"
#include "model/transfer/item_file_reader.h"
#include "model/transfer/item_file_writer.h"

namespace fixture {
namespace {

// Set GUID texts, passed beside each LID in the named properties of the appointment, task and
// contact shapes below.
const QString kAppointmentSet = QStringLiteral("{00062002-0000-0000-C000-000000000046}");
const QString kTaskSet = QStringLiteral("{00062003-0000-0000-C000-000000000046}");
const QString kAddressSet = QStringLiteral("{00062004-0000-0000-C000-000000000046}");

// Multi-part mail with a plain and an HTML part, as GroupWise keeps a message's MIME copy: sent
// at the record's date, on the post office's local clock.
QByteArray MimeMessage(const char* subject, const char* html) {
  // Qt::LocalTime makes the RFC 2822 Date header carry the offset of the machine that runs the
  // test, not a fixed zone.
  const QDateTime sent(QDate(2024, 3, 5), QTime(10, 30), Qt::LocalTime);
  return QByteArray("From: Erin Fox <erin@example.com>\r\n"
                    "To: Gil Hart <gil@example.com>\r\n"
                    "Subject: ") +
         subject +
         "\r\n"
         "Date: " + sent.toString(Qt::RFC2822Date).toLatin1() + "\r\n"
         "MIME-Version: 1.0\r\n"
         "Content-Type: multipart/alternative; boundary=\"part\"\r\n"
         "\r\n"
         "--part\r\n"
         "Content-Type: text/plain; charset=utf-8\r\n"
         "\r\n"
         "Plain text\r\n"
         "--part\r\n"
         "Content-Type: text/html; charset=utf-8\r\n"
         "\r\n" +
         html +
         "\r\n"
         "--part--\r\n";
}

// Owns the item until Handed copies it out; every helper writes into item_, and each file lands in
// its own subfolder of folder_.
class RecordWriter {
 public:
  // ResetContent runs before any helper touches the item; Handed does the same for the item it
  // reads into.
  explicit RecordWriter(const QString& folder) : folder_(folder), item_(std::make_unique<CQvGWItem>()) {
    item_->ResetContent();
  }

  CQvGWItem& item() { return *item_; }
  CQvGWPropertySet& props() { return *item_->propertySet; }

  // A new file below the folder: the reader gives every saved file a name of its own.
  QString File(const QString& name, const QByteArray& content) {
    // A GUID-named subfolder per file lets two files of one name, such as the two MIME.822
    // attachments, sit side by side.
    const QString dir = folder_ + u'/' + NewGuidString();
    if (!QDir().mkpath(dir)) throw std::runtime_error("cannot make a fixture folder");
    const QString path = dir + u'/' + name;
    QFile file(path);
    // A short write throws just as a failed open does, so no test runs on a half-written file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
      throw std::runtime_error("cannot write a fixture file");
    return path;
  }

  // The body value lives in a file, and fileMode says how that file is decoded, e.g. kFileModeUtf8
  // for FillMail's HTML body.
  void Body(int32_t id, int32_t fileMode, const QByteArray& content) {
    auto record = std::make_unique<CQvGWPropertyData>();
    record->tag = id;
    record->SetPropType(mapi::PropType::Binary);
    record->fileMode = fileMode;
    record->valueFilePath = File(QStringLiteral("body.dat"), content);
    props().AppendProperty(std::move(record));
  }

  // All values sit in one multi-valued string named Keywords, joined by <<TAG_SEP>>;
  // "Board<<TAG_SEP>>Minutes" holds two values.
  void Categories(const QString& joined) {
    props().AddProperty(kStringNamedPropertyId, mapi::PropType::MultiString8, joined, QStringLiteral("Categories"), 0,
                        QString::fromLatin1(kPublicStringsSet), QStringLiteral("Keywords"));
  }

  void Recipient(const QString& name, const QString& address, int32_t type) {
    auto recipient = std::make_unique<CQvGWRecipient>();
    // Every recipient gets the address type SMTP; type chooses To, Cc or Bcc.
    recipient->Set(name, QStringLiteral("SMTP"), address, type);
    item_->recipients->Add(std::move(recipient));
  }

  CQvGWAttachment& Attachment(const QString& name, const QByteArray& content, const QString& mimeTag = {},
                              const QString& contentId = {}) {
    auto attachment = std::make_unique<CQvGWAttachment>();
    attachment->name = name;
    attachment->savedFilePath = File(name, content);
    attachment->size = content.size();
    // The MIME tag and content ID become string properties only when they are given, so an
    // attachment made without them carries neither.
    if (!mimeTag.isEmpty()) attachment->propertySet->AddProperty(0x370E, mapi::PropType::String8, mimeTag, {});
    if (!contentId.isEmpty()) attachment->propertySet->AddProperty(0x3712, mapi::PropType::String8, contentId, {});
    item_->attachments->Add(std::move(attachment));
    // Returns the attachment from the list after Add took ownership, so callers such as
    // FillDocument and FillContact can still change it.
    return *item_->attachments->list.back();
  }

  // The record as Tidemark reads it from the transfer file the reader wrote.
  std::unique_ptr<CQvGWItem> Handed() {
    // The transfer file gets a new GUID name and is removed once read, whether or not the read
    // worked; the value files stay for the returned record.
    const QString path = folder_ + u'/' + NewGuidString() + QStringLiteral(".itm");
    // An empty path from WriteItemFile counts as failure.
    if (WriteItemFile(item_.get(), path, QString()).isEmpty()) throw std::runtime_error("cannot write the item file");
    auto read = std::make_unique<CQvGWItem>();
    read->ResetContent();
    QString error;
    const bool ok = ReadItemFile(read.get(), path, error);
    QFile::remove(path);
    if (!ok) throw std::runtime_error(error.toStdString());
    return read;
  }

 private:
  QString folder_;
  std::unique_ptr<CQvGWItem> item_;
};

void Common(RecordWriter& w, const ShapeFacts& facts) {
  w.props().AddProperty(0x001A, mapi::PropType::Unicode, facts.messageClass, QStringLiteral("Message Class"));
  w.props().AddProperty(0x0037, mapi::PropType::Unicode, facts.subject, QStringLiteral("Subject"));
  // The creation date is one day before kSubmitDate, so it comes before every submit or delivery
  // date the Fill functions set.
  w.props().AddDateProperty(0x3007, QStringLiteral("Creation Date"), 0, {}, {}, kSubmitDate - 1);
}

void FillMailWithMimeFile(RecordWriter& w) {
  w.props().AddLongProperty(0x0E07, 1, QStringLiteral("Sent/Recived Message"));
  w.props().AddDateProperty(0x0E06, QStringLiteral("Delivery Date"), 0, {}, {}, kSubmitDate);
  w.Categories(QStringLiteral("Board<<TAG_SEP>>Minutes"));
  // The whole message goes to mimeFilePath, with a subject that matches FactsOf(MailWithMimeFile).
  w.item().mimeFilePath = w.File(QStringLiteral("whole.eml"), MimeMessage("Minutes of the board", kMimeFileHtml));
  // The MIME copy has the recipients already; the record's own are not added again.
  w.Recipient(QStringLiteral("Ivy Kern"), QStringLiteral("ivy@example.com"), kRecipientTo);
  w.Attachment(QStringLiteral("chart.png"), FileContent(QStringLiteral("chart.png")), QStringLiteral("image/png"),
               QStringLiteral("chart@minutes"));
}

// The recipients test duplicates: the second differs from the first only in case and spaces, the
// third repeats it as Cc, the fourth has no address, and a Bcc follows.
void FillMail(RecordWriter& w) {
  w.props().AddLongProperty(0x0E07, 1, QStringLiteral("Sent/Recived Message"));
  w.props().AddDateProperty(0x0039, QStringLiteral("Submit Time"), 0, {}, {}, kSubmitDate);
  w.props().AddProperty(0x0C1A, mapi::PropType::String8, QStringLiteral("Bob Stone"), QStringLiteral("Sender Display Name"));
  // The RTF body goes in text mode and the HTML body in UTF-8 mode, both from value files rather
  // than from a MIME copy.
  w.Body(0x1009, kFileModeText, kMailRtfBody);
  w.Body(0x1013, kFileModeUtf8, kMailHtmlBody);
  w.Categories(QStringLiteral("Finance<<TAG_SEP>>Urgent"));
  w.Recipient(QStringLiteral("Ann Lee"), QStringLiteral("ann@example.com"), kRecipientTo);
  w.Recipient(QStringLiteral(" ANN LEE "), QStringLiteral(" Ann@Example.com "), kRecipientTo);
  w.Recipient(QStringLiteral("Ann Lee"), QStringLiteral("ann@example.com"), kRecipientCc);
  w.Recipient(QStringLiteral("Nobody"), QString(), kRecipientTo);
  w.Recipient(QStringLiteral("Dan Roe"), QStringLiteral("dan@example.com"), kRecipientBcc);
  w.item().senderName = QStringLiteral("Bob Stone");
  w.item().senderEmailAddress = QStringLiteral("bob@example.com");
  w.item().senderAddressType = QStringLiteral("SMTP");
  w.item().sentRepresentingName = QStringLiteral("Bob Stone");
  w.item().sentRepresentingEmailAddress = QStringLiteral("bob@example.com");
  w.item().sentRepresentingAddressType = QStringLiteral("SMTP");
  // The attachments cover a MIME tag alone, neither tag nor ID, a tag with a content ID, and two
  // placeholder names with short text contents.
  w.Attachment(QStringLiteral("report.pdf"), FileContent(QStringLiteral("report.pdf")),
               QStringLiteral("application/pdf"));
  w.Attachment(QStringLiteral("Attendance.xlsx"), FileContent(QStringLiteral("Attendance.xlsx")));
  w.Attachment(QStringLiteral("logo.png"), FileContent(QStringLiteral("logo.png")), QStringLiteral("image/png"),
               QStringLiteral("logo@quarterly"));
  w.Attachment(QStringLiteral("ATT00001.htm"), "<p>placeholder</p>");
  w.Attachment(QStringLiteral("Untitled attachment 00003.dat"), "placeholder");
}

void FillMailWithMimeBodyAttachment(RecordWriter& w) {
  w.props().AddDateProperty(0x0E06, QStringLiteral("Delivery Date"), 0, {}, {}, kSubmitDate);
  w.Recipient(QStringLiteral("Ann Lee"), QStringLiteral("ann@example.com"), kRecipientTo);
  // Only a part that holds a message gives the body; an empty one stays as it is.
  w.Attachment(QStringLiteral("MIME.822"), QByteArray());
  // The empty MIME.822 comes first, so the record holds an empty part and a filled part of the
  // same name.
  w.Attachment(QStringLiteral("MIME.822"), MimeMessage("Forwarded body", kMimeBodyAttachmentHtml));
  w.Attachment(QStringLiteral("Attorney.pdf"), FileContent(QStringLiteral("Attorney.pdf")));
}

void FillAppointment(RecordWriter& w) {
  w.props().AddProperty(0x8208, mapi::PropType::String8, QStringLiteral("Room 4"), QStringLiteral("Place"), 0x8208, kAppointmentSet);
  // Starts one day after kSubmitDate.
  w.props().AddDateProperty(0x820D, QStringLiteral("StartDate"), 0x820D, kAppointmentSet, {}, kSubmitDate + 1);
  // Ends 1.0625 days after kSubmitDate, i.e. 0.0625 × 24 = 1.5 hours after the start.
  w.props().AddDateProperty(0x820E, QStringLiteral("End Date"), 0x820E, kAppointmentSet, {}, kSubmitDate + 1.0625);
  w.props().AddLongProperty(0x8205, 2, QStringLiteral("Busy Type"), 0x8205, kAppointmentSet);
  w.props().AddDateProperty(0x0E06, QStringLiteral("Delivery Date"), 0, {}, {}, kSubmitDate);
  w.Categories(QStringLiteral("Planning"));
}

void FillTask(RecordWriter& w) {
  w.props().AddLongProperty(0x8113, 1, QStringLiteral("Sent/Recived Message"), 0x8113, kTaskSet);
  // 0.5 stands for half of the task completed.
  w.props().AddPercentProperty(QStringLiteral("Task Completed Percentage"), 0x8102, kTaskSet, {}, 0.5);
  w.props().AddProperty(0x811F, mapi::PropType::String8, QStringLiteral("Ann Lee"), QStringLiteral("Owner Name"), 0x811F, kTaskSet);
  w.props().AddDateProperty(0x0E06, QStringLiteral("Delivery Date"), 0, {}, {}, kSubmitDate);
}

void FillNote(RecordWriter& w) {
  w.props().AddProperty(0x1000, mapi::PropType::Unicode, QStringLiteral("Body of the note"), {});
  // The note takes its start date from the appointment set's start LID.
  w.props().AddDateProperty(0x820D, QStringLiteral("StartDate"), 0x820D, kAppointmentSet, {}, kSubmitDate);
  w.props().AddDateProperty(0x0E06, QStringLiteral("Delivery Date"), 0, {}, {}, kSubmitDate);
  w.props().AddProperty(0x0042, mapi::PropType::String8, QStringLiteral("Carol Dunn"), QStringLiteral("From"));
}

void FillDiscussionNote(RecordWriter& w) {
  w.props().AddProperty(0x1000, mapi::PropType::Unicode, QStringLiteral("Body of the discussion"), {});
  w.props().AddDateProperty(0x0E06, QStringLiteral("Delivery Date"), 0, {}, {}, kSubmitDate);
  // Unlike the note, the discussion note keeps its start date as a plain property, not a named
  // one.
  w.props().AddDateProperty(0x0060, QStringLiteral("StartDate"), 0, {}, {}, kSubmitDate);
  w.props().AddProperty(0x0042, mapi::PropType::String8, QStringLiteral("Carol Dunn"), QStringLiteral("From"));
  w.Categories(QStringLiteral("Lunch"));
}

void FillDocument(RecordWriter& w) {
  // This is the only Fill that puts 3 here, and no label is given.
  w.props().AddLongProperty(0x0E07, 3, QString());
  w.props().AddDateProperty(0x0E06, QStringLiteral("Delivery Date"), 0, {}, {}, kSubmitDate);
  CQvGWAttachment& document = w.Attachment(QStringLiteral("plan.docx"), FileContent(QStringLiteral("plan.docx")));
  // The file was already written as plan.docx; only the record's name changes to the shape's
  // subject, so the saved file keeps its extension.
  document.name = FactsOf(Shape::Document).subject;
}

void FillContact(RecordWriter& w) {
  w.props().AddProperty(0x3001, mapi::PropType::String8, QStringLiteral("Erin Fox"), QStringLiteral("Display Name"));
  w.props().AddProperty(0x3A06, mapi::PropType::String8, QStringLiteral("Erin"), QStringLiteral("First Name"));
  w.props().AddProperty(0x3A11, mapi::PropType::String8, QStringLiteral("Fox"), QStringLiteral("Last Name"));
  w.props().AddProperty(0x3A08, mapi::PropType::String8, QStringLiteral("555-0100"), QStringLiteral("Office Phone Number"));
  w.props().AddProperty(0x8083, mapi::PropType::String8, QStringLiteral("erin@example.com"), QStringLiteral("E-Mail Address"), 0x8083,
                        kAddressSet);
  w.props().AddProperty(0x8082, mapi::PropType::String8, QStringLiteral("SMTP"), QStringLiteral("E-Mail Address Type"), 0x8082,
                        kAddressSet);
  w.props().AddProperty(0x8080, mapi::PropType::String8, QStringLiteral("Erin Fox(erin@example.com)"), QStringLiteral("Display as"),
                        0x8080, kAddressSet);
  CQvGWAttachment& photo =
      w.Attachment(QStringLiteral("ContactImage.jpg"), FileContent(QStringLiteral("ContactImage.jpg")));
  // The flag marks this attachment as the contact photo, the contact's only attachment.
  photo.contactPhoto = 1;
}

}  // namespace

// The subjects here must match what the Fill functions write, e.g. the subject passed to
// MimeMessage in FillMailWithMimeFile.
ShapeFacts FactsOf(Shape shape) {
  switch (shape) {
    case Shape::MailWithMimeFile:
      return {"mail with MIME file", QStringLiteral("Minutes of the board"), QStringLiteral("IPM.Note"), false};
    case Shape::Mail:
      return {"mail", QStringLiteral("Quarterly figures \u00DCberblick"), QStringLiteral("IPM.Note"), false};
    case Shape::MailWithMimeBodyAttachment:
      return {"mail with MIME body attachment", QStringLiteral("Forwarded body"), QStringLiteral("IPM.Note"), false};
    case Shape::Appointment:
      return {"appointment", QStringLiteral("Planning meeting"), QStringLiteral("IPM.Appointment"), false};
    case Shape::Task: return {"task", QStringLiteral("File the report"), QStringLiteral("IPM.Task"), false};
    case Shape::Note: return {"note", QStringLiteral("Remember the milk"), QStringLiteral("IPM.Note"), false};
    case Shape::DiscussionNote:
      return {"discussion note", QStringLiteral("Lunch thread"), QStringLiteral("IPM.Post.NGW.DISCUSS"), false};
    // Document is the only shape built with the document flag.
    case Shape::Document: return {"document", QStringLiteral("Project plan"), QStringLiteral("IPM.Document"), true};
    case Shape::ContactWithPhoto: return {"contact", QStringLiteral("Erin Fox"), QStringLiteral("IPM.Contact"), false};
  }
  // Reached only for a value outside the enumerators, since each named shape returns from the
  // switch.
  throw std::invalid_argument("unknown shape");
}

QByteArray FileContent(const QString& name) {
  // Bytes of every value, zero and high bytes included, so that any change on the way shows.
  QByteArray content = name.toUtf8() + QByteArray("\x00\x01\x7F\x80\xFF\r\n", 7);
  // i * 7 runs up to 441 and the char cast wraps it, e.g. 259 becomes 3, so bytes above 127 occur
  // as well.
  for (int i = 0; i < 64; ++i) content.append(static_cast<char>(i * 7));
  return content;
}

std::unique_ptr<CQvGWItem> MakeRecord(Shape shape, const QString& folder) {
  RecordWriter writer(folder);
  const ShapeFacts facts = FactsOf(shape);
  // A contact carries its name as display name; the rest carry a subject.
  if (shape == Shape::ContactWithPhoto) {
    writer.props().AddProperty(0x001A, mapi::PropType::Unicode, facts.messageClass, QStringLiteral("Message Class"));
  } else {
    Common(writer, facts);
  }
  switch (shape) {
    case Shape::MailWithMimeFile: FillMailWithMimeFile(writer); break;
    case Shape::Mail: FillMail(writer); break;
    case Shape::MailWithMimeBodyAttachment: FillMailWithMimeBodyAttachment(writer); break;
    case Shape::Appointment: FillAppointment(writer); break;
    case Shape::Task: FillTask(writer); break;
    case Shape::Note: FillNote(writer); break;
    case Shape::DiscussionNote: FillDiscussionNote(writer); break;
    case Shape::Document: FillDocument(writer); break;
    case Shape::ContactWithPhoto: FillContact(writer); break;
  }
  return writer.Handed();
}

std::unique_ptr<CQvGWItem> MakePlainMailRecord(qsizetype bodyBytes, const QString& folder) {
  RecordWriter writer(folder);
  Common(writer, FactsOf(Shape::Mail));
  writer.props().AddDateProperty(0x0039, QStringLiteral("Submit Time"), 0, {}, {}, kSubmitDate);
  const QString line = QStringLiteral("A line of a very long plain body, written again and again.\r\n");
  QString body;
  body.reserve(bodyBytes);
  while (body.size() + line.size() <= bodyBytes) body += line;
  // The body is a plain Unicode property, not a value file as in FillMail.
  writer.props().AddProperty(0x1000, mapi::PropType::Unicode, body, {});
  writer.Recipient(QStringLiteral("Ann Lee"), QStringLiteral("ann@example.com"), kRecipientTo);
  return writer.Handed();
}

}  // namespace fixture
