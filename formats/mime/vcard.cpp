#include "formats/mime/vcard.h"

#include <glib.h>

#include <initializer_list>
#include <vector>

#include "formats/mapi/guid.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/mapi/time.h"
#include "formats/mime/charset.h"
#include "formats/mime/local_date.h"

namespace mime {
namespace {

using Key = std::variant<uint16_t, uint32_t>;  // a plain ID, or a LID of the address set

constexpr uint16_t kGivenName = 0x3A06;
constexpr uint16_t kMiddleName = 0x3A44;
constexpr uint16_t kSurname = 0x3A11;
constexpr uint16_t kPrefix = 0x3A45;
constexpr uint16_t kGeneration = 0x3A05;
constexpr uint16_t kNickname = 0x3A4F;
constexpr uint16_t kCompany = 0x3A16;
constexpr uint16_t kDepartment = 0x3A18;
constexpr uint16_t kTitle = 0x3A17;
constexpr uint16_t kBirthday = 0x3A42;
constexpr uint16_t kPersonalHomePage = 0x3A50;
constexpr uint16_t kBusinessHomePage = 0x3A51;
constexpr uint32_t kFileUnder = 0x8005;
constexpr uint32_t kEmail1Address = 0x8083;

struct Telephone {
  const char* types;
  uint16_t id;
};
constexpr Telephone kTelephones[] = {
    {"WORK,VOICE", 0x3A08}, {"HOME,VOICE", 0x3A09}, {"CELL,VOICE", 0x3A1C}, {"WORK,FAX", 0x3A24},
    {"HOME,FAX", 0x3A25},   {"PAGER", 0x3A21},      {"CAR,VOICE", 0x3A1E},  {"VOICE", 0x3A1F},
};

// Street, city, region, postal code and country of one address.
struct Address {
  const char* type;
  Key parts[5];
};
const Address kAddresses[] = {
    {"WORK", {uint32_t{0x8045}, uint32_t{0x8046}, uint32_t{0x8047}, uint32_t{0x8048}, uint32_t{0x8049}}},
    {"HOME", {uint16_t{0x3A5D}, uint16_t{0x3A59}, uint16_t{0x3A5C}, uint16_t{0x3A5B}, uint16_t{0x3A5A}}},
};

const mapi::PropValue* Find(const mapi::PropertyBag& props, Key key) {
  if (const auto* id = std::get_if<uint16_t>(&key)) return props.Get(*id);
  return props.Get(mapi::PropName{mapi::guids::kPsetidAddress, std::get<uint32_t>(key)});
}

std::string Text(const mapi::PropertyBag& props, Key key) { return Utf8Of(Find(props, key)); }

// A value as the format writes it: backslash, comma, semicolon and line ends escaped.
std::string Escaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == ',' || c == ';') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\\n";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// A line folded after at most 75 octets, never inside a UTF-8 sequence.
std::string Folded(const std::string& line) {
  constexpr size_t kMaxOctets = 75;
  std::string out;
  size_t start = 0;
  // Continuation lines start with a blank, which counts.
  auto room = [&] { return start == 0 ? kMaxOctets : kMaxOctets - 1; };
  while (line.size() - start > room()) {
    size_t end = start + room();
    while (end > start + 1 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    out += line.substr(start, end - start) + "\r\n ";
    start = end;
  }
  return out + line.substr(start) + "\r\n";
}

class CardLines {
 public:
  void Add(const std::string& name, const std::string& value) { text_ += Folded(name + ':' + value); }
  void AddIfAny(const std::string& name, const std::string& value) {
    if (!value.empty()) Add(name, Escaped(value));
  }
  // Structured values: the parts joined by ";", written when any part has a value.
  void AddParts(const std::string& name, std::initializer_list<std::string> parts, bool always = false) {
    std::string value;
    bool any = false, first = true;
    for (const std::string& part : parts) {
      if (!first) value += ';';
      first = false;
      value += Escaped(part);
      any = any || !part.empty();
    }
    if (any || always) Add(name, value);
  }
  std::string text() const { return text_; }

 private:
  std::string text_;
};

std::string FormattedName(const mapi::PropertyBag& props) {
  for (Key key : {Key{mapi::id::kDisplayName}, Key{kFileUnder}, Key{kCompany}, Key{kEmail1Address}}) {
    std::string name = Text(props, key);
    if (!name.empty()) return name;
  }
  return {};
}

// The birthday as the calendar date the user entered: the stored moment in local time.
std::string BirthdayDate(const mapi::PropertyBag& props) {
  const mapi::PropValue* value = props.Get(kBirthday);
  const int64_t* filetime = value ? value->As<int64_t>() : nullptr;
  if (!filetime) return {};
  GDateTime* date = NewLocalDateTime(mapi::FiletimeToUnixSeconds(*filetime));
  if (!date) return {};
  gchar* text = g_date_time_format(date, "%Y-%m-%d");
  std::string result = text ? text : "";
  g_free(text);
  g_date_time_unref(date);
  return result;
}

std::string Categories(const mapi::PropertyBag& props) {
  const mapi::PropValue* value = props.Get(mapi::PropName{mapi::guids::kPsPublicStrings, std::u16string(u"Keywords")});
  const auto* names = value ? value->As<std::vector<std::u16string>>() : nullptr;
  if (!names) return {};
  std::string joined;
  for (const std::u16string& name : *names) {
    if (name.empty()) continue;
    if (!joined.empty()) joined += ',';
    joined += Escaped(mapi::Utf16ToUtf8(name));
  }
  return joined;
}

}  // namespace

std::string WriteVCard(const mapi::PropertyBag& contact) {
  CardLines card;
  card.Add("BEGIN", "VCARD");
  card.Add("VERSION", "3.0");
  card.AddParts("N",
                {Text(contact, kSurname), Text(contact, kGivenName), Text(contact, kMiddleName), Text(contact, kPrefix),
                 Text(contact, kGeneration)},
                true);
  card.Add("FN", Escaped(FormattedName(contact)));
  card.AddIfAny("NICKNAME", Text(contact, kNickname));
  card.AddParts("ORG", {Text(contact, kCompany), Text(contact, kDepartment)});
  card.AddIfAny("TITLE", Text(contact, kTitle));
  card.AddIfAny("EMAIL;TYPE=INTERNET", Text(contact, kEmail1Address));
  for (const Telephone& telephone : kTelephones)
    card.AddIfAny(std::string("TEL;TYPE=") + telephone.types, Text(contact, telephone.id));
  for (const Address& address : kAddresses) {
    const Key* p = address.parts;
    card.AddParts(std::string("ADR;TYPE=") + address.type,
                  {std::string(), std::string(), Text(contact, p[0]), Text(contact, p[1]), Text(contact, p[2]),
                   Text(contact, p[3]), Text(contact, p[4])});
  }
  card.AddIfAny("URL", Text(contact, kBusinessHomePage));
  card.AddIfAny("URL", Text(contact, kPersonalHomePage));
  const std::string birthday = BirthdayDate(contact);
  if (!birthday.empty()) card.Add("BDAY", birthday);
  card.AddIfAny("NOTE", Utf8Of(contact.Get(mapi::id::kBody)));
  const std::string categories = Categories(contact);
  if (!categories.empty()) card.Add("CATEGORIES", categories);
  card.Add("END", "VCARD");
  return card.text();
}

}  // namespace mime
