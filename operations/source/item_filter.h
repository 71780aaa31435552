// Which announced items a save or export run skips: by item type and by message date.
#pragma once

#include <QString>

// Date modes as the filter page lists them; the two "Last" modes are kept as kDateBetween.
enum ItemDateMode {
  kDateAll = 0,
  kDateLast7Days = 1,
  kDateLast30Days = 2,
  kDateEqual = 3,
  kDateBefore = 4,
  kDateAfter = 5,
  kDateBetween = 6,
};

struct ST_ITEM_FILTER {
  ST_ITEM_FILTER();

  bool dateFilter = false;
  double from;  // OLE date; the one day of Equal, Before and After, at 00:00
  double to;    // OLE date; the last day of Between, at 00:00
  int dateMode = kDateAll;
  int mail = 1;
  int calendar = 1;
  int contact = 1;
  int task = 1;
  int note = 1;
  int document = 1;
};

// TRUE when the item is to be skipped. The date is the item's OLE date; one that is not a valid
// date, or falls in 1900 or earlier, counts as missing and never filters the item out.
bool IsItemFiltered(const ST_ITEM_FILTER* filter, int itemKind, const QString& senderText, double date);

// Each TRUE when the item passes that test.
bool MatchItemType(const ST_ITEM_FILTER& filter, int itemKind);
bool MatchDuplicate(const ST_ITEM_FILTER& filter, const QString& senderText);
bool MatchDateRange(const ST_ITEM_FILTER& filter, double date);
