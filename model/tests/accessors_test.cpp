/*
 * Checks the accessors that read values out of a property set. GetAttachmentFileName builds a file
 * name from up to four stored text properties and the attach-method long. GetFileName prefers an
 * attachment's own name field over its property set. GetStringProperty returns the text of a plain
 * record, or of the first named record with that tag. GetPropertyDate reports true only for dates
 * that convert and fall on or after the first day of 1901. Each case builds a fresh
 * CQvGWPropertySet, so no property carries from one row into the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/item/attachment.h"
#include "model/item/property_set.h"

namespace {

// One row of the file-name table. A null pointer leaves that property unstored, which is not the
// same as storing an empty string: the row with an empty display name still falls through to the
// long file name.
struct NameCase {
  const char16_t* displayName;
  const char16_t* longFileName;
  const char16_t* fileName;
  const char16_t* extension;
  int32_t attachMethod;  // -1: none stored
  const char16_t* expected;
};

TEST(GetAttachmentFileName, FollowsTheNameRules) {
  // The rows trace the rules. The extension is appended unless the name already ends in it,
  // ignoring case. It is lower-cased when the name already holds another extension, so notes.txt
  // with .PDF gives notes.txt.pdf, but Budget with .XLSX keeps .XLSX. Method 5 with no extension
  // adds .msg, method 1 with nothing stored gives an empty string, and blanks around the name are
  // trimmed.
  const NameCase cases[] = {
      {u"Budget", nullptr, nullptr, u".xlsx", -1, u"Budget.xlsx"},
      {u"Budget.XLSX", nullptr, nullptr, u".xlsx", -1, u"Budget.XLSX"},
      {u"notes.txt", nullptr, nullptr, u".PDF", -1, u"notes.txt.pdf"},
      {u"Budget", nullptr, nullptr, u".XLSX", -1, u"Budget.XLSX"},
      {u".profile", nullptr, nullptr, u".txt", -1, u".profile.txt"},
      {u".profile", nullptr, nullptr, nullptr, 5, u".profile.msg"},
      {nullptr, nullptr, nullptr, nullptr, 5, u".msg"},
      {nullptr, nullptr, nullptr, nullptr, 1, u""},
      {u"  spaced.doc  ", nullptr, nullptr, nullptr, 5, u"spaced.doc"},
      {u"", u"long name.docx", u"SHORT.DOC", nullptr, -1, u"long name.docx"},
      {nullptr, nullptr, u"SHORT.DOC", u".doc", -1, u"SHORT.DOC"},
      {u"Meeting", nullptr, nullptr, nullptr, -1, u"Meeting"},
      {u"a.b.c", nullptr, nullptr, u".C", -1, u"a.b.c"},
  };
  for (const NameCase& c : cases) {
    CQvGWPropertySet set;
    auto store = [&](uint16_t id, const char16_t* text) {
      // A null text stores nothing, so the accessor sees the property as absent rather than empty.
      if (text) set.AddProperty(id, mapi::PropType::Unicode, QString::fromUtf16(text), QString());
    };
    store(0x3001, c.displayName);
    store(0x3707, c.longFileName);
    store(0x3704, c.fileName);
    store(0x3703, c.extension);
    if (c.attachMethod >= 0) set.AddLongProperty(0x3705, c.attachMethod, QString());
    // The display name is streamed to label a failing row, because several rows share every other
    // field.
    EXPECT_EQ(set.GetAttachmentFileName(), QString::fromUtf16(c.expected))
        << QString::fromUtf16(c.displayName ? c.displayName : u"(none)").toStdString();
  }
}

TEST(GetFileName, StoredNameWinsOverTheProperties) {
  CQvGWAttachment attachment;
  // The property set holds a name, but the name field is still empty, so the name comes from the
  // property.
  attachment.propertySet->AddProperty(0x3001, mapi::PropType::Unicode, u"other.pdf"_qs, QString());
  EXPECT_EQ(attachment.GetFileName(), u"other.pdf"_qs);
  // Once the name field is set, it wins over the property.
  attachment.name = u"stored.doc"_qs;
  EXPECT_EQ(attachment.GetFileName(), u"stored.doc"_qs);
  attachment.name.clear();
  attachment.DeleteFiles();  // drops the property set
  // With the name cleared and the property set dropped, the result is an empty QString.
  EXPECT_EQ(attachment.GetFileName(), QString());
}

TEST(GetStringProperty, TextOfThePlainOrFirstNamedRecord) {
  CQvGWPropertySet set;
  EXPECT_EQ(set.GetStringProperty(0x0037), QString());
  set.AddProperty(0x0037, mapi::PropType::Unicode, u"Subject"_qs, QString());
  // Two named records share tag 0x8233. The lookup below must return the one added first.
  set.AddProperty(0x8233, mapi::PropType::Unicode, u"first"_qs, QString(), 0x8233, u"{00062002-0000-0000-C000-000000000046}"_qs, QString());
  set.AddProperty(0x8233, mapi::PropType::Unicode, u"second"_qs, QString(), 0x8233, u"{00062002-0000-0000-C000-000000000046}"_qs, QString());
  EXPECT_EQ(set.GetStringProperty(0x0037), u"Subject"_qs);
  EXPECT_EQ(set.GetStringProperty(0x8233), u"first"_qs);
  // FindProperty reaches the same plain record whose text GetStringProperty returned.
  EXPECT_EQ(set.FindProperty(0x0037)->GetText(), u"Subject"_qs);
}

TEST(GetPropertyDate, OnlyDatesAfter1900AreRealDates) {
  struct Case {
    double value;
    bool expected;
  } cases[] = {
      {0.0, false},                      // 30 Dec 1899
      {2.0, false},                      // 1 Jan 1900
      {366.99, false},                   // 31 Dec 1900
      {367.0, true},                     // 1 Jan 1901
      {45000.75, true},                  // 15 Mar 2023, 18:00
      {2958465.5, true},                 // 31 Dec 9999
      {2958466.0, false},                // past the last convertible day
      {-657434.0, false},                // 1 Jan 100: converts, but before 1901
      {-700000.0, false},                // before the first convertible day
      {1e300, false},
      {std::numeric_limits<double>::quiet_NaN(), false},
      {std::numeric_limits<double>::infinity(), false},
  };
  for (const Case& c : cases) {
    CQvGWPropertyData record;
    record.dateValue = c.value;
    double date = -1;
    // date starts at -1, so the check below proves the value is written out even when the call
    // returns false.
    EXPECT_EQ(record.GetPropertyDate(date), c.expected) << c.value;
    // NaN never compares equal to itself, so that row is checked with isnan instead.
    EXPECT_TRUE(std::isnan(c.value) ? std::isnan(date) : date == c.value);
  }
}

}  // namespace
