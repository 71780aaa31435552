/*
 * Checks each named guard policy against one thrower of every failure kind, then against a step
 * that succeeds. Each case lists, per kind, the text left afterwards, or no value when the guard
 * must rethrow. The try around the call tells the two outcomes apart.
 */
#include "platform/com/guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace com {
namespace {

// Each named guard against every kind of failure: the error text it leaves, or none when the
// failure goes on to the caller.
TEST(Guard, EachNamedPolicyTreatsEveryKindOfFailureAsItsLayerExpects) {
  // The order matters: index k here matches failureNames[k] and left[k] in every case.
  const std::function<void()> failures[] = {
      [] { throw DispatchException("server says"); },
      [] { throw OleException(status::kFail, "layer says"); },
      [] { throw Exception(); },
      [] { throw std::bad_alloc(); },
      [] { throw std::runtime_error("library"); },
      [] { throw 7; },
  };
  const char* const failureNames[] = {"dispatch", "OLE", "other automation", "memory", "standard", "foreign"};
  using Left = std::optional<QString>;
  const Left propagates;
  struct Case {
    const char* name;
    Guard guard;
    Left left[6];
  } cases[] = {
      {"automation only", guards::kAutomationOnly,
       {"before", "before", propagates, propagates, propagates, propagates}},
      {"dispatch text only", guards::kDispatchTextOnly,
       {"server says", "before", "before", "before", "before", propagates}},
      {"textless clears text", guards::kTextlessClearsText,
       {"server says", "layer says", "", propagates, "", ""}},
      {"textless keeps text", guards::kTextlessKeepsText,
       {"server says", "layer says", "before", propagates, "before", "before"}},
  };
  for (const Case& c : cases) {
    for (int kind = 0; kind < 6; ++kind) {
      SCOPED_TRACE(std::string(c.name) + ", " + failureNames[kind]);
      QString text = "before";
      bool propagated = false;
      try {
        // A swallowed failure must return false. A rethrow skips this expectation and sets
        // propagated instead.
        EXPECT_FALSE(c.guard(failures[kind], &text));
      } catch (...) {
        propagated = true;
      }
      EXPECT_EQ(propagated, !c.left[kind].has_value());
      if (c.left[kind]) {
        EXPECT_EQ(text, *c.left[kind]);
      }
    }
    // Under every policy, a step that returns normally gives true and leaves the text untouched.
    QString text = "before";
    EXPECT_TRUE(c.guard([] {}, &text)) << c.name;
    EXPECT_EQ(text, "before") << c.name;
  }
}

}  // namespace
}  // namespace com
