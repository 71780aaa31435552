// What the preview's document view shows for one body file: the page to render and the
// message's own parts that the page may refer to by content ID.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace ui {

struct MailPagePart {
  QString mimeType;
  QByteArray data;
};

struct MailPage {
  QByteArray html;  // UTF-8
  QMap<QString, MailPagePart> partsByContentId;  // content IDs in lower case, without angle brackets
};

// A message file (.mht or .eml) gives its HTML part, else its plain text as preformatted text,
// with its inline parts; any other file is taken as an HTML page as it is. None when the file
// cannot be read, is too large, or holds no message.
std::optional<MailPage> ReadMailPage(const QString& path);

// The part a cid: URL names (case does not matter), or none.
const MailPagePart* FindContentIdPart(const MailPage& page, const QString& cidUrlPath);

}  // namespace ui
