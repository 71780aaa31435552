// How Wellhead calls GroupWise, in the session's routines and in the item extraction alike:
// every call runs in a guard of its own, and a failed call leaves its result empty (no object,
// empty text, 0, FALSE) while the routine goes on.
#pragma once

#include <QString>
#include <new>
#include <optional>

#include "platform/com/dispatch_driver.h"
#include "platform/com/error_text.h"
#include "platform/com/exceptions.h"
#include "platform/members/groupwise.h"

namespace reader {
// The GroupWise members the routines call, by object kind.
namespace member = groupwise::member;
}  // namespace reader

namespace reader::gw {

// What a failure that carries no text (neither a dispatch nor an OLE exception) does to the
// error text: the session's routines replace it with nothing, so that the last failure wins;
// the item extraction leaves it as it was.
enum class TextlessFailure { ClearsText, KeepsText };

// Runs one step. A dispatch exception gives its description, an OLE exception its message; the
// text replaces *errorText when one is given. True when the step ran through. Memory
// exhaustion is no failure of a GroupWise member and is not swallowed.
template <typename Step>
bool Guarded(QString* errorText, Step&& step, TextlessFailure textless = TextlessFailure::ClearsText) {
  std::optional<QString> text;
  try {
    step();
    return true;
  } catch (const com::DispatchException& e) {
    text = com::GetDispatchExceptionText(&e);
  } catch (const com::OleException& e) {
    text = com::GetExceptionMessage(&e);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    if (textless == TextlessFailure::ClearsText) text = QString();
  }
  if (errorText && text) *errorText = *text;
  return false;
}

// The reads below raise what the call raises; run them inside Guarded.
com::DispatchDriver GetObject(com::DispatchDriver& from, com::DispId member);
QString GetText(com::DispatchDriver& from, com::DispId member);
int GetLong(com::DispatchDriver& from, com::DispId member);
// 1 for TRUE, 0 for FALSE.
int GetBool(com::DispatchDriver& from, com::DispId member);
double GetDate(com::DispatchDriver& from, com::DispId member);
// Item of a collection by its 1-based index.
com::DispatchDriver ItemAt(com::DispatchDriver& collection, int index);

}  // namespace reader::gw
