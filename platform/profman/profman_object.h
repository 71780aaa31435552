// Base of the profile manager's objects: failures of the profiles file (a damaged file, a name
// taken, a position past the end) reach the caller as dispatch exceptions with their texts.
#pragma once

#include <vector>

#include "platform/com/dispatch_object.h"

namespace profman {

using Args = std::vector<com::Variant>;

class ProfmanObject : public com::DispatchObject {
 public:
  com::Variant Invoke(com::DispId id, com::CallKind kind, const Args& args) final;

 protected:
  virtual com::Variant Call(com::DispId id, const Args& args) = 0;

  [[noreturn]] static void MemberNotFound();
  // The argument at the index; raises the automation layer's "parameter not optional".
  static const com::Variant& Arg(const Args& args, size_t index);
};

}  // namespace profman
