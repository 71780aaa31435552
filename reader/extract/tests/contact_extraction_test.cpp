// Address-book entries into contact items, and the dates their fields carry as text.
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "common/shown_value.h"
#include "platform/groupwise/store/post_office.h"
#include "platform/members/groupwise.h"
#include "reader/extract/contact_filler.h"
#include "reader/extract/date_text_parser.h"
#include "reader/extract/message_dispatch.h"
#include "reader/extract/tests/extract_fixture.h"

namespace reader::testing {
namespace {

namespace member = groupwise::member;

using groupwise::ObjectKind;
using groupwise::testing::FaultType;
using postoffice::EntrySpec;

// GUID text that each named contact property must carry. The named rows of the field table compare
// their property's guidText against it as a string.
constexpr char16_t kAddressSetText[] = u"{00062004-0000-0000-C000-000000000046}";

// Builds an OLE automation date: whole days since 1899-12-30 plus the time as a fraction of a day.
// For example, Ole(1970, 1, 1) is 25569, and 10:30:15 PM adds (79200 + 1800 + 15) / 86400, about
// 0.93767.
double Ole(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return QDate(1899, 12, 30).daysTo(QDate(year, month, day)) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

// The month comes first and the day second, so "12/5/1970" is 5 December. A time is kept only in
// the full "h:mm:ss AM/PM" form. "10:30 PM" and "22:30:15" keep just the date. An hour of 25 fails
// the whole text, as do two-digit years, impossible days, and 29 February 1900.
TEST(DateTextParser, UnitedStatesFormByPosition) {
  const struct {
    const char* text;
    // nullopt means the text must be rejected.
    std::optional<double> date;
  } cases[] = {
      {"5/12/1970", Ole(1970, 5, 12)},
      {"05/12/1970", Ole(1970, 5, 12)},
      {"12/5/1970", Ole(1970, 12, 5)},
      {"5/12/1970 10:30:15 PM", Ole(1970, 5, 12, 22, 30, 15)},
      {"5/12/1970 10:30:15 pm", Ole(1970, 5, 12, 22, 30, 15)},
      {"5/12/1970 12:30:15 PM", Ole(1970, 5, 12, 12, 30, 15)},
      {"5/12/1970 12:30:15 AM", Ole(1970, 5, 12, 0, 30, 15)},
      {"5/12/1970 9:05:07 AM", Ole(1970, 5, 12, 9, 5, 7)},
      {"5/12/1970 10:30:00 PM", Ole(1970, 5, 12, 22, 30, 0)},
      {"5/12/1970 10:30 PM", Ole(1970, 5, 12)},
      {"5/12/1970 22:30:15", Ole(1970, 5, 12)},
      {"", std::nullopt},
      {"5/1", std::nullopt},
      {"5/12/70", std::nullopt},
      {"00/12/1970", std::nullopt},
      {"13/12/1970", std::nullopt},
      {"4/31/1970", std::nullopt},
      {"2/29/1900", std::nullopt},
      {"5/12/0099", std::nullopt},
      {"5/12/1970 25:30:15 PM", std::nullopt},
  };
  for (const auto& c : cases) {
    // Sentinel that no parse can produce. It shows whether a rejected text left the output
    // untouched.
    double date = -7;
    const bool parsed = ParseDateTimeText(QString::fromLatin1(c.text), date);
    EXPECT_EQ(parsed, c.date.has_value()) << c.text;
    if (c.date) {
      EXPECT_NEAR(date, *c.date, 1e-9) << c.text;
    } else {
      // A failed parse must not write to its output argument.
      EXPECT_EQ(date, -7) << c.text;
    }
  }
}

// The same text goes through both trimmers. One call removes only the first run, so "/:/5" keeps
// its second slash. The token trimmer also drops leading zeros: "00" becomes empty there, while
// the separator trimmer leaves it as "00".
TEST(DateTextParser, TrimmersRemoveOneRunPerStep) {
  const struct {
    const char* text;
    const char* separators;
    const char* token;
  } cases[] = {{"/:/5", "/5", "/5"}, {" 05/ ", "05", "5"}, {"00", "00", ""}, {": 07 :", "07", "7"}};
  for (const auto& c : cases) {
    QString separators = QString::fromLatin1(c.text), token = separators;
    TrimDateSeparators(separators);
    TrimDateToken(token);
    EXPECT_EQ(separators, QString::fromLatin1(c.separators)) << c.text;
    EXPECT_EQ(token, QString::fromLatin1(c.token)) << c.text;
  }
}

// Where one address-book field name is expected to land on the contact item.
struct Stored {
  const char* fieldName;
  // Plain property tag, or the LID when named is set.
  int32_t id;
  // Property type the filler must record. Every row here expects 30.
  int32_t type;
  // True when the value goes into a named property under kAddressSetText instead of a plain tag.
  bool named;
  const char* displayName;  // nullptr: the field's name
};

// Every field the loop knows, each in an entry of its own, lands where Outlook expects it.
TEST(ContactFields, EachFieldNameLandsOnItsProperty) {
  // Several names share a property: "User ID" and "GUID", "eDirectory Distinguished Name" and
  // "Network ID", "Other PO Box" and "Post". Each row gets its own entry, so the shared IDs never
  // collide in this test.
  const Stored table[] = {
      {"Name", 0x3001, 30, false, "Display Name"},
      {"E-Mail Address", 0x8084, 30, true, nullptr},
      {"User ID", 0x0065, 30, false, nullptr},
      {"Prefix", 0x3A45, 30, false, nullptr},
      {"Company Phone Number", 0x3A57, 30, false, nullptr},
      {"Comments", 0x1000, 30, false, nullptr},
      {"TTY/TDD Phone Number", 0x3A4B, 30, false, nullptr},
      {"AIM/IM Screen Name", 0x8062, 30, true, nullptr},
      {"Home Fax Number", 0x3A25, 30, false, nullptr},
      {"Other Phone Number", 0x3A1F, 30, false, nullptr},
      {"Pager Number", 0x3A21, 30, false, nullptr},
      {"Home Phone Number (Alt)", 0x3A2F, 30, false, nullptr},
      {"Telex Number", 0x3A2C, 30, false, nullptr},
      {"Office Fax Number", 0x3A24, 30, false, nullptr},
      {"ISDN Number", 0x3A2D, 30, false, nullptr},
      {"Assistant's Phone Number", 0x3A2E, 30, false, nullptr},
      {"Radio Phone Number", 0x3A1D, 30, false, nullptr},
      {"First Name", 0x3A00, 30, false, nullptr},
      {"Middle Name", 0x3A44, 30, false, nullptr},
      {"Office Phone Number", 0x3A08, 30, false, nullptr},
      {"Home Phone Number", 0x3A09, 30, false, nullptr},
      {"Last Name", 0x3A11, 30, false, nullptr},
      {"Organization", 0x3A16, 30, false, nullptr},
      {"Title", 0x3A17, 30, false, "Job Title"},
      {"Department", 0x3A18, 30, false, nullptr},
      {"Mailstop", 0x3A19, 30, false, nullptr},
      {"Callback Phone Number", 0x3A02, 30, false, nullptr},
      {"Fax Number", 0x3A23, 30, false, nullptr},
      {"Address", 0x8045, 30, true, nullptr},
      {"City", 0x8046, 30, true, nullptr},
      {"State", 0x8047, 30, true, nullptr},
      {"ZIP Code", 0x8048, 30, true, nullptr},
      {"Country", 0x8049, 30, true, nullptr},
      {"Assistant's Name", 0x3A30, 30, false, nullptr},
      {"Hobbies", 0x3A43, 30, false, nullptr},
      {"Profession", 0x3A46, 30, false, nullptr},
      {"Manager", 0x3A4E, 30, false, nullptr},
      {"Personal Web Site", 0x3A50, 30, false, nullptr},
      {"Office Web Site", 0x3A51, 30, false, nullptr},
      {"Home City", 0x3A59, 30, false, nullptr},
      {"Home Country", 0x3A5A, 30, false, nullptr},
      {"Home ZIP", 0x3A5B, 30, false, nullptr},
      {"Home State", 0x3A5C, 30, false, nullptr},
      {"Home Address", 0x3A5D, 30, false, nullptr},
      {"Other City", 0x3A5F, 30, false, nullptr},
      {"Other Country", 0x3A60, 30, false, nullptr},
      {"GUID", 0x0065, 30, false, nullptr},
      {"Other State", 0x3A62, 30, false, nullptr},
      {"Other Address", 0x3A63, 30, false, nullptr},
      {"eDirectory Distinguished Name", 0x3A0A, 30, false, nullptr},
      {"Network ID", 0x3A0A, 30, false, nullptr},
      {"Internet Free/Busy", 0x80D8, 30, true, nullptr},
      {"Mailing Address", 0x3A29, 30, false, nullptr},
      {"Mailing City", 0x3A27, 30, false, nullptr},
      {"Mailing State", 0x3A28, 30, false, nullptr},
      {"Mailing ZIP", 0x3A2A, 30, false, nullptr},
      {"Mailing Country", 0x3A26, 30, false, nullptr},
      {"Spouse", 0x3A48, 30, false, nullptr},
      {"Office Phone Number (Alt)", 0x3A1B, 30, false, "office phone no (Alternative)"},
      {"Car Phone Number", 0x3A1E, 30, false, nullptr},
      {"Computer Network Name", 0x3A49, 30, false, nullptr},
      {"Customer ID", 0x3A4A, 30, false, nullptr},
      {"Nickname", 0x3A4F, 30, false, nullptr},
      {"Other ZIP", 0x3A61, 30, false, nullptr},
      // Read by name before the loop.
      {"Generation", 0x3A05, 30, false, nullptr},
      {"Cellular Phone Number", 0x3A1C, 30, false, nullptr},
      {"FTP Site", 0x3A4C, 30, false, nullptr},
      {"Government ID", 0x3A07, 30, false, nullptr},
      {"Mailing PO Box", 0x3A2B, 30, false, nullptr},
      {"Organizational ID", 0x3A10, 30, false, nullptr},
      {"Other PO Box", 0x3A64, 30, false, nullptr},
      {"Post", 0x3A64, 30, false, nullptr},
  };
  Mailbox mailbox;
  // One entry per row, named after its field, holding that single field with the value "v".
  // AddEntry numbers them 1, 2, … in table order.
  for (const Stored& row : table)
    mailbox.AddEntry({QString::fromLatin1(row.fieldName), {}, {{QString::fromLatin1(row.fieldName), QStringLiteral("v")}}, {}, {}});
  CQvGWSession session;
  mailbox.Open(session);
  int index = 0;
  for (const Stored& row : table) {
    auto item = NewItem();
    QString errorText;
    // The pre-incremented index matches the number AddEntry returned for this row's entry. This
    // relies on the book listing entries in the order they were added.
    ASSERT_TRUE(FillContactProperty2(session, QString::number(++index), item.get(), errorText)) << row.fieldName;
    // Every filled entry is stamped with the contact class in 0x001A, whatever field it holds.
    EXPECT_EQ(Text(*item, 0x001A), QStringLiteral("IPM.Contact"));
    const CQvGWPropertyData* stored = Property(*item, row.id);
    ASSERT_NE(stored, nullptr) << row.fieldName;
    EXPECT_EQ(stored->textValue, QStringLiteral("v")) << row.fieldName;
    EXPECT_EQ(stored->type, row.type) << row.fieldName;
    // The recorded display name is the field name unless the row gives another, as in "Title"
    // becoming "Job Title".
    EXPECT_EQ(stored->displayName, QString::fromLatin1(row.displayName ? row.displayName : row.fieldName));
    if (row.named) {
      // Takes the most recently added named property, which assumes the entry's only field
      // produced the last one.
      const auto& named = item->propertySet->namedList->back();
      EXPECT_EQ(named->guidText, QString::fromUtf16(kAddressSetText)) << row.fieldName;
    } else {
      EXPECT_EQ(Property(*item, row.id)->tag, row.id) << row.fieldName;
    }
  }
}

// One entry exercises the fields that are derived, split, parsed as dates or ignored. A second
// entry has only a name, so the derived properties can be seen to be absent.
TEST(ContactFields, FieldsThatCombineSplitOrStoreNothing) {
  Mailbox mailbox;
  const auto field = [](const char* name, const char* value) {
    return postoffice::FieldSpec{QString::fromLatin1(name), QString::fromUtf8(value)};
  };
  // EntrySpec is given as display text, name, fields, groups and photo bytes. The same order is
  // used by every AddEntry call in this file.
  const int full = mailbox.AddEntry(
      {QStringLiteral("Dora"), QStringLiteral("Dora"),
       {field("Name", "Dora Dale"), field("E-Mail Address", "dora@x.example"), field("First Name", "Dora"),
        field("Children", "Mary Ann, Ben ,Cy"), field("Birthday", "5/12/1970"), field("Wedding Anniversary", "13/40/2000"),
        field("CreateDate", "1/2/2020 10:00:00 AM"), field("Other PO Box", "Box 1"), field("Post", "Post 2"),
        field("Domain", "d"), field("Post Office", "po"), field("title", "lower"), field("Title ", "blank")},
       {QStringLiteral("Friends")},
       QByteArrayLiteral("\xFF\xD8jpeg")});
  const int nameOnly = mailbox.AddEntry({QStringLiteral("N"), {}, {field("Name", "Only Name")}, {}, {}});
  CQvGWSession session;
  mailbox.Open(session);

  auto item = NewItem();
  QString errorText;
  ASSERT_TRUE(FillContactProperty2(session, QString::number(full), item.get(), errorText));
  // 0x8080 combines the Name field with the e-mail address in parentheses. It exists only when an
  // address is present, as the nameOnly check below shows.
  EXPECT_EQ(Text(*item, 0x8080), QStringLiteral("Dora Dale(dora@x.example)"));
  EXPECT_EQ(Text(*item, 0x8084), QStringLiteral("dora@x.example"));
  // The address is also copied into 0x8083, with "SMTP" in 0x8082.
  EXPECT_EQ(Text(*item, 0x8083), QStringLiteral("dora@x.example"));
  EXPECT_EQ(Text(*item, 0x8082), QStringLiteral("SMTP"));
  EXPECT_EQ(Text(*item, 0x3A00), QStringLiteral("Dora"));
  EXPECT_EQ(Text(*item, 0x3A06), QStringLiteral("Dora"));
  // Children is split at commas and each part trimmed: "Mary Ann, Ben ,Cy" becomes three values
  // joined by <<TAG_SEP>> in a property of type 0x101E.
  EXPECT_EQ(Text(*item, 0x3A58), QStringLiteral("Mary Ann<<TAG_SEP>>Ben<<TAG_SEP>>Cy"));
  EXPECT_EQ(Property(*item, 0x3A58)->type, 0x101E);
  // Birthday text goes through the date parser and is stored as a date under its own display name.
  EXPECT_NEAR(Property(*item, 0x3A42)->dateValue, Ole(1970, 5, 12), 1e-9);
  EXPECT_EQ(Property(*item, 0x3A42)->displayName, QStringLiteral("Birthday"));
  // "13/40/2000" fails to parse, so no anniversary property is stored at all, rather than a bad
  // date.
  EXPECT_EQ(Property(*item, 0x3A41), nullptr);
  EXPECT_NEAR(Property(*item, 0x3007)->dateValue, Ole(2020, 1, 2, 10), 1e-9);
  // "Other PO Box" and "Post" both map to 0x3A64 on this one entry. Post's value is the one that
  // remains.
  EXPECT_EQ(Text(*item, 0x3A64), QStringLiteral("Post 2"));
  // Field names must match exactly. "title" and "Title " with a trailing space do not reach the
  // Title property.
  EXPECT_EQ(Property(*item, 0x3A17), nullptr);
  ASSERT_EQ(item->attachments->list.size(), 1u);
  const CQvGWAttachment& photo = *item->attachments->list[0];
  // The photo becomes an attachment flagged as the contact photo. It is saved as a file in the
  // attachment folder whose name ends in "}.jpg", while the attachment itself is named
  // ContactImage.jpg.
  EXPECT_EQ(photo.name, QStringLiteral("ContactImage.jpg"));
  EXPECT_EQ(photo.contactPhoto, 1);
  EXPECT_TRUE(QFileInfo(photo.savedFilePath).isFile());
  EXPECT_EQ(QFileInfo(photo.savedFilePath).absolutePath(), AttachmentFolder());
  EXPECT_TRUE(photo.savedFilePath.endsWith(QStringLiteral("}.jpg")));

  auto second = NewItem();
  ASSERT_TRUE(FillContactProperty2(session, QString::number(nameOnly), second.get(), errorText));
  // Without an e-mail field there is no combined name-and-address property, and without photo
  // bytes there is no attachment.
  EXPECT_EQ(Property(*second, 0x8080), nullptr);
  EXPECT_EQ(Text(*second, 0x3001), QStringLiteral("Only Name"));
  EXPECT_TRUE(second->attachments->list.empty());
}

// Each case gives display text, entry name, an optional Name field value, and the expected 0x3001
// text (nullptr when none may be stored).
TEST(ContactFields, AnEntryWithoutANameFieldKeepsTheNameTheBookListsItBy) {
  const struct {
    const char* displayText;
    const char* name;
    const char* nameField;
    const char* stored;
  } cases[] = {
      {"Kelp Team", "Kelp", nullptr, "Kelp Team"},
      {"", "Kelp", nullptr, "Kelp"},
      {"Listed", "Listed", "From the field", "From the field"},
      {"", "", nullptr, nullptr},
  };
  Mailbox mailbox;
  for (const auto& c : cases) {
    // Traced cases: "Kelp Team"/"Kelp" with no field stores "Kelp Team". An empty display text
    // falls back to "Kelp". A Name field wins over both. With everything empty, 0x3001 is left
    // unset.
    EntrySpec entry{QString::fromLatin1(c.displayText), QString::fromLatin1(c.name), {}, {}, {}};
    if (c.nameField) entry.fields.push_back({QStringLiteral("Name"), QString::fromLatin1(c.nameField)});
    mailbox.AddEntry(entry);
  }
  CQvGWSession session;
  mailbox.Open(session);
  int index = 0;
  for (const auto& c : cases) {
    auto item = NewItem();
    QString errorText;
    ASSERT_TRUE(FillContactProperty2(session, QString::number(++index), item.get(), errorText)) << c.displayText;
    const CQvGWPropertyData* displayName = Property(*item, 0x3001);
    // The property must exist exactly when a stored text is expected. Without it there is nothing
    // more to compare.
    ASSERT_EQ(displayName != nullptr, c.stored != nullptr) << c.displayText;
    if (!displayName) continue;
    EXPECT_EQ(displayName->textValue, QString::fromLatin1(c.stored));
    EXPECT_EQ(displayName->type, 30);
  }
}

// Indexes outside 1..2 or not numeric fail quietly with an empty error text.
TEST(ContactRequests, IndexOutsideTheBookAndConsumedCurrentEntry) {
  Mailbox mailbox;
  mailbox.AddEntry({QStringLiteral("One"), {}, {{QStringLiteral("Name"), QStringLiteral("One")}}, {}, {}});
  mailbox.AddEntry({QStringLiteral("Two"), {}, {{QStringLiteral("Name"), QStringLiteral("Two")}}, {}, {}});
  CQvGWSession session;
  mailbox.Open(session);
  groupwise::testing::SetCallLogEnabled(true);
  groupwise::testing::ClearCallLog();
  // With two entries, "3" is past the end. "0", "-1", "x" and the empty text are rejected as
  // indexes.
  for (const char* index : {"0", "-1", "3", "x", ""}) {
    auto item = NewItem();
    QString errorText;
    EXPECT_FALSE(FillContactProperty2(session, QString::fromLatin1(index), item.get(), errorText)) << index;
    EXPECT_TRUE(errorText.isEmpty()) << index;
  }
  // The call log shows these rejections happen before any Item call on the entry collection.
  for (const auto& call : groupwise::testing::CallLog())
    EXPECT_FALSE(call.kind == ObjectKind::EntryCollection && call.member == member::entries::kItem) << "no entry is asked for";
  groupwise::testing::SetCallLogEnabled(false);

  auto item = NewItem();
  QString errorText;
  // The preview path accepts " 2" with a leading space and marks the session to save all
  // attachments.
  EXPECT_TRUE(FillPreviewContactProperty(session, QStringLiteral(" 2"), item.get(), errorText));
  EXPECT_EQ(Text(*item, 0x3001), QStringLiteral("Two"));
  EXPECT_TRUE(session.saveAllAttachments);

  com::DispatchDriver book = com::DispatchDriver(
      session.currentFolder.GetProperty(member::folder::kAddressBook, com::VarType::Dispatch).ToDispatch());
  com::DispatchDriver entries(book.GetProperty(member::address_book::kEntries, com::VarType::Dispatch).ToDispatch());
  // Places entry 1 in the session as the current entry, the way a listing step would leave it.
  session.currentAddressBookEntry =
      com::DispatchDriver(entries.Method(member::entries::kItem, com::VarType::Dispatch, {com::Variant::I4(1)}).ToDispatch());
  for (int request = 1; request <= 2; ++request) {
    auto current = NewItem();
    EXPECT_EQ(FillCurrentContactProperty(session, current.get(), errorText), request == 1);
    EXPECT_EQ(Text(*current, 0x3001), request == 1 ? QStringLiteral("One") : QStringLiteral("<none>"));
  }
}

// The fault hits only SavePhoto on every entry. The item is still filled, while the fault's text
// lands in errorText and no photo attachment is added.
TEST(ContactRequests, FailuresCostTheirStepAndAStopFailsTheItem) {
  Mailbox mailbox;
  const int index = mailbox.AddEntry({QStringLiteral("Eve"), {},
                                      {{QStringLiteral("Name"), QStringLiteral("Eve")},
                                       {QStringLiteral("Last Name"), QStringLiteral("Evans")}},
                                      {QStringLiteral("Work")}, QByteArrayLiteral("jpeg")});
  CQvGWSession session;
  mailbox.Open(session);
  Inject(ObjectKind::Entry, member::entry::kSavePhoto, FaultType::DispatchError);
  auto item = NewItem();
  QString errorText;
  ASSERT_TRUE(FillContactProperty2(session, QString::number(index), item.get(), errorText));
  // "injected" is the text that Inject puts on every fault it raises.
  EXPECT_EQ(errorText, QStringLiteral("injected"));
  EXPECT_TRUE(item->attachments->list.empty());
  EXPECT_EQ(Text(*item, 0x3A11), QStringLiteral("Evans"));
  // Cleared here so that the stop check below runs without the photo fault.
  groupwise::testing::ClearFaults();

  // Once the stop flag is set, the same entry fails with the stopped text and none of its fields
  // is stored.
  session.setStopFlag(kRunStateStop);
  auto stopped = NewItem();
  errorText.clear();
  EXPECT_FALSE(FillContactProperty2(session, QString::number(index), stopped.get(), errorText));
  EXPECT_EQ(errorText, QString::fromUtf16(kItemStoppedText));
  EXPECT_EQ(Property(*stopped, 0x3A11), nullptr);
}

// An entry with a text too long to read fails at once, by index or as the current entry, with the
// field and its length: no part of it passes for the contact, no photo is saved, and the next
// entry is read.
TEST(ContactRequests, AnEntryWithATextTooLongToReadFailsTheItemWithTheFieldAndItsLength) {
  // One character more than the read limit. The expected wording below uses 65537 and 65536, so it
  // holds only while kMaxTextBytes is 65536 and each 'V' counts as one byte.
  const QString tooLong(groupwise::store::kMaxTextBytes + 1, u'V');
  Mailbox mailbox;
  const int longName = mailbox.AddEntry({tooLong, {}, {{QStringLiteral("Name"), QStringLiteral("x")}}, {}, QByteArrayLiteral("jpeg")});
  const int longValue = mailbox.AddEntry({QStringLiteral("Ida"), {},
                                          {{QStringLiteral("Name"), QStringLiteral("Ida")}, {QStringLiteral("Hobbies"), tooLong}},
                                          {QStringLiteral("Work")}, QByteArrayLiteral("jpeg")});
  const int after = mailbox.AddEntry({QStringLiteral("After"), {}, {{QStringLiteral("Name"), QStringLiteral("After")}}, {}, {}});
  CQvGWSession session;
  mailbox.Open(session);
  // Snapshot of the attachment folder. The end of the test proves that neither failing entry saved
  // its photo there.
  const QStringList filesBefore = QDir(AttachmentFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
  const QString bound = QStringLiteral(" is 65537 bytes long, more than the 65536 that can be read.");

  auto item = NewItem();
  QString errorText;
  EXPECT_FALSE(FillContactProperty2(session, QString::number(longName), item.get(), errorText));
  // A display text over the limit is named through ShownValue. The item gets not even its class
  // property.
  EXPECT_EQ(errorText, "The address-book entry \"" + ShownValue(tooLong) + "\" cannot be read: its display text" + bound);
  EXPECT_EQ(Property(*item, 0x001A), nullptr);

  com::DispatchDriver book = com::DispatchDriver(
      session.currentFolder.GetProperty(member::folder::kAddressBook, com::VarType::Dispatch).ToDispatch());
  com::DispatchDriver entries(book.GetProperty(member::address_book::kEntries, com::VarType::Dispatch).ToDispatch());
  // The field-value case is reached through the current-entry path instead of by index.
  session.currentAddressBookEntry = com::DispatchDriver(
      entries.Method(member::entries::kItem, com::VarType::Dispatch, {com::Variant::I4(longValue)}).ToDispatch());
  auto current = NewItem();
  errorText.clear();
  EXPECT_FALSE(FillCurrentContactProperty(session, current.get(), errorText));
  EXPECT_EQ(errorText, "The address-book entry \"Ida\" cannot be read: its field value \"" + ShownValue(tooLong) + '"' + bound);
  EXPECT_EQ(Property(*current, 0x001A), nullptr);
  // The folder listing is unchanged, so the failure came before the photo step.
  EXPECT_EQ(QDir(AttachmentFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), filesBefore);

  auto next = NewItem();
  errorText.clear();
  // The entry added after the long ones still reads normally, so one failed entry does not block
  // the next.
  ASSERT_TRUE(FillContactProperty2(session, QString::number(after), next.get(), errorText));
  EXPECT_EQ(Text(*next, 0x3001), QStringLiteral("After"));
}

// A contact's note is its body, content rather than a short text: a note of a megabyte reaches the
// contact whole.
TEST(ContactRequests, AContactsNoteOfAMegabyteBecomesItsBodyWhole) {
  // 17 characters of text plus 1,000,008 'n', 1,000,025 in all. That is far beyond the 65536 limit
  // on ordinary field texts.
  const QString note = QStringLiteral("Met at the fair. ") + QString(1'000'008, u'n');
  Mailbox mailbox;
  const int noted = mailbox.AddEntry(
      {QStringLiteral("Ida"), {}, {{QStringLiteral("Name"), QStringLiteral("Ida")}, {QStringLiteral("Comments"), note}}, {}, {}});
  CQvGWSession session;
  mailbox.Open(session);
  auto item = NewItem();
  QString errorText;
  ASSERT_TRUE(FillContactProperty2(session, QString::number(noted), item.get(), errorText)) << errorText.toStdString();
  EXPECT_EQ(Text(*item, 0x3001), QStringLiteral("Ida"));
  // Comments lands in 0x1000 unshortened, so the body is not subject to the limit that fails the
  // item for other fields.
  EXPECT_EQ(Text(*item, 0x1000), note);
}

}  // namespace
}  // namespace reader::testing
