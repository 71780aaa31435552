/*
 * Walks rows held in memory with a single cursor index. Once Close has run, every member answers
 * kRecordsetClosed. The cursor runs from 0 to rows_.size(), where size means end of file, and only
 * MoveNext and FieldValue refuse at that end.
 */
#include "platform/com/table_recordset.h"

#include "platform/com/exceptions.h"

namespace com {

// A late-bound call of any member fails as member not found, so callers must use QueryRecordset
// instead.
Variant TableRecordset::Invoke(DispId, CallKind, const std::vector<Variant>&) { throw OleException(status::kMemberNotFound); }

int32_t TableRecordset::Close() {
  if (closed_) return status::kRecordsetClosed;
  closed_ = true;
  // The rows are dropped, but closed_ stays true, so a second Close reports the recordset as
  // closed.
  rows_ = {};
  return status::kOk;
}

int32_t TableRecordset::RecordCount(int32_t& count) {
  if (closed_) return status::kRecordsetClosed;
  count = static_cast<int32_t>(rows_.size());
  return status::kOk;
}

int32_t TableRecordset::EndOfFile(bool& atEnd) {
  if (closed_) return status::kRecordsetClosed;
  atEnd = position_ >= rows_.size();
  return status::kOk;
}

int32_t TableRecordset::MoveFirst() {
  if (closed_) return status::kRecordsetClosed;
  position_ = 0;
  return status::kOk;
}

int32_t TableRecordset::MoveNext() {
  if (closed_) return status::kRecordsetClosed;
  // The cursor stops at size. With two rows, two MoveNext calls reach 2, which is the end, and a
  // third call gives kNoCurrentRecord.
  if (position_ >= rows_.size()) return status::kNoCurrentRecord;
  ++position_;
  return status::kOk;
}

int32_t TableRecordset::FieldValue(int32_t index, Variant& value) {
  if (closed_) return status::kRecordsetClosed;
  if (position_ >= rows_.size()) return status::kNoCurrentRecord;
  const Row& row = rows_[position_];
  if (index < 0 || static_cast<size_t>(index) >= row.size()) return status::kFieldNotFound;
  value = row[static_cast<size_t>(index)];
  return status::kOk;
}

}  // namespace com
