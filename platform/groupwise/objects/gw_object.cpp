/*
 * Implements the dispatch path shared by every API object. Invoke first logs the call, then checks
 * for injected faults, and only then calls the subclass's Answer, turning a StoreError into a
 * DispatchException. Arguments coerces the call's variants on request, and a process-wide atomic
 * counter tracks live objects for tests. Small helpers enforce reads versus property puts and wrap
 * the results.
 */
#include "platform/groupwise/objects/gw_object.h"

#include <atomic>
#include <optional>
#include <stdexcept>

#include "platform/groupwise/objects/hooks.h"
#include "platform/groupwise/store/database.h"

namespace groupwise {
namespace {

// It is incremented in the constructor and decremented in the destructor; LiveObjectCount reads it
// so tests can see objects that were never released.
std::atomic<long> g_live{0};

}  // namespace

void Arguments::Expect(size_t min, size_t max) const {
  // Expect(1, 2) accepts one or two arguments; zero or three raise a bad-parameter-count
  // exception.
  if (values_.size() < min || values_.size() > max) throw com::OleException(com::status::kBadParamCount);
}

// vector::at throws std::out_of_range for a missing index, so members call Expect before reading
// an argument.
int32_t Arguments::Int(size_t index) const { return values_.at(index).ToI4(); }
QString Arguments::Text(size_t index) const { return values_.at(index).ToString(); }
bool Arguments::Bool(size_t index) const { return values_.at(index).ToBool(); }

GwObject::GwObject(ObjectKind kind, QString identity) : kind_(kind), identity_(std::move(identity)) { ++g_live; }

GwObject::~GwObject() {
  hooks::ForgetObject(this);
  --g_live;
}

long GwObject::LiveCount() { return g_live.load(); }

com::Variant GwObject::Invoke(com::DispId id, com::CallKind call, const std::vector<com::Variant>& args) {
  // The call is recorded before the fault check, so a call that gets a fault still appears in the
  // log.
  hooks::RecordCall(*this, id, call, args, [this, id](size_t index) { return IsSecretArgument(id, index); });
  if (std::optional<testing::Fault> fault = hooks::FindFault(*this, id)) {
    switch (fault->type) {
      case testing::FaultType::DispatchError: throw com::DispatchException(fault->text);
      case testing::FaultType::OleError: throw com::OleException(fault->status);
      case testing::FaultType::OtherError: throw std::runtime_error("injected failure");
      // These faults return an empty result without calling Answer, so the member's effects, such
      // as writing a file, never happen.
      case testing::FaultType::NoObject:
      case testing::FaultType::SaveWithoutFile: return {};
    }
  }
  try {
    return Answer(id, call, Arguments(args));
  } catch (const store::StoreError& e) {
    throw com::DispatchException(e.text());
  }
}

void MemberNotFound() { throw com::OleException(com::status::kMemberNotFound); }

void RequireRead(com::CallKind call) {
  // Any call kind other than a property put counts as a read.
  if (call == com::CallKind::PropertyPut) MemberNotFound();
}

void RequirePut(com::CallKind call) {
  if (call != com::CallKind::PropertyPut) MemberNotFound();
}

com::Variant ObjectResult(com::DispatchPtr object) { return com::Variant::Dispatch(std::move(object)); }

com::Variant DateResult(const std::optional<double>& date, const char* field) {
  if (!date) throw com::DispatchException(QStringLiteral("The item has no %1.").arg(QLatin1String(field)));
  return com::Variant::Date(*date);
}

}  // namespace groupwise
