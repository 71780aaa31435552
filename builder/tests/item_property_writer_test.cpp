/*
 * Checks how CPstMailCreator writes a record's properties onto an item or attachment through
 * dispatch calls. A fake::RedemptionObject records those calls, and Fields gathers what was put
 * through the property member by tag. Fixture joins one recorder to a DispatchDriver and gives a
 * temporary folder for value files. The cases cover which values count as worth writing, bodies
 * read from files, skipped and derived tags, named properties resolved through the tag lookup
 * member, failing writes, which properties an attachment takes, task dates, and the helpers
 * SplitTaggedValues and ReadBinaryFile.
 */
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "builder/property_value_files.h"
#include "builder/pst_mail_creator.h"
#include "builder/tests/fake_redemption.h"
#include "formats/mapi/prop_ids.h"
#include "platform/members/outlook.h"

using com::Variant;
using com::VarType;

namespace {

namespace member = outlook::member;
namespace id = mapi::id;
using mapi::PropType;
using outlook::PropertyTag;

// OLE days with .5 as noon; kIn1900 lies early enough that the writer treats it as no date.
constexpr double kJan2020 = 43831.5;  // 2020-01-01 12:00
constexpr double kIn1900 = 10.0;

struct Fixture : ::testing::Test {
  // item calls into itemObject, so every write the creator makes shows up in itemObject->calls.
  std::shared_ptr<fake::RedemptionObject> itemObject = std::make_shared<fake::RedemptionObject>();
  com::DispatchDriver item{itemObject};
  CPstMailCreator creator;
  QTemporaryDir dir;

