// The ADO recordset interface (Recordset15) as the system holds it: a counted reference that
// callers release by emptying it. Its members answer with a status code, as the interface's
// own do; kOk is success.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/com/dispatch_object.h"
#include "platform/com/variant.h"

namespace com {

// The codes ADO answers a walk that went wrong with.
namespace status {
constexpr int32_t kNoCurrentRecord = static_cast<int32_t>(0x800A0BCD);  // at the end, or before the first
constexpr int32_t kRecordsetClosed = static_cast<int32_t>(0x800A0E78);
constexpr int32_t kFieldNotFound = static_cast<int32_t>(0x800A0CC1);
}  // namespace status

class Recordset15 {
 public:
  virtual ~Recordset15() = default;
  virtual int32_t Close() = 0;
  virtual int32_t RecordCount(int32_t& count) = 0;
  // True past the last record (and at once when there is none).
  virtual int32_t EndOfFile(bool& atEnd) = 0;
  virtual int32_t MoveFirst() = 0;
  virtual int32_t MoveNext() = 0;
  // The value of the current record's field at the 0-based position.
  virtual int32_t FieldValue(int32_t index, Variant& value) = 0;
};

using Recordset15Ptr = std::shared_ptr<Recordset15>;

// The object's recordset interface, as asking it for _Recordset gives it; none when it has none.
inline Recordset15Ptr QueryRecordset(const DispatchPtr& object) { return std::dynamic_pointer_cast<Recordset15>(object); }

}  // namespace com
