#include "reader/extract/contact_field_table.h"

#include <iterator>

#include "model/item/property_set.h"
#include "reader/extract/date_text_parser.h"
#include "reader/extract/sender_priority_categories.h"

namespace reader {

namespace {

enum class Store {
  Text,          // type 30 under the ID
  Named,         // type 30, named in the address set with the ID as LID
  FirstName,     // the given name, which Outlook also keeps as the display's first part
  EmailAddress,  // the address, also as the first e-mail entry's address and type
  Date,          // a date field parsed from its text
  Children,      // a comma list as one multi-valued text
  Nothing,       // known fields with no place in a contact
};

struct ContactFieldRow {
  const char16_t* fieldName;
  uint16_t id;
  Store store;
  const char16_t* displayName;  // nullptr: the field's own name
};

constexpr ContactFieldRow kContactFields[] = {
    {u"Name", 0x3001, Store::Text, u"Display Name"},
    {u"E-Mail Address", 0x8084, Store::EmailAddress, nullptr},
    {u"User ID", 0x0065, Store::Text, nullptr},
    {u"Prefix", 0x3A45, Store::Text, nullptr},
    {u"Company Phone Number", 0x3A57, Store::Text, nullptr},
    {u"Comments", 0x1000, Store::Text, nullptr},
    {u"TTY/TDD Phone Number", 0x3A4B, Store::Text, nullptr},
    {u"AIM/IM Screen Name", 0x8062, Store::Named, nullptr},
    {u"Home Fax Number", 0x3A25, Store::Text, nullptr},
    {u"Other Phone Number", 0x3A1F, Store::Text, nullptr},
    {u"Pager Number", 0x3A21, Store::Text, nullptr},
    {u"Home Phone Number (Alt)", 0x3A2F, Store::Text, nullptr},
    {u"Telex Number", 0x3A2C, Store::Text, nullptr},
    {u"Office Fax Number", 0x3A24, Store::Text, nullptr},
    {u"ISDN Number", 0x3A2D, Store::Text, nullptr},
    {u"Assistant's Phone Number", 0x3A2E, Store::Text, nullptr},
    {u"Radio Phone Number", 0x3A1D, Store::Text, nullptr},
    {u"First Name", 0x3A00, Store::FirstName, nullptr},
    {u"Middle Name", 0x3A44, Store::Text, nullptr},
    {u"Office Phone Number", 0x3A08, Store::Text, nullptr},
    {u"Home Phone Number", 0x3A09, Store::Text, nullptr},
    {u"Last Name", 0x3A11, Store::Text, nullptr},
    {u"Organization", 0x3A16, Store::Text, nullptr},
    {u"Title", 0x3A17, Store::Text, u"Job Title"},
    {u"Department", 0x3A18, Store::Text, nullptr},
    {u"Mailstop", 0x3A19, Store::Text, nullptr},
    {u"Callback Phone Number", 0x3A02, Store::Text, nullptr},
    {u"Fax Number", 0x3A23, Store::Text, nullptr},
    {u"Address", 0x8045, Store::Named, nullptr},
    {u"City", 0x8046, Store::Named, nullptr},
    {u"State", 0x8047, Store::Named, nullptr},
    {u"ZIP Code", 0x8048, Store::Named, nullptr},
    {u"Country", 0x8049, Store::Named, nullptr},
    {u"Assistant's Name", 0x3A30, Store::Text, nullptr},
    {u"Hobbies", 0x3A43, Store::Text, nullptr},
    {u"Profession", 0x3A46, Store::Text, nullptr},
    {u"Manager", 0x3A4E, Store::Text, nullptr},
    {u"Personal Web Site", 0x3A50, Store::Text, nullptr},
    {u"Office Web Site", 0x3A51, Store::Text, nullptr},
    {u"Home City", 0x3A59, Store::Text, nullptr},
    {u"Home Country", 0x3A5A, Store::Text, nullptr},
    {u"Home ZIP", 0x3A5B, Store::Text, nullptr},
    {u"Home State", 0x3A5C, Store::Text, nullptr},
    {u"Home Address", 0x3A5D, Store::Text, nullptr},
    {u"Other City", 0x3A5F, Store::Text, nullptr},
    {u"Other Country", 0x3A60, Store::Text, nullptr},
    {u"GUID", 0x0065, Store::Text, nullptr},
    {u"Other State", 0x3A62, Store::Text, nullptr},
    {u"Other Address", 0x3A63, Store::Text, nullptr},
    {u"Domain", 0, Store::Nothing, nullptr},
    {u"CreateDate", 0x3007, Store::Date, nullptr},
    {u"LastModificationDate", 0x3008, Store::Date, nullptr},
    {u"Post Office", 0, Store::Nothing, nullptr},
    {u"eDirectory Distinguished Name", 0x3A0A, Store::Text, nullptr},
    {u"Network ID", 0x3A0A, Store::Text, nullptr},
    {u"Internet Free/Busy", 0x80D8, Store::Named, nullptr},
    {u"Mailing Address", 0x3A29, Store::Text, nullptr},
    {u"Mailing City", 0x3A27, Store::Text, nullptr},
    {u"Mailing State", 0x3A28, Store::Text, nullptr},
    {u"Mailing ZIP", 0x3A2A, Store::Text, nullptr},
    {u"Mailing Country", 0x3A26, Store::Text, nullptr},
    {u"Children", 0x3A58, Store::Children, nullptr},
    {u"Spouse", 0x3A48, Store::Text, nullptr},
    {u"Office Phone Number (Alt)", 0x3A1B, Store::Text, u"office phone no (Alternative)"},
    {u"Car Phone Number", 0x3A1E, Store::Text, nullptr},
    {u"Computer Network Name", 0x3A49, Store::Text, nullptr},
    {u"Customer ID", 0x3A4A, Store::Text, nullptr},
    {u"Nickname", 0x3A4F, Store::Text, nullptr},
    {u"Other ZIP", 0x3A61, Store::Text, nullptr},
};
static_assert(std::size(kContactFields) == 69);

const ContactFieldRow* FindRow(const QString& fieldName) {
  for (const ContactFieldRow& row : kContactFields)
    if (fieldName == QString::fromUtf16(row.fieldName)) return &row;
  return nullptr;
}

void AddNamed(CQvGWPropertySet* set, uint16_t id, const QString& value, const QString& displayName) {
  set->AddProperty(id, 30, value, displayName, id, QString::fromUtf16(kAddressSet));
}

}  // namespace

bool StoreContactField(CQvGWPropertySet* set, const QString& fieldName, const QString& value) {
  const ContactFieldRow* row = FindRow(fieldName);
  if (!row || !set) return false;
  const QString displayName = row->displayName ? QString::fromUtf16(row->displayName) : fieldName;
  switch (row->store) {
    case Store::Text:
      set->AddProperty(row->id, 30, value, displayName);
      return true;
    case Store::Named:
      AddNamed(set, row->id, value, displayName);
      return true;
    case Store::FirstName:
      set->AddProperty(0x3A00, 30, value, displayName);
      set->AddProperty(0x3A06, 30, value, displayName);
      return true;
    case Store::EmailAddress:
      // Outlook shows a contact's address from its first e-mail entry, so the address goes
      // there as well, or it would be lost.
      AddNamed(set, row->id, value, displayName);
      AddNamed(set, 0x8083, value, displayName);
      AddNamed(set, 0x8082, QStringLiteral("SMTP"), QStringLiteral("E-Mail Address Type"));
      return true;
    case Store::Date: {
      double date = 0;
      if (!ParseDateTimeText(value, date)) return false;
      set->AddDateProperty(row->id, displayName, 0, {}, {}, date);
      return true;
    }
    case Store::Children: {
      QString joined = value;
      joined.replace(u',', QString::fromUtf16(kTagSeparator));
      set->AddProperty(row->id, 0x101E, joined, displayName);
      return true;
    }
    case Store::Nothing:
      return false;
  }
  return false;
}

}  // namespace reader
