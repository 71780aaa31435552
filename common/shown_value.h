// An outside value as a text shows it: a subject, a name, an address or a path that came from a
// file, a directory server or the user can be of any length, and a message or log line that
// quoted it whole could grow as large. Every text that quotes such a value quotes it through here.
#pragma once

#include <QString>

// Values up to this many characters are shown whole.
inline constexpr qsizetype kShownValueLength = 256;

// The value, or for a longer one its start and its end joined by "...": the end keeps a path's
// file name. Never splits a character of two UTF-16 units.
QString ShownValue(const QString& value);

// The text with each line break turned into a space, for a line that quotes outside values (a log
// line, a tooltip line) and must stay one line.
QString OnOneLine(QString text);

// The text with each control character (C0, DEL, C1) written as "\x" and two hex digits, for a
// file that may be read in a terminal: a subject holding an escape sequence shows as
// "\x1b[31mred" and does nothing. The marks that change the direction of the text after them
// (U+202E, ...) and the line and paragraph separators (U+2028, U+2029) are written as "\u" and
// four hex digits.
QString WithControlsEscaped(const QString& text);
