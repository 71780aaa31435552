// An ADO recordset over rows held in memory: the stand-in's answer to a table query. Late-bound
// callers ask it for its recordset interface (QueryRecordset) and walk it there; it has no
// late-bound members of its own.
#pragma once

#include <vector>

#include "platform/com/dispatch_object.h"
#include "platform/com/recordset.h"

namespace com {

class TableRecordset : public DispatchObject, public Recordset15 {
 public:
  using Row = std::vector<Variant>;
  explicit TableRecordset(std::vector<Row> rows = {}) : rows_(std::move(rows)) {}

  Variant Invoke(DispId id, CallKind kind, const std::vector<Variant>& args) override;

  int32_t Close() override;
  int32_t RecordCount(int32_t& count) override;
  int32_t EndOfFile(bool& atEnd) override;
  int32_t MoveFirst() override;
  int32_t MoveNext() override;
  int32_t FieldValue(int32_t index, Variant& value) override;

 private:
  std::vector<Row> rows_;
  size_t position_ = 0;
  bool closed_ = false;
};

}  // namespace com
