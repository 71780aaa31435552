// The profile manager: the profiles of the profiles file, read afresh at every call, so that a
// walk by index sees what an earlier step of it added or deleted. Adding and deleting go through
// the file's locked, atomic rewrite.
#pragma once

#include "platform/exchange/profiles_file.h"
#include "platform/profman/profman_object.h"

namespace profman {

class ProfileManager : public ProfmanObject {
 public:
  explicit ProfileManager(exchange::ProfilesFile file) : file_(std::move(file)) {}

 protected:
  com::Variant Call(com::DispId id, const Args& args) override;

 private:
  // A profile without services: its settings come when it is first configured.
  void Add(const QString& name);
  exchange::ProfilesFile file_;
};

}  // namespace profman
