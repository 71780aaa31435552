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
    TextlessFailure rule;
    bool ran;
    QString text;
  } cases[] = {
      {"runs through", [] {}, TextlessFailure::ClearsText, true, "before"},
      {"dispatch", [] { throw com::DispatchException("no such member"); }, TextlessFailure::KeepsText, false,
       "no such member"},
      {"ole", [] { throw com::OleException(com::status::kFail, "automation failed"); }, TextlessFailure::KeepsText,
       false, "automation failed"},
      {"other, session rule", [] { throw std::runtime_error("x"); }, TextlessFailure::ClearsText, false, ""},
      {"other, extraction rule", [] { throw std::runtime_error("x"); }, TextlessFailure::KeepsText, false, "before"},
      {"base exception", [] { throw com::Exception(); }, TextlessFailure::ClearsText, false, ""},
  };
  for (const Case& c : cases) {
    QString text = "before";
    EXPECT_EQ(Guarded(&text, c.step, c.rule), c.ran) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    // Without an error text the failure is only swallowed.
    EXPECT_EQ(Guarded(nullptr, c.step, c.rule), c.ran) << c.name;
  }
}

TEST(GuardedCall, MemoryExhaustionIsNotSwallowed) {
  QString text = "before";
  EXPECT_THROW(Guarded(&text, [] { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_EQ(text, "before");
}

}  // namespace
}  // namespace reader::gw
