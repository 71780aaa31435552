/*
 * Tests that Make enforces the type-to-alternative match, that the bag's typed reads convert or
 * fall back, and that Message equality compares embedded messages by contents.
 */
#include "formats/mapi/message.h"
#include "formats/mapi/prop_ids.h"

#include <gtest/gtest.h>

namespace mapi {
namespace {

TEST(PropValue, MakeRefusesDataOfAnotherType) {
  EXPECT_NO_THROW(PropValue::Make(PropType::SysTime, int64_t{5}));
  EXPECT_THROW(PropValue::Make(PropType::Unicode, int64_t{5}), std::invalid_argument);
  EXPECT_THROW(PropValue::Make(static_cast<PropType>(0x0099), std::monostate{}), std::invalid_argument);
}

TEST(PropertyBag, ReadsFallBackOnMissingOrOtherTypes) {
  PropertyBag bag;
  bag.Set(id::kSubject, PropValue::Unicode(u"Hello"));
  bag.Set(id::kMessageFlags, PropValue::Int32(9));
  // Byte 0x80 is the euro sign in code page 1252, so GetString must decode it to U+20AC.
  bag.Set(id::kDisplayTo, PropValue::String8("\x80uro"));
  EXPECT_EQ(bag.GetString(id::kSubject), u"Hello");
  EXPECT_EQ(bag.GetString(id::kDisplayTo), u"\u20acuro");
  EXPECT_EQ(bag.GetString(id::kMessageFlags, u"none"), u"none");
  // A Unicode value is never parsed as a number, so the fallback comes back.
  EXPECT_EQ(bag.GetInt32(id::kSubject, -1), -1);
  EXPECT_EQ(bag.GetInt32(id::kMessageFlags), 9);
}

TEST(Message, EqualityLooksIntoEmbeddedMessages) {
  auto inner = std::make_shared<Message>();
  inner->props.Set(id::kSubject, PropValue::Unicode(u"inner"));
  Message a;
  a.attachments.push_back({{}, inner});
  Message b;
  // b holds a copy of inner in its own shared_ptr, so equality must come from contents, and
  // changing b's copy leaves a's untouched.
  b.attachments.push_back({{}, std::make_shared<Message>(*inner)});
  EXPECT_EQ(a, b);
  b.attachments[0].embedded->props.Set(id::kSubject, PropValue::Unicode(u"other"));
  EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace mapi
