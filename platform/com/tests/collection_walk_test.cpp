/*
 * Tests CollectionWalk against a fake collection whose Count and Item members can be made to
 * raise. The table test runs a walk under kTextlessClearsText and checks four things: which items
 * were fetched, what count() and counted() report, and what the error text ends as. The second
 * test changes only the guard, showing that the policy, not the walk, decides whether a failure is
 * swallowed or reaches the caller.
 */
#include "platform/com/collection_walk.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace com {
namespace {

// Collection treats kCount specially and takes any other id as Item, while Element ignores the id
// altogether.
constexpr DispId kCount = 7;
constexpr DispId kItem = 0;
constexpr DispId kNumber = 1;

class Element : public DispatchObject {
 public:
  explicit Element(int32_t number) : number_(number) {}
  Variant Invoke(DispId, CallKind, const std::vector<Variant>&) override { return Variant::I4(number_); }

 private:
  int32_t number_;
};

// Count answers `count` or raises; Item raises at `failingIndex` and otherwise gives an element
// that carries its index.
class Collection : public DispatchObject {
 public:
  // failingIndex is compared with the index the walk passes to Item, and the walk yields 1 to
  // count. So 0 never matches, and with it no item fails.
  Collection(std::optional<int32_t> count, int32_t failingIndex) : count_(count), failingIndex_(failingIndex) {}
  Variant Invoke(DispId id, CallKind, const std::vector<Variant>& args) override {
    if (id == kCount) {
      if (!count_) throw DispatchException(QStringLiteral("no count"));
      return Variant::I4(*count_);
    }
    // If Item is called without an argument, args.at(0) throws std::out_of_range, which the guard
    // treats as a standard failure.
    const int32_t index = args.at(0).ToI4();
    if (index == failingIndex_) throw DispatchException(QStringLiteral("no item %1").arg(index));
    return Variant::Dispatch(std::make_shared<Element>(index));
  }

 private:
  std::optional<int32_t> count_;
  int32_t failingIndex_;
};

// What a walk saw: the numbers of the items fetched (0 for an empty holder) and the text left.
TEST(CollectionWalk, CountsAndFetchesAsTheCallersRelyOn) {
  // counted is false only when Count raised. A zero or negative count still counts as counted and
  // yields no items, and count() then reports the value unchanged: -2 comes back as -2.
  struct Case {
    const char* name;
    bool empty;
    std::optional<int32_t> count;
    int32_t failingIndex;
    std::vector<int32_t> seen;
    QString text;
    bool counted;
  } cases[] = {
      {"empty holder", true, 3, 0, {}, "before", true},
      {"no items", false, 0, 0, {}, "before", true},
      {"negative count", false, -2, 0, {}, "before", true},
      {"failing Count", false, std::nullopt, 0, {}, "no count", false},
      {"all items", false, 3, 0, {1, 2, 3}, "before", true},
      {"failing Item in the middle", false, 3, 2, {1, 0, 3}, "no item 2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DispatchDriver collection;
    if (!c.empty) collection.AttachDispatch(std::make_shared<Collection>(c.count, c.failingIndex));
    QString text = "before";
    CollectionWalk walk(collection, kCount, ItemMethod(kItem), guards::kTextlessClearsText, &text);
    std::vector<int32_t> seen;
    for (int32_t index : walk) {
      DispatchDriver item = walk.ItemAt(index);
      // A failed Item leaves an empty driver, recorded here as 0. With failingIndex 2 the walk
      // sees 1, 0, 3, and the text ends as that item's description, so the walk carries on past a
      // failing item.
      seen.push_back(item.IsEmpty() ? 0 : item.GetProperty(kNumber, VarType::I4).ToI4());
    }
    EXPECT_EQ(seen, c.seen);
    // An empty holder reports a count of 0 whatever the fake would answer, because Count is never
    // asked.
    EXPECT_EQ(walk.count(), c.count && !c.empty ? *c.count : 0);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(walk.counted(), c.counted);
  }
}

TEST(CollectionWalk, TheGuardDecidesWhatAFailureLeaves) {
  DispatchDriver collection(std::make_shared<Collection>(std::nullopt, 0));
  QString text = "before";
  // kAutomationOnly drops the DispatchException raised by Count, so the count is 0 and the text is
  // untouched.
  CollectionWalk walk(collection, kCount, ItemMethod(kItem), guards::kAutomationOnly, &text);
  EXPECT_EQ(walk.count(), 0);
  EXPECT_EQ(text, "before");
  const Guard propagates{OnFailure::Propagates, OnFailure::Propagates, OnFailure::Propagates,
                         OnFailure::Propagates, OnFailure::Propagates, OnFailure::Propagates};
  // With every kind set to propagate, Count's exception escapes the constructor, which shows that
  // counting happens during construction.
  EXPECT_THROW(CollectionWalk(collection, kCount, ItemMethod(kItem), propagates), DispatchException);
}

}  // namespace
}  // namespace com
