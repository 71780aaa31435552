/*
 * Every call from the automation layer passes through Invoke. It takes the session's lock, lets
 * the hooks record the call or fault it, and checks the logon unless the subclass exempts the
 * member. It then hands the call to the subclass's Call and turns standard exceptions into
 * dispatch exceptions.
 */
#include "platform/outlook/outlook_object.h"

#include "platform/com/exceptions.h"
#include "platform/outlook/hooks.h"

namespace outlook {

// Tells the hooks to forget this object's address before it goes away.
OutlookObject::~OutlookObject() { hooks::ForgetObject(this); }

com::Variant OutlookObject::Invoke(com::DispId id, com::CallKind kind, const Args& args) {
  std::lock_guard lock(session_->mutex);
  hooks::RecordCall(*this, id, kind, args);
  // A fault the hooks apply ends the call with an empty result, before the logon check and before
  // Call runs.
  if (hooks::ApplyFault(*this, id, args)) return {};
  if (!AnswersLoggedOff(id, kind)) session_->CheckLoggedOn();
  try {
    return Call(id, kind, args);
  } catch (const com::Exception&) {
    // Automation exceptions pass on unchanged; only other standard exceptions are wrapped.
    throw;
  } catch (const std::exception& e) {
    // Engine failures (damaged or full files, unwritable paths) reach the caller as texts.
    throw com::DispatchException(QString::fromUtf8(e.what()));
  }
}

void OutlookObject::MemberNotFound() { throw com::OleException(com::status::kMemberNotFound); }

const com::Variant& OutlookObject::Arg(const Args& args, size_t index) {
  // A missing trailing argument raises the automation status instead of indexing past the end.
  if (index >= args.size()) throw com::OleException(com::status::kParamNotOptional);
  return args[index];
}

}  // namespace outlook
