#include "reader/extract/extraction_calls.h"

namespace reader {

void SaveTo(com::DispatchDriver& object, com::DispId member, const QString& path) {
  object.Method(member, com::VarType::Empty, {com::Variant::BStr(path)});
}

}  // namespace reader
