/*
 * Checks Variant::ConvertTo in two ways: table cases of coercions that succeed, and conversions
 * that must raise an OleException with a given status. Also checks that IsNoObject covers the
 * empty, Null and null-dispatch values.
 */
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include "platform/com/exceptions.h"

namespace com {
namespace {

TEST(Variant, CoercesAsTheAutomationLibraryDoes) {
  // Cases to note: doubles round half to even (2.5 gives 2, 3.5 gives 4), true becomes -1, and
  // Empty becomes 0 or an empty string. Strings are trimmed before parsing, and a date's
  // fractional part is its time of day, so .5 gives noon.
  struct Case {
    Variant in;
    VarType to;
    Variant out;
  } cases[] = {
      {Variant::I2(7), VarType::I4, Variant::I4(7)},
      {Variant::R8(2.5), VarType::I4, Variant::I4(2)},  // half to even
      {Variant::R8(3.5), VarType::I4, Variant::I4(4)},
      {Variant::BStr(" 42 "), VarType::I4, Variant::I4(42)},
      {Variant::Bool(true), VarType::I4, Variant::I4(-1)},
      {Variant(), VarType::I4, Variant::I4(0)},
      {Variant::I4(0), VarType::Bool, Variant::Bool(false)},
      {Variant::BStr("True"), VarType::Bool, Variant::Bool(true)},
      {Variant::I4(12), VarType::BStr, Variant::BStr("12")},
      {Variant(), VarType::BStr, Variant::BStr("")},
      {Variant::Date(45000.5), VarType::BStr, Variant::BStr("3/15/2023 12:00:00 PM")},
      {Variant::BStr("3/15/2023"), VarType::Date, Variant::Date(45000.0)},
      {Variant::I4(45000), VarType::Date, Variant::Date(45000.0)},
      {Variant(), VarType::Dispatch, Variant::Dispatch(nullptr)},
  };
  for (const auto& c : cases) {
    // The message prints both types as numbers so that a failing case can be found.
    EXPECT_EQ(c.in.ConvertTo(c.to), c.out) << static_cast<int>(c.in.type()) << " -> " << static_cast<int>(c.to);
  }
}

TEST(Variant, RaisesWhenNoFormOfTheTypeExists) {
  // Returns true only when an OleException with the expected status is raised. No exception, or a
  // different status, gives false, and any other exception type escapes the lambda.
  auto raises = [](const Variant& v, VarType to, int32_t code) {
    try {
      v.ConvertTo(to);
    } catch (const OleException& e) {
      return e.status() == code;
    }
    return false;
  };
  EXPECT_TRUE(raises(Variant::BStr("abc"), VarType::I4, status::kTypeMismatch));
  EXPECT_TRUE(raises(Variant::BStr("not a date"), VarType::Date, status::kTypeMismatch));
  // Values too large for the target type give kOverflow, while text that cannot be parsed gives
  // kTypeMismatch.
  EXPECT_TRUE(raises(Variant::I8(1LL << 40), VarType::I4, status::kOverflow));
  EXPECT_TRUE(raises(Variant::I4(70000), VarType::I2, status::kOverflow));
  EXPECT_TRUE(raises(Variant::BStr("x"), VarType::Dispatch, status::kTypeMismatch));
}

TEST(Variant, NoObjectCoversEmptyNullAndNullDispatch) {
  EXPECT_TRUE(Variant().IsNoObject());
  EXPECT_TRUE(Variant::Null().IsNoObject());
  EXPECT_TRUE(Variant::Dispatch(nullptr).IsNoObject());
  // A zero integer is still a value, not a missing object.
  EXPECT_FALSE(Variant::I4(0).IsNoObject());
}

}  // namespace
}  // namespace com
