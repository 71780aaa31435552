// Cleaning texts for use as file and folder names, and counting separators in folder paths.
#pragma once

#include <QString>

// The text without line breaks, tabs, the characters * / ? < > " | : \, control characters (C0
// and C1), DEL and invisible format characters (bidi overrides, marks and isolates among them),
// trimmed at both ends. The Windows set is kept so trees written here stay usable there. A
// result of "." or ".." becomes "_": names taken from mail must never climb out of their folder.
QString RemoveInvalidFileNameChars(QString text);

// The same cleaning without the guard against dot names, for parts that never stand alone as
// a path component (an extension).
QString RemoveInvalidFileNameCharsKeepDots(QString text);

// Number of non-overlapping, case-sensitive occurrences of part in text; 0 when either is empty.
int CountSubstring(const QString& text, const QString& part);

// The longest start of text that takes at most maxBytes bytes of UTF-8, never splitting a
// character: the file system's limit on one path component.
QString CutToUtf8Bytes(const QString& text, qsizetype maxBytes);

// The longest single path component the file system takes, in bytes of UTF-8.
constexpr qsizetype kMaxComponentBytes = 255;
