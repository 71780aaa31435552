// The ADO recordset interface (Recordset15) as the system holds it: a counted reference that
// callers release by emptying it. Its members answer with a status code, as the interface's
// own do; kOk is success.
#pragma once

#include <cstdint>
#include <memory>

namespace com {

class Recordset15 {
 public:
  virtual ~Recordset15() = default;
  virtual int32_t Close() = 0;
};

using Recordset15Ptr = std::shared_ptr<Recordset15>;

}  // namespace com
