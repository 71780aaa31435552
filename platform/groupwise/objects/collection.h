// A 1-based collection: a count member and Item as member 0. Item outside 1..count raises.
#pragma once

#include <functional>

#include "platform/groupwise/objects/gw_object.h"

namespace groupwise {

class Collection : public GwObject {
 public:
  // Makes the element at a 0-based position below the count.
  using Factory = std::function<com::DispatchPtr(size_t position)>;
  // Finds an element by name; the field collection's Item also takes a name.
  using Lookup = std::function<com::DispatchPtr(const QString& name)>;

  Collection(ObjectKind kind, QString identity, com::DispId countMember, size_t count, Factory make,
             Lookup lookup = {});
  // A collection of a folder's items, with why some of the folder's items may be missing from it
  // (empty when none are), and what a check still running may find (asked when the reader asks
  // why, after it has read the items).
  Collection(ObjectKind kind, QString identity, com::DispId countMember, size_t count, Factory make,
             QString unchecked, std::function<QString()> foundLater = {});

 protected:
  com::Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override;

 private:
  com::DispId countMember_;
  size_t count_;
  Factory make_;
  Lookup lookup_;
  QString unchecked_;
  std::function<QString()> foundLater_;
};

}  // namespace groupwise
