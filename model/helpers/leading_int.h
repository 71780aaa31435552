// Numbers typed as text (a port, an entry's index) are read as far as they go: "1677abc" is 1677.
#pragma once

#include <QString>

// Leading white space, an optional sign, then decimal digits up to the first other character;
// 0 without digits, and the nearest end of an int's range beyond it.
int LeadingInt(const QString& text);
