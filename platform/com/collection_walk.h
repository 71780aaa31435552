// A late-bound collection walked by its 1-based Item, every read in the walk's guard: Count once,
// when the walk is made, and each item when the loop fetches it. A Count that fails reads as no
// items and an Item that fails as an empty holder, each leaving the error text as the guard's
// policy says; the loop goes on past a failed Item. An empty holder has no items.
#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>

#include "platform/com/dispatch_driver.h"
#include "platform/com/guard.h"

namespace com {

// How a walk fetches the item at an index; it raises what the call raises.
using ItemRead = std::function<DispatchDriver(DispatchDriver& collection, int32_t index)>;

// The usual Item: a method that takes the index alone.
ItemRead ItemMethod(DispId item);

class CollectionWalk {
 public:
  CollectionWalk(DispatchDriver& collection, DispId countMember, ItemRead itemRead, const Guard& guard,
                 QString* errorText = nullptr);

  int32_t count() const { return count_; }
  // Whether Count went through: a collection whose count failed offers no items, which is not
  // the same as an empty one.
  bool counted() const { return counted_; }

  // The indexes 1 to count, for a range-for.
  class IndexIterator {
   public:
    explicit IndexIterator(int32_t passed) : passed_(passed) {}
    int32_t operator*() const { return passed_ + 1; }
    IndexIterator& operator++() {
      ++passed_;
      return *this;
    }
    bool operator==(const IndexIterator&) const = default;

   private:
    int32_t passed_;  // items before this one: the end never needs an index beyond the range
  };
  IndexIterator begin() const { return IndexIterator(0); }
  IndexIterator end() const { return IndexIterator(std::max(count_, int32_t{0})); }

  // The item at the index; empty when the read failed.
  DispatchDriver ItemAt(int32_t index) const;

 private:
  DispatchDriver& collection_;
  ItemRead itemRead_;
  Guard guard_;
  QString* errorText_;
  int32_t count_ = 0;
  bool counted_ = false;
};

}  // namespace com
