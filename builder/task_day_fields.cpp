/*
 * Turns a record's task start and due dates, which are local wall-clock dates, into the pair of
 * values kept for each date: the day in the task property set and the matching moment in the
 * common set. IsTaskDay lets the property copier skip those named entries, so WriteTaskDays is
 * their only writer. WriteTaskDays finds each date in the named list, derives the day and moment
 * through mapi::TaskDayOfWallClock, and writes both, resolving each named property on the item
 * first.
 */
#include "builder/task_day_fields.h"

#include "builder/mailwright_guard.h"
#include "formats/mapi/guid.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/task_day.h"
#include "formats/mapi/time.h"
#include "platform/members/outlook.h"

namespace {

namespace member = outlook::member;
namespace lid = mapi::lid;
using com::Variant;
using com::VarType;

// A property set as the records and the item's named-property calls name it.
QString SetText(const mapi::Guid& set) { return QString::fromStdString(set.ToString()); }

// All three must hold: the same lid, set text equal to the task set ignoring case, and a SysTime
// value. A task-set date of another type is not matched, so it is copied like any other named
// property.
bool IsTaskSetDate(const CQvGWNamedPropertyData& entry, int32_t wanted) {
  return entry.lid == wanted && entry.guidText.compare(SetText(mapi::guids::kPsetidTask), Qt::CaseInsensitive) == 0 &&
         entry.value->GetPropType() == mapi::PropType::SysTime;
}

// The local date GroupWise gives for the named task-set date; none when the record has none.
std::optional<double> LocalDate(const CQvGWPropertySet& set, int32_t wanted) {
  // A record with no named list has no task dates.
  if (!set.namedList) return std::nullopt;
  for (const auto& entry : *set.namedList) {
    double date = 0;
    // The first matching entry with a readable date wins; later duplicates are ignored.
    if (IsTaskSetDate(*entry, wanted) && entry->value->GetPropertyDate(date)) return date;
  }
  return std::nullopt;
}

// Resolves the named property on the item and writes the Unix-millisecond value converted to an
// OLE date. A resolved tag of 0 writes nothing.
void WriteDate(com::DispatchDriver& item, const mapi::Guid& set, uint32_t lidValue, int64_t unixMs) {
  Guarded([&] {
    const int32_t named = item.Method(member::item::kNamedPropertyTag, VarType::I4,
                                      {Variant::BStr(SetText(set)), Variant::I4(static_cast<int32_t>(lidValue))})
                              .ToI4();
    if (named == 0) return;
    // The SysTime type bits are ORed onto the resolved tag, the same way the property copier
    // builds named tags.
    const int32_t tag = static_cast<int32_t>(static_cast<uint32_t>(named) | static_cast<uint32_t>(mapi::PropType::SysTime));
    item.InvokeHelper(member::item::kProperty, com::CallKind::PropertyPut, VarType::Empty,
                      {Variant::I4(tag), Variant::Date(mapi::UnixMsToOleDate(unixMs))});
  });
}

// If the OLE date cannot become milliseconds, or TaskDayOfWallClock yields nothing, neither value
// is written, so the day and its moment are always written as a pair.
void WriteTaskDay(com::DispatchDriver& item, double localDate, uint32_t dayLid, uint32_t momentLid) {
  const std::optional<int64_t> wallClockMs = mapi::OleDateToUnixMs(localDate);
  const std::optional<mapi::TaskDay> day = wallClockMs ? mapi::TaskDayOfWallClock(*wallClockMs) : std::nullopt;
  if (!day) return;
  WriteDate(item, mapi::guids::kPsetidTask, dayLid, day->dayMs);
  WriteDate(item, mapi::guids::kPsetidCommon, momentLid, day->momentMs);
}

}  // namespace

bool IsTaskDay(const CQvGWNamedPropertyData& entry) {
  // The same test LocalDate uses, so every entry skipped by the copier is one that WriteTaskDays
  // can read.
  return IsTaskSetDate(entry, lid::kTaskStartDate) || IsTaskSetDate(entry, lid::kTaskDueDate);
}

void WriteTaskDays(const CQvGWPropertySet& set, com::DispatchDriver& item) {
  const std::optional<double> start = LocalDate(set, lid::kTaskStartDate);
  const std::optional<double> due = LocalDate(set, lid::kTaskDueDate);
  if (start) WriteTaskDay(item, *start, lid::kTaskStartDate, lid::kCommonStart);
  // Due falls back to start. Neither date present writes nothing, and a due date without a start
  // writes only the due pair.
  if (due || start) WriteTaskDay(item, due ? *due : *start, lid::kTaskDueDate, lid::kCommonEnd);
}
