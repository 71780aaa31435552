// Reading one named field of an address-book entry.
#pragma once

#include <QString>

#include "platform/com/dispatch_driver.h"

namespace reader {

class CQvGWSession;

// The field's own name, empty when the entry has no such field. value is assigned only when
// the field's value was read and converted to text; callers empty it first.
QString GetFieldProperty(CQvGWSession& session, com::DispatchDriver& fields, const QString& fieldName, int typeCode,
                         QString& value);

// Field and value of one field object: the value converted to text as the automation library
// converts it.
QString ReadFieldName(com::DispatchDriver& field);
QString ReadFieldValue(com::DispatchDriver& field);

}  // namespace reader
