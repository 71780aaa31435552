/*
 * Fills a contact item from a GroupWise address-book entry in a fixed order. First comes a probe
 * read that can fail the item at once, then the message class, the categories and the photo as an
 * attachment. Next come ten fields read by name, a combined e-mail display text, and a loop over
 * every field of one type that hands each name and value to StoreContactField. Last comes a listed
 * name, used when no display name was stored. Each step logs a numbered line. Read failures leave
 * their text in errorText and skip only their own value, while a stop request ends the loop and
 * fails the item.
 */
#include "reader/extract/contact_filler.h"

#include "formats/mapi/prop_ids.h"
#include "model/item/item.h"
#include "reader/extract/attachment_folder.h"
#include "reader/extract/contact_field_reader.h"
#include "reader/extract/contact_field_table.h"
#include "reader/extract/date_text_parser.h"
#include "reader/extract/extraction_calls.h"
#include "reader/extract/filler_steps.h"
#include "reader/extract/message_dispatch.h"
#include "reader/extract/sender_priority_categories.h"
#include "reader/session/gw_session.h"

namespace reader {

using mapi::PropType;

namespace {

// Type code passed with every field lookup, both by name and by index.
constexpr int kFieldTypeCode = 1;

enum class FixedStore { Date, Text };

struct FixedField {
  const char16_t* name;
  uint16_t id;
  FixedStore store;
};

// Read by name before the loop; the loop's table holds none of them.
constexpr FixedField kFixedFields[] = {
    {u"Birthday", mapi::id::kBirthday, FixedStore::Date},
    {u"Wedding Anniversary", mapi::id::kWeddingAnniversary, FixedStore::Date},
    {u"Generation", mapi::id::kGeneration, FixedStore::Text},
    {u"Cellular Phone Number", mapi::id::kMobileTelephoneNumber, FixedStore::Text},
    {u"FTP Site", mapi::id::kFtpSite, FixedStore::Text},
    {u"Government ID", mapi::id::kGovernmentIdNumber, FixedStore::Text},
    {u"Mailing PO Box", mapi::id::kPostOfficeBox, FixedStore::Text},
    {u"Organizational ID", mapi::id::kOrganizationalIdNumber, FixedStore::Text},
    {u"Other PO Box", mapi::id::kOtherAddressPostOfficeBox, FixedStore::Text},
    {u"Post", mapi::id::kOtherAddressPostOfficeBox, FixedStore::Text},
};

// Base text of every numbered step line; WriteStepLine combines it with the step number.
const QString kStart = QStringLiteral("Start Fill Contact Property");

void WriteLine(CQvGWSession& session, int number) { WriteStepLine(session, kStart, number); }

// A failed save clears the path, so an attachment never points at a photo that was not written. A
// photo flag that is false or unreadable, a missing attachment folder or a missing attachment list
// adds nothing.
void FillPhoto(CQvGWSession& session, com::DispatchDriver& entry, CQvGWItem* item, QString& errorText) {
  bool hasPhoto = false;
  Guarded([&] { hasPhoto = gw::GetBool(entry, member::entry::kHasPhoto) != 0; }, &errorText);
  WriteLine(session, 2);
  QString path;
  if (hasPhoto) {
    const QString folder = GetAttPath(session);
    if (!folder.isEmpty()) {
      path = NewGuidFilePath(folder, QStringLiteral(".jpg"));
      if (!Guarded([&] { SaveTo(entry, member::entry::kSavePhoto, path); }, &errorText)) path.clear();
    }
  }
  WriteLine(session, 3);
  if (path.isEmpty() || !item->attachments) return;
  auto record = std::make_unique<CQvGWAttachment>();
  record->name = QStringLiteral("ContactImage.jpg");
  record->savedFilePath = path;
  record->contactPhoto = 1;
  item->attachments->Add(std::move(record));
}

// Logs steps 5 to 14, one per row of kFixedFields. The display name is the name GroupWise returns
// for the field, and a date that does not parse is dropped.
void FillFixedFields(CQvGWSession& session, com::DispatchDriver& fields, CQvGWPropertySet* set) {
  int line = 5;
  for (const FixedField& fixed : kFixedFields) {
    QString value;
    const QString name = GetFieldProperty(session, fields, QString::fromUtf16(fixed.name), kFieldTypeCode, value);
    if (!value.isEmpty()) {
      double date = 0;
      if (fixed.store == FixedStore::Text)
        set->AddProperty(fixed.id, PropType::String8, value, name);
      else if (ParseDateTimeText(value, date))
        set->AddDateProperty(fixed.id, name, 0, {}, {}, date);
    }
    WriteLine(session, line++);
  }
}

// The loop over every field; false when a stop ended it before its last field.
bool FillFieldLoop(CQvGWSession& session, const com::CollectionWalk& walk, CQvGWPropertySet* set, QString& errorText) {
  // The stop flag is checked before each field, so a stop keeps the fields already stored in the
  // set.
  for (int32_t i : walk) {
    if (session.StopRequested()) return false;
    session.PingGui();
    com::DispatchDriver field = walk.ItemAt(i);
    WriteLine(session, 18);
    if (field.IsEmpty()) continue;
    QString name, value;
    Guarded([&] { name = ReadFieldName(field); }, &errorText);
    WriteLine(session, 19);
    Guarded([&] { value = ReadFieldValue(field); }, &errorText);
    WriteLine(session, 20);
    // Released after both reads; a name or value that is empty, or a name with no table row,
    // stores nothing.
    com::SafeReleaseDispatch(field);
    if (!name.isEmpty() && !value.isEmpty()) StoreContactField(set, name, value);
  }
  return true;
}

// An entry without a "Name" field still has the name the address book lists it by; without it
// the contact would have no name at all in Outlook.
void FillListedName(com::DispatchDriver& entry, CQvGWPropertySet* set, QString& errorText) {
  // Runs only while the set holds no kDisplayName; DisplayText comes first, and Name is used only
  // when DisplayText is empty.
  if (set->FindProperty(mapi::id::kDisplayName)) return;
  QString name;
  Guarded([&] { name = gw::GetText(entry, member::entry::kDisplayText); }, &errorText);
  if (name.isEmpty()) Guarded([&] { name = gw::GetText(entry, member::entry::kName); }, &errorText);
  if (!name.isEmpty()) set->AddProperty(mapi::id::kDisplayName, PropType::String8, name, QStringLiteral("Display Name"));
}

}  // namespace

bool FillContactProperty(CQvGWSession& session, com::DispatchDriver& entry, CQvGWItem* item, QString& errorText) {
  session.WriteLog(kStart);
  if (entry.IsEmpty() || !item || !item->propertySet) return false;
  // An entry GroupWise refuses to read (a text too long to read) fails at once: what else it
  // answered would pass for the whole contact.
  std::optional<QString> refusal;
  // The text read here is discarded; only whether refusal was set matters.
  GuardedRefusal([&] { gw::GetText(entry, member::entry::kDisplayText); }, refusal);
  if (refusal) {
    errorText = *refusal;
    session.WriteLog(QStringLiteral("Item not read: ") + *refusal);
    return false;
  }
  CQvGWPropertySet* set = item->propertySet.get();
  // The class is set before any field is read, so a contact whose later reads all fail still
  // carries it.
  set->AddProperty(mapi::id::kMessageClass, PropType::Unicode, QStringLiteral("IPM.Contact"), QStringLiteral("Message Class"));

  com::DispatchDriver categories;
  Guarded([&] { categories = gw::GetObject(entry, member::entry::kCategories); }, &errorText);
  WriteLine(session, 1);
  if (!categories.IsEmpty()) FillCategories(session, categories, set);
  com::SafeReleaseDispatch(categories);

  FillPhoto(session, entry, item, errorText);

  com::DispatchDriver fields;
  Guarded([&] { fields = gw::GetObject(entry, member::entry::kFields); }, &errorText);
  WriteLine(session, 4);
  // With an empty fields object every lookup returns at once and nothing is stored.
  FillFixedFields(session, fields, set);

  QString displayName, address;
  GetFieldProperty(session, fields, QStringLiteral("Name"), kFieldTypeCode, displayName);
  WriteLine(session, 15);
  GetFieldProperty(session, fields, QStringLiteral("E-Mail Address"), kFieldTypeCode, address);
  WriteLine(session, 16);
  // Example: "Ann Lee" and an address A give "Ann Lee(A)", with no blank before the parenthesis,
  // and a missing part stores nothing. Both fields are also stored by the loop through their own
  // table rows.
  if (!displayName.isEmpty() && !address.isEmpty())
    set->AddProperty(mapi::lid::kEmail1DisplayName, PropType::String8, displayName + u'(' + address + u')', QStringLiteral("Display as"), mapi::lid::kEmail1DisplayName,
                     QString::fromUtf16(kAddressSet));

  // Fields are fetched by index among the fields of one type.
  const com::CollectionWalk walk(fields, member::fields::kCount,
                                 [](com::DispatchDriver& collection, int32_t index) {
                                   return com::DispatchDriver(
                                       collection.Method(member::fields::kItem, com::VarType::Dispatch,
                                                         {com::Variant::I4(index), com::Variant::I4(kFieldTypeCode)})
                                           .ToDispatch());
                                 },
                                 Guarded, &errorText);
  if (!fields.IsEmpty()) WriteLine(session, 17);
  const bool complete = FillFieldLoop(session, walk, set, errorText);
  // Released only after the loop, which fetches its fields through this collection.
  com::SafeReleaseDispatch(fields);
  if (complete) FillListedName(entry, set, errorText);
  session.WriteLog(QStringLiteral("End Fill Contact Property"));
  // A stop replaces whatever errorText held with kItemStoppedText.
  if (!complete) {
    errorText = QString::fromUtf16(kItemStoppedText);
    return false;
  }
  return true;
}

bool FillCurrentContactProperty(CQvGWSession& session, CQvGWItem* item, QString& errorText) {
  session.WriteLog(QStringLiteral("Start Fill Contact Property2"));
  if (!item) return false;
  bool result = false;
  // The entry is released whether or not the fill succeeded, so it is used once. Without an entry
  // the call fails and leaves errorText untouched.
  if (!session.currentAddressBookEntry.IsEmpty()) {
    result = FillContactProperty(session, session.currentAddressBookEntry, item, errorText);
    com::SafeReleaseDispatch(session.currentAddressBookEntry);
  }
  session.WriteLog(QStringLiteral("End Fill Contact Property2"));
  return result;
}

}  // namespace reader
