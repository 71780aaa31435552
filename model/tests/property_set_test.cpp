/*
 * Tests CQvGWPropertySet and the holders of CQvGWItem. Lists are created only when a record is
 * stored, and lookups never create them. Storing a plain id again reuses its record, changing its
 * type, value and display name while other members stay. Named records are appended each time, and
 * FindProperty returns the first with the tag. Named calls with an empty GUID store nothing, and
 * string-named records are kept but never found.
 */
#include "model/item/property_set.h"

#include <gtest/gtest.h>

#include "model/item/item.h"

namespace {

const QString kPublicStrings = u"{00020329-0000-0000-C000-000000000046}"_qs;

TEST(CQvGWPropertySet, NewSetHasNoListsAndFindingCreatesNone) {
  CQvGWPropertySet set;
  EXPECT_EQ(set.FindProperty(0x0037), nullptr);
  EXPECT_EQ(set.FindProperty(0x811F), nullptr);
  EXPECT_FALSE(set.plainList);
  EXPECT_FALSE(set.namedList);
  EXPECT_FALSE(set.extraRecord);
  EXPECT_EQ(set.setFlag, 0);
}

TEST(CQvGWPropertySet, StoringAnIdAgainReusesItsRecordAndKeepsTheOtherMembers) {
  CQvGWPropertySet set;
  set.AddProperty(0x0037, mapi::PropType::Unicode, u"first"_qs, u"Subject"_qs);
  set.FindProperty(0x0037)->valueFilePath = u"/kept/path"_qs;
  set.FindProperty(0x0037)->keepFile = 1;
  // Same id again: still one record, with its text overwritten.
  set.AddProperty(0x0037, mapi::PropType::Unicode, u"second"_qs, u"Subject"_qs);
  ASSERT_EQ(set.plainList->size(), 1u);
  EXPECT_EQ(set.FindProperty(0x0037)->textValue, u"second"_qs);

  // A long under the same id changes the record's type and value but keeps the earlier text, file
  // path and keep flag.
  set.AddLongProperty(0x0037, 42, u"Now long"_qs);
  ASSERT_EQ(set.plainList->size(), 1u);
  const CQvGWPropertyData& record = *set.FindProperty(0x0037);
  EXPECT_EQ(record.type, 3);
  EXPECT_EQ(record.longValue, 42);
  EXPECT_EQ(record.displayName, u"Now long"_qs);
  EXPECT_EQ(record.textValue, u"second"_qs);
  EXPECT_EQ(record.valueFilePath, u"/kept/path"_qs);
  EXPECT_EQ(record.keepFile, 1);

  set.AddDateProperty(0x0039, u"Date"_qs, 0, QString(), QString(), 45000.5);
  EXPECT_EQ(set.FindProperty(0x0039)->type, 64);
  EXPECT_EQ(set.FindProperty(0x0039)->dateValue, 45000.5);
  EXPECT_EQ(set.plainList->size(), 2u);
}

TEST(CQvGWPropertySet, NamedPropertiesAreAppendedAndTheFirstIsFound) {
  CQvGWPropertySet set;
  set.AddProperty(0x811F, mapi::PropType::Unicode, u"one"_qs, u"Label"_qs, 0x811F, kPublicStrings, QString());
  // The same named tag twice gives two entries, and no plain list appears.
  set.AddProperty(0x811F, mapi::PropType::Unicode, u"two"_qs, u"Label"_qs, 0x811F, kPublicStrings, QString());
  ASSERT_EQ(set.namedList->size(), 2u);
  EXPECT_FALSE(set.plainList);
  EXPECT_EQ(set.FindProperty(0x811F), (*set.namedList)[0]->value.get());
  EXPECT_EQ(set.FindProperty(0x811F)->textValue, u"one"_qs);
  EXPECT_EQ(set.FindProperty(0x811F)->tag, 0x811F);
  EXPECT_EQ((*set.namedList)[0]->guidText, kPublicStrings);
}

TEST(CQvGWPropertySet, EmptyGuidStoresNothingButBlanksDo) {
  CQvGWPropertySet set;
  // With an empty GUID none of these three named calls stores anything, while a GUID of a single
  // blank is enough.
  set.AddProperty(0x8208, mapi::PropType::Unicode, u"x"_qs, u"Location"_qs, 0x8208, QString(), QString());
  set.AddLongProperty(0x8208, 1, u"Location"_qs, 0x8208, QString(), QString());
  set.AddPercentProperty(u"Percent"_qs, 0x8102, QString(), QString(), 0.5);
  EXPECT_FALSE(set.namedList);
  set.AddProperty(0x8208, mapi::PropType::Unicode, u"x"_qs, u"Location"_qs, 0x8208, u" "_qs, QString());
  EXPECT_EQ(set.namedList->size(), 1u);
}

TEST(CQvGWPropertySet, StringNamedPropertiesAreKeptButNeverFound) {
  CQvGWPropertySet set;
  set.AddProperty(kStringNamedPropertyId, mapi::PropType::MultiUnicode, u"Red<<TAG_SEP>>Blue"_qs, u"Categories"_qs, 0, kPublicStrings,
                  u"Keywords"_qs);
  ASSERT_EQ(set.namedList->size(), 1u);
  const CQvGWNamedPropertyData& entry = *(*set.namedList)[0];
  EXPECT_EQ(entry.lid, 0);
  EXPECT_EQ(entry.stringName, u"Keywords"_qs);
  // Such records get tag 0xEEEE, yet FindProperty finds them neither by that tag nor by their lid,
  // 0.
  EXPECT_EQ(entry.value->tag, 0xEEEE);
  EXPECT_EQ(set.FindProperty(0xEEEE), nullptr);
  EXPECT_EQ(set.FindProperty(0), nullptr);
}

TEST(CQvGWPropertySet, PercentIsANamedDouble) {
  CQvGWPropertySet set;
  set.AddPercentProperty(u"Percent Complete"_qs, 0x8102, u"{00062003-0000-0000-C000-000000000046}"_qs, QString(),
                         0.75);
  const CQvGWPropertyData* record = set.FindProperty(0x8102);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->type, 5);
  EXPECT_EQ(record->doubleValue, 0.75);
  // The percent is stored as a named double, with its long value set to -1.
  EXPECT_EQ(record->longValue, -1);
}

