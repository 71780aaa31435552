/*
 * Test hooks for the Outlook objects. A single process-wide CallHooks instance holds faults aimed
 * at one object or at every object of a kind, together with an optional call log. ApplyFault and
 * RecordCall are what a member call passes through. KindOf maps an object to its kind by trying
 * dynamic casts in turn. The testing functions add and clear faults and switch, read and clear the
 * log.
 */
#include "platform/outlook/hooks.h"

#include <optional>

#include "platform/com/call_hooks.h"
#include "platform/members/outlook.h"
#include "platform/outlook/objects.h"
#include "platform/outlook/profile_objects.h"
#include "platform/outlook/testing.h"

namespace outlook {
namespace {

using testing::ObjectKind;

// A fault for every object of one kind on one member, as opposed to a fault held for a single
// object.
struct KindFault {
  ObjectKind kind;
  com::DispId member;
  testing::Fault fault;
};

using Hooks = com::CallHooks<testing::Fault, KindFault, testing::CallRecord>;

Hooks& TheHooks() {
  // A function-local static: built on first use and shared by every caller in the process.
  static Hooks hooks;
  return hooks;
}

ObjectKind KindOf(const OutlookObject& object) {
  // Any object that matches none of the listed classes is reported as DateConverter.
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
  if (dynamic_cast<const AddressList*>(&object)) return ObjectKind::AddressList;
  if (dynamic_cast<const AddressEntries*>(&object)) return ObjectKind::AddressEntries;
  if (dynamic_cast<const AddressEntry*>(&object)) return ObjectKind::AddressEntry;
  if (dynamic_cast<const ExchangeConnection*>(&object)) return ObjectKind::ExchangeConnection;
  if (dynamic_cast<const ExchangeHelper*>(&object)) return ObjectKind::ExchangeHelper;
  if (dynamic_cast<const MailboxTable*>(&object)) return ObjectKind::MailboxTable;
  if (dynamic_cast<const ProfileList*>(&object)) return ObjectKind::ProfileList;
  if (dynamic_cast<const ProfileConfiguration*>(&object)) return ObjectKind::ProfileConfiguration;
  return ObjectKind::DateConverter;
}

// The password arguments of the logons and of adding a file to a profile.
bool IsSecret(ObjectKind kind, com::DispId id, size_t index) {
  // Argument positions start at 0: the fourth argument of LogonPstStore, the third of
  // LogonHostedMailbox, and the fourth of AddPasswordPstStore.
  if (kind == ObjectKind::Session) {
    return (id == member::session::kLogonPstStore && index == 3) ||
           (id == member::session::kLogonHostedMailbox && index == 2);
  }
  if (kind == ObjectKind::Stores) return id == member::stores::kAddPasswordPstStore && index == 3;
  return false;
}

// A fault with no condition hits every call; otherwise its condition decides, based on the call's
// arguments.
bool Hits(const testing::Fault& fault, const std::vector<com::Variant>& args) { return !fault.when || fault.when(args); }

}  // namespace

namespace hooks {

bool ApplyFault(const OutlookObject& object, com::DispId member, const std::vector<com::Variant>& args) {
  // The first predicate tests an object fault's condition. The second matches kind faults on kind
  // and member only, without consulting their condition.
  const std::optional<testing::Fault> hit = TheHooks().Find(
      &object, member, [&](const testing::Fault& fault) { return Hits(fault, args); },
      [&](const KindFault& f) { return f.kind == KindOf(object) && f.member == member; });
  if (!hit) return false;
  // The two error types throw; NoObject tells the caller to return nothing.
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
  // With logging off, no record is built and no argument is turned into text.
  if (!h.logging()) return;
  testing::CallRecord record{KindOf(object), member, kind, {}};
  for (size_t i = 0; i < args.size(); ++i) {
    const QString text = com::CallArgumentText(args[i]);
    // A secret argument is masked, but an empty one stays empty, so the log still shows whether a
    // password was given.
    record.arguments.append(IsSecret(record.kind, member, i) && !text.isEmpty() ? QStringLiteral("********") : text);
  }
  h.Record(std::move(record));
}

void ForgetObject(const OutlookObject* object) { TheHooks().ForgetObject(object); }

}  // namespace hooks

namespace testing {

void InjectFault(ObjectKind kind, com::DispId member, Fault fault) {
  TheHooks().AddKindFault({kind, member, std::move(fault)});
}

void InjectFault(const com::DispatchObject* object, com::DispId member, Fault fault) {
  TheHooks().AddObjectFault(object, member, std::move(fault));
}

void ClearFaults() { TheHooks().ClearFaults(); }

void SetCallLogEnabled(bool enabled) { TheHooks().SetLogging(enabled); }

std::vector<CallRecord> CallLog() { return TheHooks().Log(); }

void ClearCallLog() { TheHooks().ClearLog(); }

}  // namespace testing
}  // namespace outlook
