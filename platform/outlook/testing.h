// Hooks for tests of the Outlook callers: failures injected per object kind or object and
// member, and a log of the calls made. Only code calls these; nothing in the programs'
// configuration switches them on.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/com/dispatch_object.h"
#include "platform/com/exceptions.h"

namespace outlook::testing {

enum class ObjectKind {
  Session,
  Stores,
  Store,
  Folder,
  Folders,
  Items,
  Item,
  Attachments,
  Attachment,
  Recipients,
  Recipient,
  AddressBook,
  DateConverter,
  AddressList,
  AddressEntries,
  AddressEntry,
  ExchangeConnection,
  ExchangeHelper,
  MailboxTable,
  ProfileList,
  ProfileConfiguration,
};

enum class FaultType {
  DispatchError,  // a dispatch exception with the fault's text (which may be empty)
  OleError,       // an OLE exception with the fault's status code
  NoObject,       // the member returns nothing (VT_EMPTY)
};

struct Fault {
  FaultType type = FaultType::DispatchError;
  QString text{};
  int32_t status = com::status::kFail;
  // Only calls whose arguments it accepts fail; every call when none is given. It runs while the
  // hooks are locked, so it looks at the arguments only and calls no member.
  std::function<bool(const std::vector<com::Variant>&)> when{};
};

// The fault hits the member on every object of the kind.
void InjectFault(ObjectKind kind, com::DispId member, Fault fault);
// The fault hits the member of this one object.
void InjectFault(const com::DispatchObject* object, com::DispId member, Fault fault);
void ClearFaults();

struct CallRecord {
  ObjectKind kind;
  com::DispId member;
  com::CallKind callKind;
  QStringList arguments;  // as text; a password given shows as asterisks
};

// The log is off until switched on, so that long runs keep no record.
void SetCallLogEnabled(bool enabled);
std::vector<CallRecord> CallLog();
void ClearCallLog();

}  // namespace outlook::testing
