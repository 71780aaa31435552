// How the item extraction calls GroupWise: every call runs inside the guard of its step, so a
// failed member costs only what that step would have stored.
#pragma once

#include <QString>
#include <exception>
#include <new>

#include "platform/com/dispatch_driver.h"
#include "platform/com/error_text.h"
#include "platform/com/exceptions.h"

namespace reader {

// Runs one step. A failure ends only the step: the step's result is false and, when an error
// text is given, a dispatch or OLE exception's message replaces it (other failures carry no
// text). Memory exhaustion is no failure of a GroupWise member and is not swallowed.
template <typename Step>
bool Guarded(Step&& step, QString* errorText = nullptr) {
  try {
    step();
    return true;
  } catch (const com::DispatchException& e) {
    QString text = com::GetDispatchExceptionText(&e);
    if (errorText) *errorText = text;
  } catch (const com::OleException& e) {
    QString text = com::GetExceptionMessage(&e);
    if (errorText) *errorText = text;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  return false;
}

// Property gets with the result type the callers ask for; each raises what the member raises.
QString ReadText(com::DispatchDriver& object, com::DispId member);
int32_t ReadLong(com::DispatchDriver& object, com::DispId member);
double ReadDate(com::DispatchDriver& object, com::DispId member);
bool ReadBool(com::DispatchDriver& object, com::DispId member);
// A sub-object in a holder that owns its reference; empty when the member gave none.
com::DispatchDriver ReadObject(com::DispatchDriver& object, com::DispId member);
// Item i of a 1-based collection (DISPID 0, method), in a holder of its own.
com::DispatchDriver ItemAt(com::DispatchDriver& collection, int32_t index);
// A member that writes a file to the path; no result.
void SaveTo(com::DispatchDriver& object, com::DispId member, const QString& path);

// A holder sharing the object without a reference of its own: releasing it leaves the object.
inline com::DispatchDriver NonOwning(const com::DispatchDriver& object) {
  return com::DispatchDriver(object.object(), false);
}

}  // namespace reader
