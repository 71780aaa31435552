#include "platform/groupwise/objects/hooks.h"

#include <atomic>
#include <mutex>

namespace groupwise {
namespace {

struct KindFault {
  ObjectKind kind;
  com::DispId member;
  QString identity;
  testing::Fault fault;
};

struct ObjectFault {
  const com::DispatchObject* object;
  com::DispId member;
  testing::Fault fault;
};

struct Hooks {
  std::mutex mutex;
  // Read without the lock on every call, so that runs without hooks pay nothing for them.
  std::atomic<bool> anyFault{false};
  std::atomic<bool> logging{false};
  std::vector<KindFault> kindFaults;
  std::vector<ObjectFault> objectFaults;
  std::vector<testing::CallRecord> log;
};

Hooks& TheHooks() {
  static Hooks hooks;
  return hooks;
}

QString ArgumentText(const com::Variant& value) {
  switch (value.type()) {
    case com::VarType::Empty: return QStringLiteral("<empty>");
    case com::VarType::Null: return QStringLiteral("<null>");
    case com::VarType::Dispatch: return QStringLiteral("<object>");
    case com::VarType::ByteArray: return QStringLiteral("<%1 bytes>").arg(value.ToBytes().size());
    case com::VarType::VariantArray: return QStringLiteral("<array>");
    default: return value.ToString();
  }
}

}  // namespace

namespace hooks {

std::optional<testing::Fault> FindFault(const GwObject& object, com::DispId member) {
  Hooks& h = TheHooks();
  if (!h.anyFault.load(std::memory_order_relaxed)) return std::nullopt;
  std::lock_guard lock(h.mutex);
  for (const ObjectFault& f : h.objectFaults)
    if (f.object == &object && f.member == member) return f.fault;
  for (const KindFault& f : h.kindFaults)
    if (f.kind == object.kind() && f.member == member && (f.identity.isEmpty() || f.identity == object.identity()))
      return f.fault;
  return std::nullopt;
}

void RecordCall(const GwObject& object, com::DispId member, com::CallKind call, const std::vector<com::Variant>& args,
                const std::function<bool(size_t)>& isSecret) {
  Hooks& h = TheHooks();
  if (!h.logging.load(std::memory_order_relaxed)) return;
  testing::CallRecord record{object.kind(), object.identity(), member, call, {}, {}};
  for (size_t i = 0; i < args.size(); ++i) {
    record.argumentTypes.push_back(args[i].type());
    record.argumentValues.append(isSecret(i) ? QStringLiteral("********") : ArgumentText(args[i]));
  }
  std::lock_guard lock(h.mutex);
  h.log.push_back(std::move(record));
}

void ForgetObject(const GwObject* object) {
  Hooks& h = TheHooks();
  if (!h.anyFault.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(h.mutex);
  std::erase_if(h.objectFaults, [object](const ObjectFault& f) { return f.object == object; });
}

}  // namespace hooks

namespace testing {

void InjectFault(ObjectKind kind, com::DispId member, Fault fault, const QString& identity) {
  Hooks& h = TheHooks();
  std::lock_guard lock(h.mutex);
  h.kindFaults.push_back({kind, member, identity, std::move(fault)});
  h.anyFault = true;
}

void InjectFault(const com::DispatchObject* object, com::DispId member, Fault fault) {
  Hooks& h = TheHooks();
  std::lock_guard lock(h.mutex);
  h.objectFaults.push_back({object, member, std::move(fault)});
  h.anyFault = true;
}

void ClearFaults() {
  Hooks& h = TheHooks();
  std::lock_guard lock(h.mutex);
  h.kindFaults.clear();
  h.objectFaults.clear();
  h.anyFault = false;
}

void SetCallLogEnabled(bool enabled) { TheHooks().logging = enabled; }

std::vector<CallRecord> CallLog() {
  Hooks& h = TheHooks();
  std::lock_guard lock(h.mutex);
  return h.log;
}

void ClearCallLog() {
  Hooks& h = TheHooks();
  std::lock_guard lock(h.mutex);
  h.log.clear();
}

long LiveObjectCount() { return GwObject::LiveCount(); }

}  // namespace testing
}  // namespace groupwise
