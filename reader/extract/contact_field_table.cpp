/*
 * Maps the field names of an address-book entry to contact properties through one constant table
 * that is searched by exact name. Each row holds a property ID and a storage mode.
 * StoreContactField looks up the row, picks the display name (the row's own or the field's name)
 * and writes one or more properties into the set according to the mode. Plain and named modes
 * store 8-bit text. The date mode parses the text first and stores nothing when that fails.
 * Children become one multi-valued text.
 */
#include "reader/extract/contact_field_table.h"

#include <QStringList>
#include <iterator>

#include "formats/mapi/prop_ids.h"
#include "model/item/property_set.h"
#include "reader/extract/date_text_parser.h"
#include "reader/extract/sender_priority_categories.h"

namespace reader {

using mapi::PropType;

namespace {

// How a row's value is written; StoreContactField has one case per value, and Nothing stores
// nothing and reports false.
enum class Store {
  Text,          // type 30 under the ID
  Named,         // type 30, named in the address set with the ID as LID
  FirstName,     // the given name, which Outlook also keeps as the display's first part
  EmailAddress,  // the address, also as the first e-mail entry's address and type
  Date,          // a date field parsed from its text
  Children,      // a comma list as one multi-valued text, each name without the blanks around it
  Nothing,       // known fields with no place in a contact
};

// One table row: the exact GroupWise field name, the number used as property ID (and also as LID
// for Named and EmailAddress rows) and the storage mode.
struct ContactFieldRow {
  const char16_t* fieldName;
  uint16_t id;
  Store store;
  const char16_t* displayName;  // nullptr: the field's own name
};

// FindRow returns the first match, so order matters only if two rows share a field name. Several
// rows may share a property ID, and each of them then writes to that same ID. Domain and Post
// Office are found like any other row, but with ID 0 and Nothing they store nothing.
constexpr ContactFieldRow kContactFields[] = {
    {u"Name", mapi::id::kDisplayName, Store::Text, u"Display Name"},
    {u"E-Mail Address", mapi::lid::kEmail1OriginalDisplayName, Store::EmailAddress, nullptr},
    {u"User ID", mapi::id::kSentRepresentingEmailAddress, Store::Text, nullptr},
    {u"Prefix", mapi::id::kDisplayNamePrefix, Store::Text, nullptr},
    {u"Company Phone Number", mapi::id::kCompanyMainTelephoneNumber, Store::Text, nullptr},
    {u"Comments", mapi::id::kBody, Store::Text, nullptr},
    {u"TTY/TDD Phone Number", mapi::id::kTtyTddPhoneNumber, Store::Text, nullptr},
    {u"AIM/IM Screen Name", mapi::lid::kInstantMessagingAddress, Store::Named, nullptr},
    {u"Home Fax Number", mapi::id::kHomeFaxNumber, Store::Text, nullptr},
    {u"Other Phone Number", mapi::id::kOtherTelephoneNumber, Store::Text, nullptr},
    {u"Pager Number", mapi::id::kPagerTelephoneNumber, Store::Text, nullptr},
    {u"Home Phone Number (Alt)", mapi::id::kHome2TelephoneNumber, Store::Text, nullptr},
    {u"Telex Number", mapi::id::kTelexNumber, Store::Text, nullptr},
    {u"Office Fax Number", mapi::id::kBusinessFaxNumber, Store::Text, nullptr},
    {u"ISDN Number", mapi::id::kIsdnNumber, Store::Text, nullptr},
    {u"Assistant's Phone Number", mapi::id::kAssistantTelephoneNumber, Store::Text, nullptr},
    {u"Radio Phone Number", mapi::id::kRadioTelephoneNumber, Store::Text, nullptr},
    {u"First Name", mapi::id::kAccount, Store::FirstName, nullptr},
    {u"Middle Name", mapi::id::kMiddleName, Store::Text, nullptr},
    {u"Office Phone Number", mapi::id::kBusinessTelephoneNumber, Store::Text, nullptr},
    {u"Home Phone Number", mapi::id::kHomeTelephoneNumber, Store::Text, nullptr},
    {u"Last Name", mapi::id::kSurname, Store::Text, nullptr},
    {u"Organization", mapi::id::kCompanyName, Store::Text, nullptr},
    {u"Title", mapi::id::kTitle, Store::Text, u"Job Title"},
    {u"Department", mapi::id::kDepartmentName, Store::Text, nullptr},
    {u"Mailstop", mapi::id::kOfficeLocation, Store::Text, nullptr},
    {u"Callback Phone Number", mapi::id::kCallbackTelephoneNumber, Store::Text, nullptr},
    {u"Fax Number", mapi::id::kPrimaryFaxNumber, Store::Text, nullptr},
    {u"Address", mapi::lid::kWorkAddressStreet, Store::Named, nullptr},
    {u"City", mapi::lid::kWorkAddressCity, Store::Named, nullptr},
    {u"State", mapi::lid::kWorkAddressState, Store::Named, nullptr},
    {u"ZIP Code", mapi::lid::kWorkAddressPostalCode, Store::Named, nullptr},
    {u"Country", mapi::lid::kWorkAddressCountry, Store::Named, nullptr},
    {u"Assistant's Name", mapi::id::kAssistant, Store::Text, nullptr},
    {u"Hobbies", mapi::id::kHobbies, Store::Text, nullptr},
    {u"Profession", mapi::id::kProfession, Store::Text, nullptr},
    {u"Manager", mapi::id::kManagerName, Store::Text, nullptr},
    {u"Personal Web Site", mapi::id::kPersonalHomePage, Store::Text, nullptr},
    {u"Office Web Site", mapi::id::kBusinessHomePage, Store::Text, nullptr},
    {u"Home City", mapi::id::kHomeAddressCity, Store::Text, nullptr},
    {u"Home Country", mapi::id::kHomeAddressCountry, Store::Text, nullptr},
    {u"Home ZIP", mapi::id::kHomeAddressPostalCode, Store::Text, nullptr},
    {u"Home State", mapi::id::kHomeAddressStateOrProvince, Store::Text, nullptr},
    {u"Home Address", mapi::id::kHomeAddressStreet, Store::Text, nullptr},
    {u"Other City", mapi::id::kOtherAddressCity, Store::Text, nullptr},
    {u"Other Country", mapi::id::kOtherAddressCountry, Store::Text, nullptr},
    {u"GUID", mapi::id::kSentRepresentingEmailAddress, Store::Text, nullptr},
    {u"Other State", mapi::id::kOtherAddressStateOrProvince, Store::Text, nullptr},
    {u"Other Address", mapi::id::kOtherAddressStreet, Store::Text, nullptr},
    {u"Domain", 0, Store::Nothing, nullptr},
    {u"CreateDate", mapi::id::kCreationTime, Store::Date, nullptr},
    {u"LastModificationDate", mapi::id::kLastModificationTime, Store::Date, nullptr},
    {u"Post Office", 0, Store::Nothing, nullptr},
    {u"eDirectory Distinguished Name", mapi::id::kInitials, Store::Text, nullptr},
    {u"Network ID", mapi::id::kInitials, Store::Text, nullptr},
    {u"Internet Free/Busy", mapi::lid::kFreeBusyLocation, Store::Named, nullptr},
    {u"Mailing Address", mapi::id::kStreetAddress, Store::Text, nullptr},
    {u"Mailing City", mapi::id::kLocality, Store::Text, nullptr},
    {u"Mailing State", mapi::id::kStateOrProvince, Store::Text, nullptr},
    {u"Mailing ZIP", mapi::id::kPostalCode, Store::Text, nullptr},
    {u"Mailing Country", mapi::id::kCountry, Store::Text, nullptr},
    {u"Children", mapi::id::kChildrensNames, Store::Children, nullptr},
    {u"Spouse", mapi::id::kSpouseName, Store::Text, nullptr},
    {u"Office Phone Number (Alt)", mapi::id::kBusiness2TelephoneNumber, Store::Text, u"office phone no (Alternative)"},
    {u"Car Phone Number", mapi::id::kCarTelephoneNumber, Store::Text, nullptr},
    {u"Computer Network Name", mapi::id::kComputerNetworkName, Store::Text, nullptr},
    {u"Customer ID", mapi::id::kCustomerId, Store::Text, nullptr},
    {u"Nickname", mapi::id::kNickname, Store::Text, nullptr},
    {u"Other ZIP", mapi::id::kOtherAddressPostalCode, Store::Text, nullptr},
};
// Ties the table to its row count, so adding or removing a row needs this number changed too.
static_assert(std::size(kContactFields) == 69);

// Linear scan with an exact, case-sensitive comparison; each row's name is converted to a QString
// on every call, and nullptr means no row matched.
const ContactFieldRow* FindRow(const QString& fieldName) {
  for (const ContactFieldRow& row : kContactFields)
    if (fieldName == QString::fromUtf16(row.fieldName)) return &row;
  return nullptr;
}

// A named property in the address set; the same number serves as the property's ID and as its LID,
// and the value is stored as 8-bit text.
void AddNamed(CQvGWPropertySet* set, uint16_t id, const QString& value, const QString& displayName) {
  set->AddProperty(id, PropType::String8, value, displayName, id, QString::fromUtf16(kAddressSet));
}

}  // namespace

// No row or no set stores nothing and reports false.
bool StoreContactField(CQvGWPropertySet* set, const QString& fieldName, const QString& value) {
  const ContactFieldRow* row = FindRow(fieldName);
  if (!row || !set) return false;
  // Example: "Title" is stored under the display name "Job Title", while "Middle Name" keeps
  // "Middle Name".
  const QString displayName = row->displayName ? QString::fromUtf16(row->displayName) : fieldName;
  switch (row->store) {
    case Store::Text:
      set->AddProperty(row->id, PropType::String8, value, displayName);
      return true;
    case Store::Named:
      AddNamed(set, row->id, value, displayName);
      return true;
    // The same text goes under kAccount and under kGivenName, both with the field's display name.
    case Store::FirstName:
      set->AddProperty(mapi::id::kAccount, PropType::String8, value, displayName);
      set->AddProperty(mapi::id::kGivenName, PropType::String8, value, displayName);
      return true;
    case Store::EmailAddress:
      // Outlook shows a contact's address from its first e-mail entry, so the address goes
      // there as well, or it would be lost.
      AddNamed(set, row->id, value, displayName);
      // One address gives three named properties: the row's own LID, the first e-mail entry's
      // address, and that entry's type fixed to "SMTP" with a display name of its own.
      AddNamed(set, mapi::lid::kEmail1EmailAddress, value, displayName);
      AddNamed(set, mapi::lid::kEmail1AddressType, QStringLiteral("SMTP"), QStringLiteral("E-Mail Address Type"));
      return true;
    case Store::Date: {
      double date = 0;
      // Text the parser rejects stores nothing and reports false.
      if (!ParseDateTimeText(value, date)) return false;
      set->AddDateProperty(row->id, displayName, 0, {}, {}, date);
      return true;
    }
    case Store::Children: {
      // "Fay, Gus" names Gus, not " Gus".
      QStringList names = value.split(u',');
      for (QString& name : names) name = name.trimmed();
      set->AddProperty(row->id, PropType::MultiString8, names.join(QString::fromUtf16(kTagSeparator)), displayName);
      return true;
    }
    case Store::Nothing:
      return false;
  }
  // Reached only with a store value outside the enum.
  return false;
}

}  // namespace reader
