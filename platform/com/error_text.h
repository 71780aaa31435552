// Turning automation failures into message texts, and releasing holders without letting
// anything escape. Steps are guarded in platform/com/guard.h.
#pragma once

#include <QString>

#include "platform/com/dispatch_driver.h"
#include "platform/com/exceptions.h"

namespace com {

// The exception's message, cut to 499 UTF-16 units (the class library's 500-unit buffer) and
// up to its first NUL; empty for none. The exception is consumed.
QString GetDispatchExceptionText(const DispatchException* exception);
QString GetExceptionMessage(const Exception* exception);

// Releases the holder's reference, swallowing whatever the release raises; the holder is empty
// afterwards in every case.
void SafeReleaseDispatch(DispatchDriver& holder);

}  // namespace com
