/*
 * IsItemFiltered decides skip or keep by running three tests in order (type, duplicate, date), and
 * the first one to fail skips the item. A null filter, or one that takes every type with no date
 * filter, keeps everything without further tests. Dates are compared as whole OLE days against the
 * filter's from and to.
 */
#include "operations/source/item_filter.h"

#include <QDateTime>
#include <cmath>

#include "model/item/item_info.h"
#include "model/item/ole_date.h"

namespace {

bool AllTypesTaken(const ST_ITEM_FILTER& filter) {
  return filter.mail && filter.calendar && filter.contact && filter.task && filter.note && filter.document;
}

// The type flag that governs an item kind; none for kinds that every filter lets through.
const int* TypeFlagOfKind(const ST_ITEM_FILTER& filter, int itemKind) {
  // Any kind not listed here returns nullptr, and MatchItemType then lets it through.
  switch (itemKind) {
    case item_kind::kMailUnflagged:
    case item_kind::kMail:
      return &filter.mail;
    case item_kind::kAppointment:
      return &filter.calendar;
    case item_kind::kContact:
    case item_kind::kDistributionList:
      return &filter.contact;
    case item_kind::kTask:
      return &filter.task;
    case item_kind::kStickyNote:
    case item_kind::kNote:
      return &filter.note;
    case item_kind::kDocumentReference:
      return &filter.document;
    default:
      return nullptr;
  }
}

}  // namespace

// Both dates start at the current moment, time of day included; the filter page overwrites them
// with day values at 00:00.
ST_ITEM_FILTER::ST_ITEM_FILTER() : from(ToOleDate(QDateTime::currentDateTime())), to(from) {}

bool MatchItemType(const ST_ITEM_FILTER& filter, int itemKind) {
  // With every type flag set, the item kind is not looked at.
  if (AllTypesTaken(filter)) return true;
  const int* flag = TypeFlagOfKind(filter, itemKind);
  return !flag || *flag;
}

// Duplicates are not told apart: every item passes.
bool MatchDuplicate(const ST_ITEM_FILTER&, const QString&) { return true; }

bool MatchDateRange(const ST_ITEM_FILTER& filter, double date) {
  if (!filter.dateFilter || filter.dateMode == kDateAll) return true;
  const std::optional<QDateTime> calendarDate = OleDateToDateTime(date);
  // A date that does not convert, or one in 1900 or earlier, is treated as missing and keeps the
  // item.
  if (!calendarDate || calendarDate->date().year() <= 1900) return true;
  // Dropping the time of day makes whole-day comparisons work: 45000.75 becomes 45000, which
  // equals a from of 45000 at 00:00.
  const double day = std::floor(date);
  switch (filter.dateMode) {
    case kDateEqual:
      return day == filter.from;
    case kDateAfter:
      // After includes the chosen day itself.
      return day >= filter.from;
    case kDateBetween:
      return day >= filter.from && day <= filter.to;
    // Before and any mode not named above, including an unconverted Last mode, keep items on or
    // before from, inclusive.
    default:
      return day <= filter.from;
  }
}

bool IsItemFiltered(const ST_ITEM_FILTER* filter, int itemKind, const QString& senderText, double date) {
  if (!filter) return false;
  if (AllTypesTaken(*filter) && !filter->dateFilter) return false;
  if (!MatchItemType(*filter, itemKind)) return true;
  if (!MatchDuplicate(*filter, senderText)) return true;
  return !MatchDateRange(*filter, date);
}
