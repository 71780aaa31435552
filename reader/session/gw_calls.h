// How the session's routines call GroupWise: every call runs in a guard of its own, and a failed
// call leaves its result empty (no object, empty text, 0, FALSE) while the routine goes on.
#pragma once

#include <QString>

#include "platform/com/dispatch_driver.h"
#include "platform/com/error_text.h"

namespace reader::gw {

// Runs one step. A dispatch exception gives its description, an OLE exception its message, any
// other exception no text; the text replaces *errorText when one is given (the last failure
// wins). True when the step ran through.
template <typename Step>
bool Guarded(QString* errorText, Step&& step) {
  QString text;
  try {
    step();
    return true;
  } catch (const com::DispatchException& e) {
    text = com::GetDispatchExceptionText(&e);
  } catch (const com::Exception& e) {
    text = com::GetExceptionMessage(&e);
  } catch (...) {
  }
  if (errorText) *errorText = text;
  return false;
}

// The reads below raise what the call raises; run them inside Guarded.
com::DispatchDriver GetObject(com::DispatchDriver& from, com::DispId member);
QString GetText(com::DispatchDriver& from, com::DispId member);
int GetLong(com::DispatchDriver& from, com::DispId member);
// 1 for TRUE, 0 for FALSE.
int GetBool(com::DispatchDriver& from, com::DispId member);
double GetDate(com::DispatchDriver& from, com::DispId member);
// Item of a collection (DISPID 0) by its 1-based index.
com::DispatchDriver ItemAt(com::DispatchDriver& collection, int index);

}  // namespace reader::gw
