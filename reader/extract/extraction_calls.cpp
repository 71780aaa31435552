/*
 * Thin GroupWise call wrappers: a save that passes a path to a dispatch method, and a guarded step
 * that also reports an out-of-memory refusal.
 */
#include "reader/extract/extraction_calls.h"

namespace reader {

void SaveTo(com::DispatchDriver& object, com::DispId member, const QString& path) {
  object.Method(member, com::VarType::Empty, {com::Variant::BStr(path)});
}

bool GuardedRefusal(const std::function<void()>& step, std::optional<QString>& refusal) {
  return Guarded([&] {
    try {
      step();
    } catch (const com::DispatchException& e) {
      // Only E_OUTOFMEMORY fills refusal; rethrowing still lets Guarded fail the step.
      if (e.code() == com::status::kOutOfMemory) refusal = e.ErrorMessage();
      throw;
    }
  });
}

}  // namespace reader
