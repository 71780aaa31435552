// The name of the folder that holds an item by its date, for the save runs.
#pragma once

#include <QString>

struct ST_GW_ITEM_INFO;

// Pattern used when none was chosen.
inline constexpr char kDefaultItemDatePattern[] = "%a %m/%d/%Y %I:%M %p";
// Name of the folder for items without a usable date.
inline constexpr char kUnknownDateFolderName[] = "Unknown Date";

// The item's date formatted with the pattern; "Unknown Date" when the date is missing, out of
// range or in 1900 or earlier.
QString FormatItemDateFolderName(const ST_GW_ITEM_INFO& record, QString pattern);
