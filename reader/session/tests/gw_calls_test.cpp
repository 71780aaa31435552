/*
 * Tests the guard rules that run a step, catch what it throws and return whether it ran through.
 * Dispatch and OLE failures write their message into the error text. A failure without a message
 * clears the text or leaves it, depending on the rule. A null text pointer makes the failure only
 * swallowed. Guarded lets std::bad_alloc pass on with the text untouched.
 */
#include "reader/session/gw_calls.h"

#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>

namespace reader::gw {
namespace {

TEST(GuardedCall, AFailureGivesItsTextAndATextlessOneClearsOrKeepsTheTextByRule) {
  struct Case {
    const char* name;
    std::function<void()> step;
    com::Guard rule;
    bool ran;
    QString text;
  } cases[] = {
      {"runs through", [] {}, com::guards::kTextlessClearsText, true, "before"},
      {"dispatch", [] { throw com::DispatchException("no such member"); }, com::guards::kTextlessKeepsText, false,
       "no such member"},
      {"ole", [] { throw com::OleException(com::status::kFail, "automation failed"); }, com::guards::kTextlessKeepsText,
       false, "automation failed"},
      {"other, session rule", [] { throw std::runtime_error("x"); }, com::guards::kTextlessClearsText, false, ""},
      {"other, extraction rule", [] { throw std::runtime_error("x"); }, com::guards::kTextlessKeepsText, false,
       "before"},
      {"base exception", [] { throw com::Exception(); }, com::guards::kTextlessClearsText, false, ""},
  };
  for (const Case& c : cases) {
    // The text starts as "before" each time, so clearing and keeping can be told apart.
    QString text = "before";
    EXPECT_EQ(c.rule(c.step, &text), c.ran) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    // Without an error text the failure is only swallowed.
    EXPECT_EQ(c.rule(c.step, nullptr), c.ran) << c.name;
  }
}

TEST(GuardedCall, MemoryExhaustionIsNotSwallowed) {
  QString text = "before";
  EXPECT_THROW(Guarded([] { throw std::bad_alloc(); }, &text), std::bad_alloc);
  EXPECT_EQ(text, "before");
}

}  // namespace
}  // namespace reader::gw
