/*
 * Writes a contact's properties as vCard 4.0 text. WriteVCard reads each value by a Key, which is
 * a plain property ID or a LID in the address property set resolved by Find, and hands it to
 * CardLines. CardLines escapes the value where asked, folds each content line and appends it. A
 * property with no value drops its line, except N, FN and the BEGIN, VERSION and END lines, which
 * are always written. Dates are written in local time, and the photo as a data URI of the first
 * flagged attachment.
 */
#include "formats/mime/vcard.h"

#include <glib.h>

#include <initializer_list>
#include <vector>

#include "formats/mapi/guid.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/time.h"
#include "formats/mime/charset.h"
#include "formats/mime/content_lines.h"
#include "formats/mime/gmime_handles.h"
#include "formats/mime/keywords.h"
#include "formats/mime/local_date.h"
#include "formats/mime/mime_parts.h"

namespace mime {
namespace {

namespace id = mapi::id;
namespace lid = mapi::lid;

using Key = std::variant<uint16_t, uint32_t>;  // a plain ID, or a LID of the address set

struct Telephone {
  const char* types;
  uint16_t id;
};
// Each entry writes one TEL line, with TYPE taken verbatim, in table order.
constexpr Telephone kTelephones[] = {
    {"WORK,VOICE", id::kBusinessTelephoneNumber}, {"HOME,VOICE", id::kHomeTelephoneNumber},
    {"CELL,VOICE", id::kMobileTelephoneNumber},   {"WORK,FAX", id::kBusinessFaxNumber},
    {"HOME,FAX", id::kHomeFaxNumber},             {"PAGER", id::kPagerTelephoneNumber},
    {"CAR,VOICE", id::kCarTelephoneNumber},       {"VOICE", id::kOtherTelephoneNumber},
};

// Street, city, region, postal code and country of one address.
struct Address {
  const char* type;
  Key parts[5];
};
// Work address parts are LIDs of the address set and home ones are plain IDs; Key's alternative
// tells Find which lookup to make.
const Address kAddresses[] = {
    {"WORK",
     {lid::kWorkAddressStreet, lid::kWorkAddressCity, lid::kWorkAddressState, lid::kWorkAddressPostalCode,
      lid::kWorkAddressCountry}},
    {"HOME",
     {id::kHomeAddressStreet, id::kHomeAddressCity, id::kHomeAddressStateOrProvince, id::kHomeAddressPostalCode,
      id::kHomeAddressCountry}},
};

const mapi::PropValue* Find(const mapi::PropertyBag& props, Key key) {
  if (const auto* plain = std::get_if<uint16_t>(&key)) return props.Get(*plain);
  return props.Get(mapi::PropName{mapi::guids::kPsetidAddress, std::get<uint32_t>(key)});
}

std::string Text(const mapi::PropertyBag& props, Key key) { return Utf8Of(Find(props, key)); }

class CardLines {
 public:
  // Writes the value as given, unescaped: callers pass escaped text, or values like dates and the
  // data URI whose separators must stay literal.
  void Add(const std::string& name, const std::string& value) { text_ += FoldedLine(name + ':' + value); }
  void AddIfAny(const std::string& name, const std::string& value) {
    if (!value.empty()) Add(name, EscapedText(value));
  }
  // Structured values: the parts joined by ";", written when any part has a value.
  void AddParts(const std::string& name, std::initializer_list<std::string> parts, bool always = false) {
    std::string value;
    bool any = false, first = true;
    for (const std::string& part : parts) {
      if (!first) value += ';';
      first = false;
      value += EscapedText(part);
      // A part counts as present by its raw text, before escaping.
      any = any || !part.empty();
    }
    // always forces N out even when every part is empty.
    if (any || always) Add(name, value);
  }
  std::string text() const { return text_; }

