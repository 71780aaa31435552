// Item records of every class in the shapes the reader hands them over: properties, value
// files for the bodies, recipients, sender texts, attachments with MIME tags and content IDs,
// a MIME copy of a whole message, a document file and a contact photo. Each record comes back
// through an item transfer file, so it is what Tidemark reads, and owns its files.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "model/item/item.h"

namespace fixture {

enum class Shape {
  MailWithMimeFile,
  Mail,             // no MIME file: bodies from value files, recipients, sender, placeholders
  MailWithMimeBodyAttachment,
  Appointment,
  Task,
  Note,
  DiscussionNote,
  Document,
  ContactWithPhoto,
};

inline constexpr Shape kAllShapes[] = {Shape::MailWithMimeFile, Shape::Mail,    Shape::MailWithMimeBodyAttachment,
                                       Shape::Appointment,      Shape::Task,    Shape::Note,
                                       Shape::DiscussionNote,   Shape::Document, Shape::ContactWithPhoto};

// What each shape is built from, for the checks made on the built item.
struct ShapeFacts {
  const char* name;
  QString subject;
  QString messageClass;  // the class the stored item ends with
  bool document;         // built with the document flag
};
ShapeFacts FactsOf(Shape shape);

// The record of a shape, its files written below folder (which must exist).
std::unique_ptr<CQvGWItem> MakeRecord(Shape shape, const QString& folder);
// A mail whose only body is plain text of bodyBytes ASCII characters, as the reader hands it over.
std::unique_ptr<CQvGWItem> MakePlainMailRecord(qsizetype bodyBytes, const QString& folder);

// Contents the checks compare with.
inline constexpr char kMailRtfBody[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n\\f0 First line\\par\r\nSecond line\\par\r\n}";
inline constexpr char kMailHtmlBody[] =
    "<html>\n<body>\n<p>Gr\xC3\xBC\xC3\x9F" "e aus dem B\xC3\xBCro</p>\n<p>Second line</p>\n</body>\n</html>\n";
inline constexpr char kMimeBodyAttachmentHtml[] = "<p>Body carried by the MIME part</p>";
inline constexpr char kMimeFileHtml[] = "<p>HTML minutes</p>";
inline constexpr char kPublicStringsSet[] = "{00020329-0000-0000-C000-000000000046}";
// 2024-03-05 10:30, as the reader stores dates.
inline constexpr double kSubmitDate = 45356.4375;

QByteArray FileContent(const QString& name);

}  // namespace fixture
