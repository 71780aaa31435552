// Pieces of demo content: dates, bodies, pictures.
#pragma once

#include <QByteArray>
#include <QString>

namespace postoffice::demo {

// An OLE automation date of a day and time on the post office's local clock, as the store keeps
// dates.
double Date(int year, int month, int day, int hour = 0, int minute = 0);
// A small picture, the same bytes on every run.
QByteArray Picture(const char* format, int width, int height, unsigned rgb);
// An RTF body holding the text in one paragraph.
QString Rtf(const QString& text);

}  // namespace postoffice::demo
