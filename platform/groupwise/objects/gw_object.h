// Base of every GroupWise API object: answers members by ID after the test hooks have had
// their say, and turns store failures into dispatch exceptions that name the file.
#pragma once

#include <QString>
#include <vector>

#include "platform/com/dispatch_object.h"
#include "platform/com/exceptions.h"
#include "platform/groupwise/object_kind.h"

namespace groupwise {

// The arguments of one call, coerced on demand as the server would coerce them.
class Arguments {
 public:
  explicit Arguments(const std::vector<com::Variant>& values) : values_(values) {}
  size_t size() const { return values_.size(); }
  // Raises a bad-parameter-count exception unless min <= count <= max.
  void Expect(size_t min, size_t max) const;
  void Expect(size_t count) const { Expect(count, count); }
  const com::Variant& at(size_t index) const { return values_.at(index); }
  int32_t Int(size_t index) const;
  QString Text(size_t index) const;
  bool Bool(size_t index) const;

 private:
  const std::vector<com::Variant>& values_;
};

class GwObject : public com::DispatchObject {
 public:
  GwObject(ObjectKind kind, QString identity);
  ~GwObject() override;

  ObjectKind kind() const { return kind_; }
  // What tests name the object by when they aim a fault at it.
  const QString& identity() const { return identity_; }

  com::Variant Invoke(com::DispId id, com::CallKind call, const std::vector<com::Variant>& args) final;

  static long LiveCount();

 protected:
  // The member's answer; raises MemberNotFound for IDs the kind does not have.
  virtual com::Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) = 0;
  // Arguments that are never written into the call log as they are.
  virtual bool IsSecretArgument(com::DispId, size_t) const { return false; }

 private:
  ObjectKind kind_;
  QString identity_;
};

// Helpers for the members.
[[noreturn]] void MemberNotFound();
// Reads accept a property get or a method call alike (late-bound callers use either).
void RequireRead(com::CallKind call);
void RequirePut(com::CallKind call);
com::Variant ObjectResult(com::DispatchPtr object);
// A date the item does not have raises, like a value that cannot be converted.
com::Variant DateResult(const std::optional<double>& date, const char* field);

}  // namespace groupwise