TEST(CQvGWPropertySet, AppendedRecordsAreNotLookedUp) {
  CQvGWPropertySet set;
  set.EnsurePropertyList();
  EXPECT_TRUE(set.plainList && set.plainList->empty());
  for (int i = 0; i < 2; ++i) {
    auto record = std::make_unique<CQvGWPropertyData>();
    record->tag = 0x1000;
    record->textValue = QString::number(i);
    set.AppendProperty(std::move(record));
  }
  EXPECT_EQ(set.plainList->size(), 2u);
  // AppendProperty adds without looking up the tag, so both records with tag 0x1000 stay and the
  // first is found.
  EXPECT_EQ(set.FindProperty(0x1000)->textValue, u"0"_qs);
}

TEST(CQvGWPropertySet, RemoveAllDropsTheListsAndTheExtraRecord) {
  CQvGWPropertySet set;
  set.AddProperty(0x0037, mapi::PropType::Unicode, u"a"_qs, QString());
  set.AddProperty(0x811F, mapi::PropType::Unicode, u"b"_qs, QString(), 0x811F, kPublicStrings, QString());
  set.extraRecord = std::make_unique<CQvGWPropertyData>();
  set.RemoveAll();
  EXPECT_FALSE(set.plainList);
  EXPECT_FALSE(set.namedList);
  EXPECT_FALSE(set.extraRecord);
}

TEST(CQvGWItem, ConstructionAndResetContent) {
  CQvGWItem item;
  // A new item owns its MIME file and has no holders; ResetContent makes empty ones and leaves the
  // sender fields as they were.
  EXPECT_EQ(item.ownsMimeFile, 1);
  EXPECT_EQ(item.itemFlag, 0);
  EXPECT_FALSE(item.recipients || item.attachments || item.propertySet);
  item.senderName = u"kept"_qs;
  item.ResetContent();
  ASSERT_TRUE(item.recipients && item.attachments && item.propertySet);
  EXPECT_TRUE(item.recipients->list.empty());
  EXPECT_TRUE(item.attachments->list.empty());
  EXPECT_EQ(item.attachments->holderFlag, 0);
  EXPECT_FALSE(item.propertySet->plainList);
  EXPECT_EQ(item.senderName, u"kept"_qs);
}

}  // namespace
