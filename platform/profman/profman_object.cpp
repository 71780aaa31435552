/*
 * Runs every member call of the profile manager's objects through Call inside Invoke. Automation
 * exceptions pass through unchanged, and any other standard exception becomes a dispatch exception
 * carrying its what() text; the call kind is ignored.
 */
#include "platform/profman/profman_object.h"

#include <exception>

#include "platform/com/exceptions.h"

namespace profman {

com::Variant ProfmanObject::Invoke(com::DispId id, com::CallKind, const Args& args) {
  try {
    return Call(id, args);
  } catch (const com::Exception&) {
    throw;
  } catch (const std::exception& e) {
    throw com::DispatchException(QString::fromUtf8(e.what()));
  }
}

void ProfmanObject::MemberNotFound() { throw com::OleException(com::status::kMemberNotFound); }

const com::Variant& ProfmanObject::Arg(const Args& args, size_t index) {
  if (index >= args.size()) throw com::OleException(com::status::kParamNotOptional);
  return args[index];
}

}  // namespace profman
