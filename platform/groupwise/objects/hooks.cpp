/*
 * Connects GwObject to one shared call-hook store. That store holds faults aimed at a single
 * object, faults aimed at a kind of object, and the call log. Invoke and the destructor reach it
 * through the hooks functions. Tests use the testing functions to inject and clear faults, switch
 * and read the log, and read the live object count.
 */
#include "platform/groupwise/objects/hooks.h"

#include "platform/com/call_hooks.h"

namespace groupwise {
namespace {

// A fault aimed at an object kind and member; an empty identity matches every object of that kind.
struct KindFault {
  ObjectKind kind;
  com::DispId member;
  QString identity;
  testing::Fault fault;
};

using Hooks = com::CallHooks<testing::Fault, KindFault, testing::CallRecord>;

Hooks& TheHooks() {
  // A function-local static is created on first use, which C++ makes thread-safe.
  static Hooks hooks;
  return hooks;
}

}  // namespace

namespace hooks {

std::optional<testing::Fault> FindFault(const GwObject& object, com::DispId member) {
  return TheHooks().Find(
      &object, member, [](const testing::Fault&) { return true; },
      [&](const KindFault& f) {
        // The identity is compared only when the fault names one.
        return f.kind == object.kind() && f.member == member && (f.identity.isEmpty() || f.identity == object.identity());
      });
}

void RecordCall(const GwObject& object, com::DispId member, com::CallKind call, const std::vector<com::Variant>& args,
                const std::function<bool(size_t)>& isSecret) {
  Hooks& h = TheHooks();
  // It returns before any argument text is built when logging is off.
  if (!h.logging()) return;
  testing::CallRecord record{object.kind(), object.identity(), member, call, {}, {}};
  for (size_t i = 0; i < args.size(); ++i) {
    record.argumentTypes.push_back(args[i].type());
    // A secret argument keeps its recorded type, but its value is replaced by asterisks.
    record.argumentValues.append(isSecret(i) ? QStringLiteral("********") : com::CallArgumentText(args[i]));
  }
  h.Record(std::move(record));
}

// Called from the destructor, so an object later made at the same address does not pick up these
// faults.
void ForgetObject(const GwObject* object) { TheHooks().ForgetObject(object); }

}  // namespace hooks

namespace testing {

void InjectFault(ObjectKind kind, com::DispId member, Fault fault, const QString& identity) {
  TheHooks().AddKindFault({kind, member, identity, std::move(fault)});
}

void InjectFault(const com::DispatchObject* object, com::DispId member, Fault fault) {
  TheHooks().AddObjectFault(object, member, std::move(fault));
}

void ClearFaults() { TheHooks().ClearFaults(); }

void SetCallLogEnabled(bool enabled) { TheHooks().SetLogging(enabled); }

std::vector<CallRecord> CallLog() { return TheHooks().Log(); }

void ClearCallLog() { TheHooks().ClearLog(); }

long LiveObjectCount() { return GwObject::LiveCount(); }

}  // namespace testing
}  // namespace groupwise
