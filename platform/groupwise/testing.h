// Hooks for tests of the GroupWise callers: injected failures per object and member, a log of
// the calls made, and the number of API objects alive. Only code calls these; nothing in the
// programs' configuration switches them on.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/com/dispatch_object.h"
#include "platform/com/exceptions.h"
#include "platform/groupwise/object_kind.h"

namespace groupwise::testing {

enum class FaultType {
  DispatchError,    // a dispatch exception with the fault's text (which may be empty)
  OleError,         // an OLE exception with the fault's status code
  OtherError,       // an exception that carries no text
  NoObject,         // the member returns nothing (VT_EMPTY)
  SaveWithoutFile,  // the member returns normally and does nothing, so a save writes no file
};

struct Fault {
  FaultType type = FaultType::DispatchError;
  QString text{};
  int32_t status = com::status::kFail;
};

// The fault hits the member on every object of the kind, or only on those whose identity is
// given. Identities: an account's user ID; a folder's name (also for its child-folder and
// message collections); the trash's name (also for its entry collection); a message's item ID
// (also for its subject, sender, body, recipients, recipient collection, attachment collection
// and categories); an attachment's, category's or field's name; a document's name (also for
// its file); an entry's display text (also for its field collection and categories).
// Sessions, address books, their entry collections and trash entries have none.
void InjectFault(ObjectKind kind, com::DispId member, Fault fault, const QString& identity = {});
// The fault hits the member of this one object.
void InjectFault(const com::DispatchObject* object, com::DispId member, Fault fault);
void ClearFaults();

struct CallRecord {
  ObjectKind kind;
  QString identity;
  com::DispId member;
  com::CallKind callKind;
  std::vector<com::VarType> argumentTypes;
  QStringList argumentValues;  // as text; passwords are masked
};

// The log is off until switched on, so that long runs keep no record.
void SetCallLogEnabled(bool enabled);
std::vector<CallRecord> CallLog();
void ClearCallLog();

// GroupWise API objects alive in this process.
long LiveObjectCount();

}  // namespace groupwise::testing
