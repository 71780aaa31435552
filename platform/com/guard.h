// Running one late-bound step so that its failure ends the step and not the routine around it.
// What becomes of each kind of failure is the guard's policy; the layers keep different ones
// on purpose, each named below.
#pragma once

#include <QString>
#include <exception>
#include <new>
#include <utility>

#include "platform/com/error_text.h"
#include "platform/com/exceptions.h"

namespace com {

// What a guard does with one kind of failure.
enum class OnFailure {
  Propagates,  // not the step's to swallow: it goes on to the caller
  GivesText,   // ends the step; its message becomes the error text (empty when it has none)
  DropsText,   // ends the step; its message is taken and dropped, the error text stays
  ClearsText,  // ends the step; the error text is emptied
  KeepsText,   // ends the step; the error text stays as it was
};

namespace detail {

// Called only inside a handler, so that Propagates rethrows what was caught.
template <typename TakeText>
void SettleFailure(OnFailure rule, QString* errorText, TakeText takeText) {
  switch (rule) {
    case OnFailure::Propagates:
      throw;
    case OnFailure::GivesText: {
      QString text = takeText();
      if (errorText) *errorText = text;
      return;
    }
    case OnFailure::DropsText:
      takeText();
      return;
    case OnFailure::ClearsText:
      if (errorText) *errorText = QString();
      return;
    case OnFailure::KeepsText:
      return;
  }
}

inline QString NoText() { return {}; }

}  // namespace detail

struct Guard {
  OnFailure dispatch;         // a server member's DispatchException
  OnFailure ole;              // the automation layer's OleException
  OnFailure otherAutomation;  // any other com::Exception
  OnFailure outOfMemory;      // std::bad_alloc
  OnFailure otherStandard;    // any other std::exception
  OnFailure foreign;          // anything else thrown

  // True when the step went through. The error text, when one is given, changes only as the
  // policy says.
  template <typename Step>
  bool operator()(Step&& step, QString* errorText = nullptr) const {
    try {
      std::forward<Step>(step)();
      return true;
    } catch (const DispatchException& e) {
      detail::SettleFailure(dispatch, errorText, [&] { return GetDispatchExceptionText(&e); });
    } catch (const OleException& e) {
      detail::SettleFailure(ole, errorText, [&] { return GetExceptionMessage(&e); });
    } catch (const Exception& e) {
      detail::SettleFailure(otherAutomation, errorText, [&] { return GetExceptionMessage(&e); });
    } catch (const std::bad_alloc&) {
      detail::SettleFailure(outOfMemory, errorText, detail::NoText);
    } catch (const std::exception&) {
      detail::SettleFailure(otherStandard, errorText, detail::NoText);
    } catch (...) {
      detail::SettleFailure(foreign, errorText, detail::NoText);
    }
    return false;
  }
};

namespace guards {

using enum OnFailure;

// Mailwright's calls: an automation failure ends the step unread; anything else is a fault of
// ours and goes on.
inline constexpr Guard kAutomationOnly{DropsText, DropsText, Propagates, Propagates, Propagates, Propagates};

// The targets' steps: only a server member's description is worth showing the user; other
// automation and library failures end the step without a text; a foreign throw goes on.
inline constexpr Guard kDispatchTextOnly{GivesText, DropsText, DropsText, KeepsText, KeepsText, Propagates};

// Wellhead's session routines: every failure but memory exhaustion ends the step, and the last
// failure's text wins, an empty one for a failure that has none.
inline constexpr Guard kTextlessClearsText{GivesText, GivesText, ClearsText, Propagates, ClearsText, ClearsText};

// Wellhead's item extraction: the same, except that a failure without a text leaves the error
// text as it was.
inline constexpr Guard kTextlessKeepsText{GivesText, GivesText, KeepsText, Propagates, KeepsText, KeepsText};

}  // namespace guards

}  // namespace com
