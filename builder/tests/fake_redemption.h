// A scriptable stand-in for one Redemption object: answers from a table, raises where told and
// records every call, so tests can see exactly what the builder asked for.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/com/dispatch_object.h"
#include "platform/com/exceptions.h"

namespace fake {

struct Call {
  com::DispId id;
  com::CallKind kind;
  std::vector<com::Variant> args;
};

class RedemptionObject : public com::DispatchObject {
 public:
  using Responder = std::function<com::Variant(const std::vector<com::Variant>&)>;

  com::Variant Invoke(com::DispId id, com::CallKind kind, const std::vector<com::Variant>& args) override;

  void Answer(com::DispId id, com::Variant value);
  void AnswerWith(com::DispId id, Responder answer);
  // Every call of the member raises a dispatch exception with this text.
  void Fail(com::DispId id, const QString& text);

  std::vector<Call> CallsOf(com::DispId id, com::CallKind kind) const;
  // The values put through member 3 (one MAPI property each), by tag.
  std::map<int32_t, com::Variant> Fields() const;

  std::vector<Call> calls;

 private:
  std::map<com::DispId, Responder> answers_;
  std::map<com::DispId, QString> failures_;
};

}  // namespace fake
