/*
 * Turns an item record's date into a folder name; an empty pattern takes the default, and a
 * missing date or one in 1900 or earlier gives the unknown-date name.
 */
#include "operations/save/item_date_folder_name.h"

#include <optional>

#include "model/item/item_info.h"
#include "model/item/ole_date.h"
#include "operations/save/date_pattern.h"

QString FormatItemDateFolderName(const ST_GW_ITEM_INFO& record, QString pattern) {
  if (pattern.isEmpty()) pattern = QString::fromLatin1(kDefaultItemDatePattern);
  const std::optional<QDateTime> date = OleDateToDateTime(record.date);
  if (!date || date->date().year() <= 1900) return QString::fromLatin1(kUnknownDateFolderName);
  return FormatDatePattern(*date, pattern);
}
