// One late-bound step of a target operation, guarded on its own: a dispatch exception's message
// becomes the operation's error text, any other failure is dropped without a text.
#pragma once

#include <QString>
#include <exception>

#include "platform/com/error_text.h"
#include "platform/com/exceptions.h"

// True when the step went through.
template <typename Step>
bool GuardedStep(QString& errorText, Step step) {
  try {
    step();
    return true;
  } catch (const com::DispatchException& e) {
    errorText = com::GetDispatchExceptionText(&e);
  } catch (const com::Exception& e) {
    com::GetExceptionMessage(&e);
  } catch (const std::exception&) {
    // Not an automation failure: nothing the user could read, the step just failed.
  }
  return false;
}

// The same for steps whose failure leaves no text.
template <typename Step>
bool SilentStep(Step step) {
  QString ignored;
  return GuardedStep(ignored, step);
}
