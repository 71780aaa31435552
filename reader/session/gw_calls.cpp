/*
 * Typed readers of GroupWise members: each asks the dispatch object for one property coerced to a
 * single variant type and converts the result, raising whatever the call raises so that callers
 * wrap it in Guarded. Collections are read through their Item member by 1-based index, one item at
 * a time or as a walk.
 */
#include "reader/session/gw_calls.h"

namespace reader::gw {

com::DispatchDriver GetObject(com::DispatchDriver& from, com::DispId member) {
  return com::DispatchDriver(from.GetProperty(member, com::VarType::Dispatch).ToDispatch());
}

QString GetText(com::DispatchDriver& from, com::DispId member) {
  return from.GetProperty(member, com::VarType::BStr).ToString();
}

int GetLong(com::DispatchDriver& from, com::DispId member) {
  return from.GetProperty(member, com::VarType::I4).ToI4();
}

int GetBool(com::DispatchDriver& from, com::DispId member) {
  return from.GetProperty(member, com::VarType::Bool).ToBool() ? 1 : 0;
}

double GetDate(com::DispatchDriver& from, com::DispId member) {
  return from.GetProperty(member, com::VarType::Date).ToDate();
}

com::DispatchDriver ItemAt(com::DispatchDriver& collection, int index) {
  return com::ItemMethod(member::kCollectionItem)(collection, index);
}

// The walk reads its length from countMember and each item through Item, every read inside the
// given guard.
com::CollectionWalk Items(com::DispatchDriver& collection, com::DispId countMember, const com::Guard& guard,
                          QString* errorText) {
  return com::CollectionWalk(collection, countMember, com::ItemMethod(member::kCollectionItem), guard, errorText);
}

}  // namespace reader::gw
