// Dates of address-book fields, which GroupWise hands over as text in the United States form:
// month/day/year, optionally followed by hour:minute:second and a morning or afternoon mark.
#pragma once

#include <QString>

namespace reader {

// White space, then "/", then ":", then white space again, each run removed from both ends.
void TrimDateSeparators(QString& text);
// The same, then every leading "0".
void TrimDateToken(QString& text);

// The text as an OLE automation date; false, and date untouched, when the text holds no
// calendar date in that form. The time counts only when its seconds are followed by a mark.
bool ParseDateTimeText(QString text, double& date);

}  // namespace reader
