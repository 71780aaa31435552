// The recordset stand-in walked as the callers walk it (count, end test, first, fields, next,
// close), what it answers a walk that goes too far, and asking an object for its recordset.
#include <gtest/gtest.h>

#include "platform/com/exceptions.h"
#include "platform/com/table_recordset.h"

namespace com {
namespace {

// Two rows of two fields each. The second row's second field is Null, to show that a non-string
// value reads back as such.
std::vector<TableRecordset::Row> TwoRows() {
  return {{Variant::BStr("Ann"), Variant::BStr("/o=x/cn=ann")}, {Variant::BStr("Bob"), Variant::Null()}};
}

TEST(TableRecordsetTest, WalksEveryRecordFieldByField) {
  // Going through QueryRecordset checks that the object answers as a recordset before the walk
  // uses that interface.
  auto recordset = QueryRecordset(std::make_shared<TableRecordset>(TwoRows()));
  ASSERT_TRUE(recordset);
  int32_t count = -1;
  ASSERT_EQ(recordset->RecordCount(count), status::kOk);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(recordset->MoveFirst(), status::kOk);
  std::vector<QString> seen;
  // This is the callers' loop: test for the end, read the fields, then MoveNext. It stops at the
  // end, or when EndOfFile returns any status other than kOk.
  for (bool end = false; recordset->EndOfFile(end) == status::kOk && !end; recordset->MoveNext()) {
    Variant name, address;
    ASSERT_EQ(recordset->FieldValue(0, name), status::kOk);
    ASSERT_EQ(recordset->FieldValue(1, address), status::kOk);
    // Fields that are not strings print as "-", so the Null in the second row shows up in the
    // expected strings.
    seen.push_back(name.ToString() + u'|' + (address.type() == VarType::BStr ? address.ToString() : QStringLiteral("-")));
  }
  EXPECT_EQ(seen, (std::vector<QString>{"Ann|/o=x/cn=ann", "Bob|-"}));
  // Moving first again starts the walk over.
  ASSERT_EQ(recordset->MoveFirst(), status::kOk);
  Variant first;
  ASSERT_EQ(recordset->FieldValue(0, first), status::kOk);
  EXPECT_EQ(first.ToString(), "Ann");
}

TEST(TableRecordsetTest, AWalkThatGoesTooFarGetsTheStatusNotAValue) {
  // A new recordset starts at its first record without any call to MoveFirst.
  TableRecordset recordset(TwoRows());
  Variant value = Variant::I4(7);
  // Index 2 is one past the two fields and -1 is below them, so both are refused before anything
  // is read.
  EXPECT_EQ(recordset.FieldValue(2, value), status::kFieldNotFound);
  EXPECT_EQ(recordset.FieldValue(-1, value), status::kFieldNotFound);
  // Two moves over two rows reach end of file. A third move, or a field read at that point, fails
  // with no current record.
  ASSERT_EQ(recordset.MoveNext(), status::kOk);
  ASSERT_EQ(recordset.MoveNext(), status::kOk);
  bool end = false;
  ASSERT_EQ(recordset.EndOfFile(end), status::kOk);
  EXPECT_TRUE(end);
  EXPECT_EQ(recordset.MoveNext(), status::kNoCurrentRecord);
  EXPECT_EQ(recordset.FieldValue(0, value), status::kNoCurrentRecord);
  EXPECT_EQ(value.ToI4(), 7) << "a failed read leaves the caller's value alone";

  TableRecordset empty;
  // With no rows the cursor starts at the end, so EndOfFile is true at once.
  ASSERT_EQ(empty.EndOfFile(end), status::kOk);
  EXPECT_TRUE(end);
}

TEST(TableRecordsetTest, AClosedRecordsetAnswersEveryMemberWithClosed) {
  TableRecordset recordset(TwoRows());
  ASSERT_EQ(recordset.Close(), status::kOk);
  int32_t count = 0;
  bool end = false;
  Variant value;
  EXPECT_EQ(recordset.RecordCount(count), status::kRecordsetClosed);
  EXPECT_EQ(recordset.EndOfFile(end), status::kRecordsetClosed);
  EXPECT_EQ(recordset.MoveFirst(), status::kRecordsetClosed);
  EXPECT_EQ(recordset.MoveNext(), status::kRecordsetClosed);
  EXPECT_EQ(recordset.FieldValue(0, value), status::kRecordsetClosed);
  // Even Close is refused the second time.
  EXPECT_EQ(recordset.Close(), status::kRecordsetClosed);
}

class PlainObject : public DispatchObject {
 public:
  Variant Invoke(DispId, CallKind, const std::vector<Variant>&) override { return {}; }
};

// Neither null nor a plain object gives the interface. A TableRecordset gives a pointer to its own
// Recordset15 part, and its late-bound entry point raises.
TEST(TableRecordsetTest, OnlyARecordsetGivesTheRecordsetInterface) {
  EXPECT_FALSE(QueryRecordset(std::make_shared<PlainObject>()));
  EXPECT_FALSE(QueryRecordset(nullptr));
  auto table = std::make_shared<TableRecordset>();
  EXPECT_EQ(QueryRecordset(table).get(), static_cast<Recordset15*>(table.get()));
  EXPECT_THROW(table->Invoke(1, CallKind::PropertyGet, {}), OleException);
}

}  // namespace
}  // namespace com
