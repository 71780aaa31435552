// The date an item is known by, as text: delivery, else submission, else creation, else last
// change.
#pragma once

#include <QString>

class CQvGWPropertySet;
class QDateTime;

// The date and time in format (strftime codes), in the C locale's day and month names.
QString FormatDateTimeText(const QDateTime& dateTime, const QString& format);

// Formats the date with format (strftime codes; empty: "%a %m/%d/%Y %I:%M %p") into text and
// returns it; "Unknown Date" when the set holds none of the four dates or the date is in the
// year 1900 or earlier.
QString GetItemDateText(const CQvGWPropertySet* propertySet, QString& text, QString format);
