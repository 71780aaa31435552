#include "platform/outlook/hooks.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "platform/outlook/objects.h"
#include "platform/outlook/testing.h"

namespace outlook {
namespace {

using testing::ObjectKind;

struct KindFault {
  ObjectKind kind;
  com::DispId member;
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

ObjectKind KindOf(const OutlookObject& object) {
  if (dynamic_cast<const Session*>(&object)) return ObjectKind::Session;
  if (dynamic_cast<const Stores*>(&object)) return ObjectKind::Stores;
  if (dynamic_cast<const StoreObject*>(&object)) return ObjectKind::Store;
  if (dynamic_cast<const Folder*>(&object)) return ObjectKind::Folder;
  if (dynamic_cast<const Folders*>(&object)) return ObjectKind::Folders;
  if (dynamic_cast<const Items*>(&object)) return ObjectKind::Items;
  if (dynamic_cast<const Item*>(&object)) return ObjectKind::Item;
  if (dynamic_cast<const Attachments*>(&object)) return ObjectKind::Attachments;
  if (dynamic_cast<const AttachmentObject*>(&object)) return ObjectKind::Attachment;
  if (dynamic_cast<const Recipients*>(&object)) return ObjectKind::Recipients;
  if (dynamic_cast<const RecipientObject*>(&object)) return ObjectKind::Recipient;
  if (dynamic_cast<const AddressBook*>(&object)) return ObjectKind::AddressBook;
  return ObjectKind::DateConverter;
}

// The password arguments of the logons and of adding a file to a profile.
bool IsSecret(ObjectKind kind, com::DispId member, size_t index) {
  if (kind == ObjectKind::Session) return (member == 0x6002001F && index == 3) || (member == 0x6002003E && index == 2);
  if (kind == ObjectKind::Stores) return member == 0x6002000E && index == 3;
  return false;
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

bool Hits(const testing::Fault& fault, const std::vector<com::Variant>& args) { return !fault.when || fault.when(args); }

}  // namespace

namespace hooks {

bool ApplyFault(const OutlookObject& object, com::DispId member, const std::vector<com::Variant>& args) {
  Hooks& h = TheHooks();
  if (!h.anyFault.load(std::memory_order_relaxed)) return false;
  std::optional<testing::Fault> hit;
  {
    std::lock_guard lock(h.mutex);
    for (const ObjectFault& f : h.objectFaults) {
      if (!hit && f.object == &object && f.member == member && Hits(f.fault, args)) hit = f.fault;
    }
    const ObjectKind kind = KindOf(object);
    for (const KindFault& f : h.kindFaults) {
      if (!hit && f.kind == kind && f.member == member && Hits(f.fault, args)) hit = f.fault;
    }
  }
  if (!hit) return false;
  switch (hit->type) {
    case testing::FaultType::DispatchError: throw com::DispatchException(hit->text);
    case testing::FaultType::OleError: throw com::OleException(hit->status);
    case testing::FaultType::NoObject: return true;
  }
  return false;
}

void RecordCall(const OutlookObject& object, com::DispId member, com::CallKind kind,
                const std::vector<com::Variant>& args) {
  Hooks& h = TheHooks();
  if (!h.logging.load(std::memory_order_relaxed)) return;
  testing::CallRecord record{KindOf(object), member, kind, {}};
  for (size_t i = 0; i < args.size(); ++i) {
    const QString text = ArgumentText(args[i]);
    record.arguments.append(IsSecret(record.kind, member, i) && !text.isEmpty() ? QStringLiteral("********") : text);
  }
  std::lock_guard lock(h.mutex);
  h.log.push_back(std::move(record));
}

void ForgetObject(const OutlookObject* object) {
  Hooks& h = TheHooks();
  if (!h.anyFault.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(h.mutex);
  std::erase_if(h.objectFaults, [object](const ObjectFault& f) { return f.object == object; });
}

}  // namespace hooks

namespace testing {

void InjectFault(ObjectKind kind, com::DispId member, Fault fault) {
  Hooks& h = TheHooks();
  std::lock_guard lock(h.mutex);
  h.kindFaults.push_back({kind, member, std::move(fault)});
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

}  // namespace testing
}  // namespace outlook
