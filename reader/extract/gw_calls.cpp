/*
 * Thin readers of GroupWise dispatch members, each asking for one variant type and converting the
 * result. None catches, so a failure reaches the caller's guard.
 */
#include "reader/extract/gw_calls.h"

namespace reader {

QString ReadText(com::DispatchDriver& object, com::DispId member) {
  return object.GetProperty(member, com::VarType::BStr).ToString();
}

int32_t ReadLong(com::DispatchDriver& object, com::DispId member) {
  return object.GetProperty(member, com::VarType::I4).ToI4();
}

double ReadDate(com::DispatchDriver& object, com::DispId member) {
  // The value is an OLE automation date, a double counting days.
  return object.GetProperty(member, com::VarType::Date).ToDate();
}

bool ReadBool(com::DispatchDriver& object, com::DispId member) {
  return object.GetProperty(member, com::VarType::Bool).ToBool();
}

com::DispatchDriver ReadObject(com::DispatchDriver& object, com::DispId member) {
  return com::DispatchDriver(object.GetProperty(member, com::VarType::Dispatch).ToDispatch());
}

com::DispatchDriver ItemAt(com::DispatchDriver& collection, int32_t index) {
  // Calls member 0 of the collection with the index and wraps the returned element in a new
  // holder.
  return com::DispatchDriver(collection.Method(0, com::VarType::Dispatch, {com::Variant::I4(index)}).ToDispatch());
}

void SaveTo(com::DispatchDriver& object, com::DispId member, const QString& path) {
  object.Method(member, com::VarType::Empty, {com::Variant::BStr(path)});
}

}  // namespace reader
