// Base of every object of the stand-in: one call at a time per session, a clear dispatch
// exception after the session has closed, and engine failures turned into dispatch exceptions
// with the engine's text.
#pragma once

#include <memory>
#include <vector>

#include "platform/com/dispatch_object.h"
#include "platform/outlook/session_state.h"

namespace outlook {

using Args = std::vector<com::Variant>;

class OutlookObject : public com::DispatchObject {
 public:
  explicit OutlookObject(std::shared_ptr<SessionState> session) : session_(std::move(session)) {}
  ~OutlookObject() override;

  com::Variant Invoke(com::DispId id, com::CallKind kind, const Args& args) final;

  const std::shared_ptr<SessionState>& session() const { return session_; }

 protected:
  // Runs with the session locked and logged on (unless AnswersLoggedOff says otherwise).
  virtual com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) = 0;
  virtual bool AnswersLoggedOff(com::DispId, com::CallKind) const { return false; }

  [[noreturn]] static void MemberNotFound();
  // The argument at the index; raises the automation layer's "parameter not optional".
  static const com::Variant& Arg(const Args& args, size_t index);

 private:
  std::shared_ptr<SessionState> session_;
};

}  // namespace outlook