  // The QFile closes as it leaves scope, so the bytes are on disk before the path is used.
  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
};

std::unique_ptr<CQvGWPropertyData> Record(int32_t id, PropType type) {
  auto record = std::make_unique<CQvGWPropertyData>();
  record->tag = id;
  record->SetPropType(type);
  return record;
}

using PropertyWriterTest = Fixture;

// Each row gives a type, a value and the expected put, or nullopt for no put; zero is dropped for
// Int16, Float, Double and Int64, yet Int32 0 and bool false are still written.
TEST_F(PropertyWriterTest, WritesEachTypeOnlyWhenItsValueCounts) {
  struct Case {
    const char* what;
    PropType type;
    std::function<void(CQvGWPropertyData&)> fill;
    std::optional<Variant> written;
  };
  const Case cases[] = {
      {"short 0", PropType::Int16, [](auto& r) { r.shortValue = 0; }, std::nullopt},
      {"short 7", PropType::Int16, [](auto& r) { r.shortValue = 7; }, Variant::I2(7)},
      {"long 0 (type 3)", PropType::Int32, [](auto& r) { r.longValue = 0; }, Variant::I4(0)},
      {"long 0 (type 4)", PropType::Float, [](auto& r) { r.longValue = 0; }, std::nullopt},
      {"double 0", PropType::Double, [](auto& r) { r.doubleValue = 0.0; }, std::nullopt},
      {"double 1.5", PropType::Double, [](auto& r) { r.doubleValue = 1.5; }, Variant::R8(1.5)},
      {"date 2020", PropType::SysTime, [](auto& r) { r.dateValue = kJan2020; }, Variant::Date(kJan2020)},
      {"date 1900", PropType::SysTime, [](auto& r) { r.dateValue = kIn1900; }, std::nullopt},
      {"bool false", PropType::Boolean, [](auto& r) { r.boolValue = 0; }, Variant::I4(0)},
      {"bool true", PropType::Boolean, [](auto& r) { r.boolValue = 1; }, Variant::I4(1)},
      {"int64 0", PropType::Int64, [](auto& r) { r.int64Value = 0; }, std::nullopt},
      {"int64 big", PropType::Int64, [](auto& r) { r.int64Value = 1LL << 40; }, Variant::I8(1LL << 40)},
      {"empty text", PropType::Unicode, [](auto& r) { r.textValue.clear(); }, std::nullopt},
      {"text", PropType::Unicode, [](auto& r) { r.textValue = QStringLiteral("Hi"); }, Variant::BStr(QStringLiteral("Hi"))},
      {"categories", PropType::MultiUnicode, [](auto& r) { r.textValue = QStringLiteral(" Red<<TAG_SEP>>Blue ");},
       Variant::Array({Variant::BStr(QStringLiteral("Red")), Variant::BStr(QStringLiteral("Blue"))})},
      {"unknown type", PropType::Object, [](auto&) {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Clearing the log keeps one row's puts out of the next row's check.
    itemObject->calls.clear();
    auto record = Record(0x6001, c.type);
    c.fill(*record);
    // The tag packs the ID and the type, so the map key checks both.
    const int32_t tag = PropertyTag(0x6001, c.type);
    creator.SetItemProperty(tag, c.type, record.get(), item);
    const auto fields = itemObject->Fields();
    if (!c.written) {
      EXPECT_TRUE(fields.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(fields.count(tag), 1u) << c.what;
    EXPECT_EQ(fields.at(tag), *c.written) << c.what;
  }
}

// A transfer file may carry any 32-bit type: one beyond 16 bits names no MAPI type, even
// when its low half does.
TEST_F(PropertyWriterTest, TypeBeyondSixteenBitsWritesNothing) {
  CQvGWPropertySet set;
  set.EnsurePropertyList();
  auto record = Record(0x3A06, PropType::Unicode);
  // 0x1001F has the Unicode type in its low 16 bits but a bit set above them, so nothing may be
  // written.
  record->type = 0x1001F;
  record->textValue = QStringLiteral("Erin");
  set.plainList->push_back(std::move(record));
  creator.ApplyItemProperties(&set, item);
  EXPECT_TRUE(itemObject->Fields().empty());
}

TEST_F(PropertyWriterTest, BodiesGoToTheirMembersWholeAndVerbatim) {
  // Mixed line endings and a UTF-8 é must come through unchanged.
  const QByteArray html = "<html>\r\n<body>caf\xc3\xa9</body>\n</html>\n";
  auto record = Record(0x1013, PropType::Binary);
  record->fileMode = kFileModeUtf8;
  // The file starts with a UTF-8 byte order mark, which the value put must not contain.
  record->valueFilePath = WriteFile(QStringLiteral("body.htm"), "\xef\xbb\xbf" + html);
  creator.SetItemProperty(PropertyTag(id::kHtml, PropType::Binary), PropType::Binary, record.get(), item);
  const auto puts = itemObject->CallsOf(member::item::kHtmlBody, com::CallKind::PropertyPut);
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].args[0].ToString(), QString::fromUtf8(html));
  // A body put through its own member adds no property put as well.
  EXPECT_TRUE(itemObject->Fields().empty());

  auto rtf = Record(0x1009, PropType::Binary);
  rtf->fileMode = kFileModeText;
  rtf->valueFilePath = WriteFile(QStringLiteral("body.rtf"), "{\\rtf1\r\n\\par x}\r\n");
  creator.SetItemProperty(PropertyTag(id::kRtfCompressed, PropType::Binary), PropType::Binary, rtf.get(), item);
  const auto rtfPuts = itemObject->CallsOf(member::item::kRtfBody, com::CallKind::PropertyPut);
  ASSERT_EQ(rtfPuts.size(), 1u);
  EXPECT_EQ(rtfPuts[0].args[0].ToString(), QStringLiteral("{\\rtf1\r\n\\par x}\r\n"));
}

TEST_F(PropertyWriterTest, BodyThatCannotBePutFallsBackToBytesAndEmptyFilesWriteNothing) {
  // With the HTML member failing, the same bytes must go through the property member as binary
  // instead.
  itemObject->Fail(member::item::kHtmlBody, QStringLiteral("no HTML here"));
  auto record = Record(0x1013, PropType::Binary);
  record->valueFilePath = WriteFile(QStringLiteral("a.htm"), "<p>x</p>");
  creator.SetItemProperty(PropertyTag(id::kHtml, PropType::Binary), PropType::Binary, record.get(), item);
  EXPECT_EQ(itemObject->Fields().at(PropertyTag(id::kHtml, PropType::Binary)), Variant::Bytes("<p>x</p>"));

  itemObject->calls.clear();
  auto empty = Record(0x1013, PropType::Binary);
  // An empty value file leads to no write at all, not even an empty one.
  empty->valueFilePath = WriteFile(QStringLiteral("empty.htm"), "");
  creator.SetItemProperty(PropertyTag(id::kHtml, PropType::Binary), PropType::Binary, empty.get(), item);
  EXPECT_TRUE(itemObject->Fields().empty());
}

// Submit time also fills delivery time, message size and 0x65E0 are dropped, a named value goes
// under the tag the lookup returns with the record's type in its low half, and a topic alone
// becomes the subject.
TEST_F(PropertyWriterTest, ItemPropertiesSkipComputedTagsFillTimesFromEachOtherAndSetTheSubject) {
  CQvGWPropertySet set;
  set.EnsurePropertyList();
  auto submit = Record(0x0039, PropType::SysTime);
  submit->dateValue = kJan2020;
  set.plainList->push_back(std::move(submit));
  auto size = Record(0x0E08, PropType::Int32);
  size->longValue = 99;
  set.plainList->push_back(std::move(size));
  auto internal = Record(0x65E0, PropType::Int32);
  internal->longValue = 1;
  set.plainList->push_back(std::move(internal));
  auto topic = Record(0x0070, PropType::Unicode);
  topic->textValue = QStringLiteral("Topic only");
  set.plainList->push_back(std::move(topic));
  set.namedList.emplace();
  auto named = std::make_unique<CQvGWNamedPropertyData>();
  named->guidText = QStringLiteral("{00020329-0000-0000-C000-000000000046}");
  named->stringName = QStringLiteral("Keywords");
  named->value->SetPropType(PropType::MultiUnicode);
  named->value->textValue = QStringLiteral("A<<TAG_SEP>>B");
  set.namedList->push_back(std::move(named));
  auto noGuid = std::make_unique<CQvGWNamedPropertyData>();
  noGuid->lid = 0x8501;
  noGuid->value->SetPropType(PropType::Int32);
  set.namedList->push_back(std::move(noGuid));
  // Only the name Keywords resolves, to ID 0x8501 with an unspecified type; any other lookup gets
  // 0.
  itemObject->AnswerWith(member::item::kNamedPropertyTag, [](const std::vector<Variant>& args) {
    return Variant::I4(args.at(1).ToString() == QStringLiteral("Keywords") ? PropertyTag(0x8501, PropType::Unspecified) : 0);
  });

  creator.ApplyItemProperties(&set, item);

  const auto fields = itemObject->Fields();
  EXPECT_EQ(fields.at(PropertyTag(id::kClientSubmitTime, PropType::SysTime)), Variant::Date(kJan2020));
  EXPECT_EQ(fields.at(PropertyTag(id::kMessageDeliveryTime, PropType::SysTime)), Variant::Date(kJan2020));
  EXPECT_EQ(fields.count(PropertyTag(id::kMessageSize, PropType::Int32)), 0u);
  EXPECT_EQ(fields.count(PropertyTag(0x65E0, PropType::Int32)), 0u);
  EXPECT_EQ(fields.at(PropertyTag(0x8501, PropType::MultiUnicode)),
            Variant::Array({Variant::BStr(QStringLiteral("A")), Variant::BStr(QStringLiteral("B"))}));
  // A single lookup shows that the entry with a LID but no set was never resolved.
  EXPECT_EQ(itemObject->CallsOf(member::item::kNamedPropertyTag, com::CallKind::Method).size(), 1u);
  const auto subject = itemObject->CallsOf(member::item::kSubject, com::CallKind::PropertyPut);
  ASSERT_EQ(subject.size(), 1u);
  EXPECT_EQ(subject[0].args[0].ToString(), QStringLiteral("Topic only"));
}

// Every property put fails, yet both properties are still tried and the subject member is still
// set.
TEST_F(PropertyWriterTest, OneFailingWriteDoesNotStopTheOthers) {
  CQvGWPropertySet set;
  set.AddProperty(0x0037, mapi::PropType::Unicode, QStringLiteral("Subject"), {});
  set.AddLongProperty(0x0017, 1, {});
  int calls = 0;
  itemObject->Fail(member::item::kProperty, QStringLiteral("write refused"));
  creator.ApplyItemProperties(&set, item);
  // Failing calls count too, since the recorder logs each call before it throws.
  for (const auto& call : itemObject->calls) calls += call.id == member::item::kProperty;
  EXPECT_GE(calls, 2);
  EXPECT_EQ(itemObject->CallsOf(member::item::kSubject, com::CallKind::PropertyPut).size(), 1u);
}

// The attachment keeps the string and bytes properties but not the Int32 one, and an empty bytes
// file is still written as empty bytes, unlike an item body.
TEST_F(PropertyWriterTest, AttachmentsTakeOnlyDatesBooleansTextsAndBytes) {
  auto attachmentObject = std::make_shared<fake::RedemptionObject>();
  com::DispatchDriver attachment(attachmentObject);
  CQvGWAttachment record;
  record.propertySet->AddProperty(0x370E, mapi::PropType::Unicode, QStringLiteral("image/png"), {});
  record.propertySet->AddLongProperty(0x3705, 1, {});
  auto bytes = Record(0x3712, PropType::Binary);
  bytes->valueFilePath = WriteFile(QStringLiteral("empty.bin"), "");
  record.propertySet->AppendProperty(std::move(bytes));
  creator.ApplyAttachmentProperties(attachment, &record);
  const auto fields = attachmentObject->Fields();
  EXPECT_EQ(fields.at(PropertyTag(id::kAttachMimeTag, PropType::Unicode)), Variant::BStr(QStringLiteral("image/png")));
  EXPECT_EQ(fields.count(PropertyTag(id::kAttachMethod, PropType::Int32)), 0u);
  EXPECT_EQ(fields.at(PropertyTag(id::kAttachContentId, PropType::Binary)), Variant::Bytes({}));
}

// A task's start and due dates are written as the local days they name, with the UTC moment
// of each day's midnight beside them; the local dates as GroupWise gives them are not written.
TEST_F(PropertyWriterTest, TaskDatesAreLocalDaysWithTheirMidnightsInUtc) {
  const QString taskSet = QStringLiteral("{00062003-0000-0000-C000-000000000046}");
  const QString commonSet = QStringLiteral("{00062008-0000-0000-C000-000000000046}");
  // OLE dates: a date and time read as UTC (how GroupWise's local times and the days are held),
  // and the moment of a day's local midnight.
  auto fields = [](QDate date, QTime time = {0, 0}) {
    // 25569 is the OLE day count at the Unix epoch; the seconds since then, divided by 86400, add
    // the day and its fraction.
    return 25569.0 + QDateTime(date, time, Qt::UTC).toSecsSinceEpoch() / 86400.0;
  };
  // The UTC moment of local midnight, which differs from fields(date) by the test machine's
  // offset.
  auto midnight = [](QDate date) { return 25569.0 + QDateTime(date, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch() / 86400.0; };
  const QDate march17(2025, 3, 17), march31(2025, 3, 31);
  struct Case {
    const char* name;
    std::optional<double> start, due;
    std::map<int32_t, double> written;  // by task-set or common-set LID
  };
  // A start alone also fills the due day with its time dropped, a due alone writes only itself and
  // its midnight, and a date below 1901 writes nothing.
  const Case cases[] = {
      {"start and due",
       fields(march17),
       fields(march31, {17, 45}),
       {{0x8104, fields(march17)}, {0x8516, midnight(march17)}, {0x8105, fields(march31)}, {0x8517, midnight(march31)}}},
      {"start alone is due that day",
       fields(march17, {9, 0}),
       std::nullopt,
       {{0x8104, fields(march17)}, {0x8516, midnight(march17)}, {0x8105, fields(march17)}, {0x8517, midnight(march17)}}},
      {"due alone", std::nullopt, fields(march31), {{0x8105, fields(march31)}, {0x8517, midnight(march31)}}},
      {"a date before 1901 stands for none", std::nullopt, 10.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    itemObject->calls.clear();
    // Each LID is known in its own set only, so a date written to the other set is lost.
    itemObject->AnswerWith(member::item::kNamedPropertyTag, [&](const std::vector<Variant>& args) {
      const int32_t lid = args.at(1).ToI4();
      const QString& expectedSet = lid == 0x8516 || lid == 0x8517 ? commonSet : taskSet;
      return Variant::I4(args.at(0).ToString().compare(expectedSet, Qt::CaseInsensitive) == 0 ? PropertyTag(lid, PropType::Unspecified) : 0);
    });
    CQvGWPropertySet set;
    if (c.start) set.AddDateProperty(0x8104, QStringLiteral("Sheduled Date"), 0x8104, taskSet, {}, *c.start);
    // The due date's set is given in lower case, so the writer must match sets regardless of case.
    if (c.due) set.AddDateProperty(0x8105, QStringLiteral("Due Date"), 0x8105, taskSet.toLower(), {}, *c.due);
    creator.ApplyItemProperties(&set, item);
    std::map<int32_t, double> written;
    for (const auto& [tag, value] : itemObject->Fields()) {
      // Each written tag must have the SysTime type; its high half, the LID, keys the map.
      EXPECT_EQ(tag & 0xFFFF, static_cast<int32_t>(PropType::SysTime));
      written.emplace(static_cast<int32_t>(static_cast<uint32_t>(tag) >> 16), value.ToDate());
    }
    ASSERT_EQ(written.size(), c.written.size());
    for (const auto& [lid, date] : c.written) {
      ASSERT_TRUE(written.count(lid)) << std::hex << lid;
      // 1e-8 days is about 0.86 ms.
      EXPECT_NEAR(written.at(lid), date, 1e-8) << std::hex << lid;  // to the millisecond
    }
  }
}

// Text is cut at every separator, and parts that are empty after trimming are dropped while kept
// parts keep their spaces, e.g. "a "; text of spaces alone gives no values.
TEST(SplitTaggedValues, CutsAtEverySeparatorAndKeepsNonEmptyValues) {
  struct Case {
    QString text;
    QStringList values;
  };
  const Case cases[] = {
      {QStringLiteral("a<<TAG_SEP>>b<<TAG_SEP>>c"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
      {QStringLiteral("single"), {QStringLiteral("single")}},
      {QStringLiteral("   "), {}},
      {QStringLiteral("a <<TAG_SEP>><<TAG_SEP>> b<<TAG_SEP>>"), {QStringLiteral("a "), QStringLiteral(" b")}},
  };
  for (const Case& c : cases) {
    QStringList list;
    EXPECT_EQ(CPstMailCreator::SplitTaggedValues(c.text, list), c.values.size()) << c.text.toStdString();
    EXPECT_EQ(list, c.values);
  }
}

// UTF-8 mode drops zero bytes, so "H\0i\0" reads as "Hi"; the unknown mode 7 and a missing file
// both give no value.
TEST(ReadBinaryFile, Utf8ModeDropsZeroBytes) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("u16.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("H\0i\0", 4));
  file.close();
  CQvGWPropertyData record;
  record.valueFilePath = path;
  record.fileMode = kFileModeUtf8;
  EXPECT_EQ(ReadBinaryFile(record), QByteArray("Hi"));
  record.fileMode = 7;
  EXPECT_FALSE(ReadBinaryFile(record));
  record.fileMode = kFileModeBinary;
  record.valueFilePath = dir.filePath(QStringLiteral("missing"));
  EXPECT_FALSE(ReadBinaryFile(record));
}

}  // namespace
