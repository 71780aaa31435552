/*
 * Serves dispatch calls from tables a test sets up: Invoke logs each call in calls before anything
 * else, so even a call that then throws is counted, raises for a member given to Fail, accepts
 * every property put silently, and otherwise asks the member's responder or raises
 * member-not-found. CallsOf and Fields read the log once the test has run.
 */
#include "builder/tests/fake_redemption.h"
#include "platform/members/outlook.h"

namespace fake {

com::Variant RedemptionObject::Invoke(com::DispId id, com::CallKind kind, const std::vector<com::Variant>& args) {
  calls.push_back({id, kind, args});
  if (auto failure = failures_.find(id); failure != failures_.end()) throw com::DispatchException(failure->second);
  if (kind == com::CallKind::PropertyPut) return {};
  if (auto answer = answers_.find(id); answer != answers_.end()) return answer->second(args);
  throw com::OleException(com::status::kMemberNotFound);
}

void RedemptionObject::Answer(com::DispId id, com::Variant value) {
  answers_[id] = [value](const std::vector<com::Variant>&) { return value; };
}

void RedemptionObject::AnswerWith(com::DispId id, RedemptionObject::Responder answer) { answers_[id] = std::move(answer); }

void RedemptionObject::Fail(com::DispId id, const QString& text) { failures_[id] = text; }

std::vector<Call> RedemptionObject::CallsOf(com::DispId id, com::CallKind kind) const {
  std::vector<Call> found;
  for (const Call& call : calls)
    if (call.id == id && call.kind == kind) found.push_back(call);
  return found;
}

std::map<int32_t, com::Variant> RedemptionObject::Fields() const {
  std::map<int32_t, com::Variant> fields;
  // The first argument of each put is the tag and the second its value; a later put of the same
  // tag replaces the earlier one.
  for (const Call& call : CallsOf(outlook::member::item::kProperty, com::CallKind::PropertyPut)) fields[call.args.at(0).ToI4()] = call.args.at(1);
  return fields;
}

}  // namespace fake
