/*
 * Tests three things: how DispatchDriver holds, coerces and releases; how SafeReleaseDispatch
 * swallows a raising release; and the ProgID registry's creation path, including injected
 * failures. Counter answers id 1 with its call count as a string, raises a DispatchException on id
 * 2, and raises an OleException on any other id.
 */
#include "platform/com/dispatch_driver.h"

#include <gtest/gtest.h>

#include "platform/com/error_text.h"
#include "platform/com/prog_id_registry.h"

namespace com {
namespace {

class Counter : public DispatchObject {
 public:
  int calls = 0;
  bool raiseOnRelease = false;
  Variant Invoke(DispId id, CallKind, const std::vector<Variant>&) override {
    ++calls;
    if (id == 1) return Variant::BStr(QString::number(calls));
    if (id == 2) throw DispatchException(QStringLiteral("member failed"));
    throw OleException(status::kMemberNotFound);
  }
  // An owning holder's release reaches OnRelease, so setting raiseOnRelease exercises a release
  // that fails.
  void OnRelease() override {
    if (raiseOnRelease) throw DispatchException(QStringLiteral("release failed"));
  }
};

TEST(DispatchDriver, EmptyHolderDoesNothing) {
  DispatchDriver empty;
  // Calling through an empty holder gives an empty Variant instead of raising, and releasing it
  // twice is harmless.
  EXPECT_TRUE(empty.Method(1, VarType::BStr).IsEmpty());
  EXPECT_NO_THROW(empty.ReleaseDispatch());
  EXPECT_NO_THROW(empty.ReleaseDispatch());
}

TEST(DispatchDriver, CoercesResultsAndPassesFailuresThrough) {
  auto object = std::make_shared<Counter>();
  DispatchDriver d(object);
  // The string "1" returned by the first call comes back coerced to the I4 value 1.
  EXPECT_EQ(d.GetProperty(1, VarType::I4).ToI4(), 1);
  EXPECT_THROW(d.Method(2, VarType::Empty), DispatchException);
  EXPECT_THROW(d.Method(3, VarType::Empty), OleException);
}

TEST(DispatchDriver, NonOwningWrapperNeverReleases) {
  auto object = std::make_shared<Counter>();
  object->raiseOnRelease = true;
  {
    // Passing false makes a non-owning wrapper. Neither its release nor its destruction reaches
    // OnRelease, so the raising object is still there for the owner below.
    DispatchDriver wrapper(object, false);
    EXPECT_NO_THROW(wrapper.ReleaseDispatch());
  }
  DispatchDriver owner(object);
  // An owning release lets the exception through, yet the holder is emptied all the same.
  EXPECT_THROW(owner.ReleaseDispatch(), DispatchException);
  EXPECT_TRUE(owner.IsEmpty());
}

TEST(SafeReleaseDispatch, SwallowsAReleaseThatRaisesAndEmptiesTheHolder) {
  auto object = std::make_shared<Counter>();
  object->raiseOnRelease = true;
  DispatchDriver holder(object);
  EXPECT_NO_THROW(SafeReleaseDispatch(holder));
  EXPECT_TRUE(holder.IsEmpty());
  EXPECT_NO_THROW(SafeReleaseDispatch(holder));
}

TEST(ProgIdRegistry, CreatesRegisteredObjectsAndReportsFailures) {
  // LiveCount is checked around the block to show that the created object is freed when its holder
  // leaves scope.
  long before = DispatchObject::LiveCount();
  RegisterProgId("Test.Counter", [] { return std::make_shared<Counter>(); });
  {
    DispatchDriver d;
    ASSERT_TRUE(d.CreateDispatch("Test.Counter"));
    EXPECT_EQ(DispatchObject::LiveCount(), before + 1);
  }
  EXPECT_EQ(DispatchObject::LiveCount(), before);

  // reason receives the OleException from a failed CreateDispatch. Its text comes from the status
  // table unless the exception carries its own.
  OleException reason;
  DispatchDriver d;
  EXPECT_FALSE(d.CreateDispatch("Test.Missing", &reason));
  EXPECT_EQ(reason.status(), status::kClassNotRegistered);
  EXPECT_EQ(reason.ErrorMessage(), "Class not registered\r\n");

  SetCreateFailure("Test.Counter", OleException(status::kFail, "chosen text.\r\n"));
  EXPECT_FALSE(d.CreateDispatch("Test.Counter", &reason));
  EXPECT_EQ(reason.ErrorMessage(), "chosen text.\r\n");
  // Clearing the injected failure lets the factory work again. The ProgID is then unregistered so
  // later tests find no leftover entry.
  SetCreateFailure("Test.Counter", std::nullopt);
  EXPECT_TRUE(d.CreateDispatch("Test.Counter"));
  UnregisterProgId("Test.Counter");
}

}  // namespace
}  // namespace com
