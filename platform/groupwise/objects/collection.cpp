/*
 * Implements the 1-based collection that the API objects return. Answer serves three members: the
 * count, the explanation of unchecked items, and Item. Item either looks a name up through the
 * optional lookup or turns a 1-based index into the 0-based position the factory expects. Elements
 * are not stored; the factory builds a new one on each Item call.
 */
#include "platform/groupwise/objects/collection.h"

#include <limits>

#include "common/shown_value.h"
#include "platform/members/groupwise.h"

namespace groupwise {

Collection::Collection(ObjectKind kind, QString identity, com::DispId countMember, size_t count, Factory make,
                       Lookup lookup)
    : GwObject(kind, std::move(identity)),
      countMember_(countMember),
      count_(std::min<size_t>(count, std::numeric_limits<int32_t>::max())),
      make_(std::move(make)),
      lookup_(std::move(lookup)) {}

Collection::Collection(ObjectKind kind, QString identity, com::DispId countMember, size_t count, Factory make,
                       QString unchecked, std::function<QString()> foundLater)
    : Collection(kind, std::move(identity), countMember, count, std::move(make)) {
  unchecked_ = std::move(unchecked);
  foundLater_ = std::move(foundLater);
}

com::Variant Collection::Answer(com::DispId id, com::CallKind call, const Arguments& args) {
  RequireRead(call);
  if (id == countMember_) {
    args.Expect(0);
    return com::Variant::I4(static_cast<int32_t>(count_));
  }
  if (id == member::kCollectionUnchecked) {
    args.Expect(0);
    const QString found = foundLater_ ? foundLater_() : QString();
    // A space is added only when both parts are present: "" and "x" give "x", while "a" and "b"
    // give "a b".
    if (found.isEmpty() || unchecked_.isEmpty()) return com::Variant::BStr(unchecked_ + found);
    return com::Variant::BStr(unchecked_ + u' ' + found);
  }
  if (id != member::kCollectionItem) MemberNotFound();
  // The field collection takes a field type code after the index or name.
  args.Expect(1, lookup_ ? 2 : 1);
  // A string first argument is a name only when a lookup exists; otherwise Int coerces it like any
  // other index.
  if (lookup_ && args.at(0).type() == com::VarType::BStr) {
    QString name = args.Text(0);
    com::DispatchPtr found = lookup_(name);
    if (!found) throw com::DispatchException(QStringLiteral("There is no field named \"%1\".").arg(ShownValue(name)));
    return ObjectResult(std::move(found));
  }
  int32_t index = args.Int(0);
  if (index < 1 || static_cast<size_t>(index) > count_)
    throw com::DispatchException(QStringLiteral("The index %1 is outside the collection's range 1 to %2.").arg(index).arg(count_));
  // Index 1 becomes factory position 0; with a count of 3, index 4 and index 0 both raise the
  // range exception above.
  return ObjectResult(make_(static_cast<size_t>(index - 1)));
}

}  // namespace groupwise
