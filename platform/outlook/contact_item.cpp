/*
 * Fills in the names a contact lacks and turns a contact into a message that carries its card.
 * TextOf reads a property as trimmed text, whether it is stored as UTF-16 or as 8-bit code page
 * 1252 text. SetText writes only non-empty text, so a missing source never creates an empty
 * property. CompleteContactNames sets the display name before the File As name, so the File As
 * fallback can use a display name it has just built. ContactAsMimeMessage then reads both names to
 * title the copy and to name its card.
 */
#include "platform/outlook/contact_item.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "formats/mapi/guid.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/mime/vcard.h"

namespace outlook {
namespace {

namespace id = mapi::id;


// A named property of the address property set, keyed by numeric id; used here for File As and the
// first e-mail address.
mapi::PropName AddressProperty(uint32_t lid) { return {mapi::guids::kPsetidAddress, lid}; }

QString TextOf(const mapi::PropValue* value) {
  if (!value) return {};
  if (const auto* text = value->As<std::u16string>()) return QString::fromStdU16String(*text).trimmed();
  // Byte strings are read as code page 1252 text; any other value type reads as empty, as does a
  // missing property.
  if (const auto* bytes = value->As<std::string>()) return QString::fromStdU16String(mapi::Cp1252ToUtf16(*bytes)).trimmed();
  return {};
}

QString Text(const mapi::PropertyBag& props, uint16_t propId) { return TextOf(props.Get(propId)); }

void SetText(mapi::PropertyBag& props, auto key, const QString& text) {
  if (!text.isEmpty()) props.Set(key, mapi::PropValue::Unicode(text.toStdU16String()));
}

// The order of the list is the order of fallback: the first non-empty text wins, and all empty
// gives empty.
QString FirstNonEmpty(std::initializer_list<QString> texts) {
  for (const QString& text : texts)
    if (!text.isEmpty()) return text;
  return {};
}

}  // namespace

bool IsContact(const mapi::PropertyBag& props) {
  // A case-insensitive prefix match, so a class that extends the contact class with a suffix
  // counts as a contact too.
  return Text(props, id::kMessageClass).startsWith(QStringLiteral("IPM.Contact"), Qt::CaseInsensitive);
}

void CompleteContactNames(mapi::PropertyBag& contact) {
  const QString given = Text(contact, id::kGivenName);
  const QString surname = Text(contact, id::kSurname);
  if (Text(contact, id::kDisplayName).isEmpty()) {
    QStringList parts{given, Text(contact, id::kMiddleName), surname};
    // Missing parts are dropped before the join, so given "Ann" and surname "Lee" with no middle
    // name give "Ann Lee", not "Ann  Lee".
    parts.removeAll(QString());
    SetText(contact, id::kDisplayName, parts.join(u' '));
  }
  if (TextOf(contact.Get(AddressProperty(mapi::lid::kFileUnder))).isEmpty()) {
    // With both names present this gives "Lee, Ann"; with only one, that one alone; with neither,
    // empty, which passes the choice on to the fallbacks below.
    const QString lastFirst = !surname.isEmpty() && !given.isEmpty() ? surname + QStringLiteral(", ") + given
                                                                       : FirstNonEmpty({surname, given});
    // The display name read here may be the one set just above, so a contact with only given and
    // middle names still gets a File As name.
    SetText(contact, AddressProperty(mapi::lid::kFileUnder),
            FirstNonEmpty({lastFirst, Text(contact, id::kCompanyName), Text(contact, id::kDisplayName),
                           TextOf(contact.Get(AddressProperty(mapi::lid::kEmail1EmailAddress)))}));
  }
}

mapi::Message ContactAsMimeMessage(const mapi::Message& contact) {
  // The card attachment goes onto this copy only; the contact passed in keeps its subject and
  // attachment list.
  mapi::Message message = contact;
  const QString name = FirstNonEmpty({Text(contact.props, id::kDisplayName), TextOf(contact.props.Get(AddressProperty(mapi::lid::kFileUnder)))});
  if (Text(message.props, id::kSubject).isEmpty()) SetText(message.props, id::kSubject, name);

  const std::string card = mime::WriteVCard(contact);
  mapi::Attachment attachment;
  // The card's file name: the contact's name, without what no file name may hold.
  QString fileName = name.isEmpty() ? QStringLiteral("Contact") : name;
  // Each matching character becomes "_": "A/B: Co" gives "A_B_ Co" and then "A_B_ Co.vcf".
  fileName.replace(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|\x00-\x1F])")), QStringLiteral("_"));
  fileName += QStringLiteral(".vcf");
  SetText(attachment.props, id::kAttachLongFilename, fileName);
  SetText(attachment.props, id::kAttachMimeTag, QStringLiteral("text/vcard; charset=utf-8"));
  attachment.props.Set(id::kAttachMethod, mapi::PropValue::Int32(id::kAttachByValue));
  attachment.props.Set(id::kAttachDataBin, mapi::PropValue::Binary(mapi::Bytes(card.begin(), card.end())));
  message.attachments.push_back(std::move(attachment));
  return message;
}

}  // namespace outlook