 private:
  std::string text_;
};

// Returns the first non-empty value among display name, file-under, company and e-mail address. It
// returns empty if none has a value, and FN is still written.
std::string FormattedName(const mapi::PropertyBag& props) {
  for (Key key : {Key{id::kDisplayName}, Key{lid::kFileUnder}, Key{id::kCompanyName}, Key{lid::kEmail1EmailAddress}}) {
    std::string name = Text(props, key);
    if (!name.empty()) return name;
  }
  return {};
}

// A date as the user entered it, time of day included: the stored moment in local time.
std::string LocalDateAndTime(const mapi::PropertyBag& props, uint16_t dateId) {
  const mapi::PropValue* value = props.Get(dateId);
  // Only an int64 value, the FILETIME form, is read; any other type gives no date.
  const int64_t* filetime = value ? value->As<int64_t>() : nullptr;
  if (!filetime) return {};
  GDateTime* date = NewLocalDateTime(mapi::FiletimeToUnixSeconds(*filetime));
  // An empty result makes WriteVCard leave the date line out.
  if (!date) return {};
  // The format reads like 19850412T093000: the date, a T and the local time, with no separators.
  GCharPtr text(g_date_time_format(date, "%Y%m%dT%H%M%S"));
  g_date_time_unref(date);
  return text ? text.get() : "";
}

// The contact's photo as a data URI.
std::string PhotoUri(const mapi::Message& contact) {
  // The first attachment flagged as contact photo with non-empty data wins; later ones are
  // ignored.
  for (const mapi::Attachment& attachment : contact.attachments) {
    const mapi::PropValue* data = attachment.props.Get(id::kAttachDataBin);
    const mapi::Bytes* bytes = data ? data->As<mapi::Bytes>() : nullptr;
    if (!attachment.props.GetBool(id::kAttachmentContactPhoto) || !bytes || bytes->empty()) continue;
    std::string type = Utf8Of(attachment.props.Get(id::kAttachMimeTag));
    // A MIME tag without a slash is not a media type, so the type is taken from the long file
    // name.
    if (type.find('/') == std::string::npos)
      type = MediaTypeOfName(Utf8Of(attachment.props.Get(id::kAttachLongFilename)));
    GCharPtr base64(g_base64_encode(bytes->data(), bytes->size()));
    return "data:" + type + ";base64," + base64.get();
  }
  return {};
}

}  // namespace

std::string WriteVCard(const mapi::Message& contact) {
  const mapi::PropertyBag& props = contact.props;
  CardLines card;
  card.Add("BEGIN", "VCARD");
  card.Add("VERSION", "4.0");
  card.AddParts("N",
                {Text(props, id::kSurname), Text(props, id::kGivenName), Text(props, id::kMiddleName),
                 Text(props, id::kDisplayNamePrefix), Text(props, id::kGeneration)},
                true);
  card.Add("FN", EscapedText(FormattedName(props)));
  card.AddIfAny("NICKNAME", Text(props, id::kNickname));
  card.AddParts("ORG", {Text(props, id::kCompanyName), Text(props, id::kDepartmentName)});
  card.AddIfAny("TITLE", Text(props, id::kTitle));
  card.AddIfAny("EMAIL", Text(props, lid::kEmail1EmailAddress));
  for (const Telephone& telephone : kTelephones)
    card.AddIfAny(std::string("TEL;TYPE=") + telephone.types, Text(props, telephone.id));
  // ADR's first two components, post office box and extended address, are written empty; street
  // through country follow.
  for (const Address& address : kAddresses) {
    const Key* p = address.parts;
    card.AddParts(std::string("ADR;TYPE=") + address.type,
                  {std::string(), std::string(), Text(props, p[0]), Text(props, p[1]), Text(props, p[2]),
                   Text(props, p[3]), Text(props, p[4])});
  }
  card.AddIfAny("URL", Text(props, id::kBusinessHomePage));
  card.AddIfAny("URL", Text(props, id::kPersonalHomePage));
  // Dates go through Add unescaped; a missing or unconvertible date writes no line.
  for (const auto& [name, dateId] : {std::pair{"BDAY", id::kBirthday}, std::pair{"ANNIVERSARY", id::kWeddingAnniversary}}) {
    const std::string date = LocalDateAndTime(props, dateId);
    if (!date.empty()) card.Add(name, date);
  }
  card.AddIfAny("RELATED;TYPE=spouse;VALUE=text", Text(props, id::kSpouseName));
  // One RELATED line per child; empty names are skipped.
  for (const std::string& child : Utf8TextsOf(props.Get(id::kChildrensNames)))
    card.AddIfAny("RELATED;TYPE=child;VALUE=text", child);
  const std::string photo = PhotoUri(contact);
  if (!photo.empty()) card.Add("PHOTO", photo);
  card.AddIfAny("NOTE", Utf8Of(props.Get(id::kBody)));
  std::string categories;
  // Each category is escaped alone and joined with literal commas, so a comma within a name stays
  // part of it.
  for (const std::string& name : CategoriesOf(props)) {
    if (!categories.empty()) categories += ',';
    categories += EscapedText(name);
  }
  if (!categories.empty()) card.Add("CATEGORIES", categories);
  card.Add("END", "VCARD");
  return card.text();
}

}  // namespace mime
