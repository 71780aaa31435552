#include "platform/com/collection_walk.h"

namespace com {

// Calls the item member as a method with the index as a 4-byte integer, and wraps the dispatch
// result it asks for.
ItemRead ItemMethod(DispId item) {
  return [item](DispatchDriver& collection, int32_t index) {
    return DispatchDriver(collection.Method(item, VarType::Dispatch, {Variant::I4(index)}).ToDispatch());
  };
}

CollectionWalk::CollectionWalk(DispatchDriver& collection, DispId countMember, ItemRead itemRead, const Guard& guard,
                               QString* errorText)
    : collection_(collection), itemRead_(std::move(itemRead)), guard_(guard), errorText_(errorText) {
  // Count is read once. If the guard catches a failure, count_ stays 0, so begin equals end, and
  // counted_ records the failure.
  counted_ = guard_([&] { count_ = collection_.GetProperty(countMember, VarType::I4).ToI4(); }, errorText_);
}

DispatchDriver CollectionWalk::ItemAt(int32_t index) const {
  DispatchDriver item;
  // When the guard catches, item keeps its default empty holder.
  guard_([&] { item = itemRead_(collection_, index); }, errorText_);
  return item;
}

}  // namespace com
