// The answer to a request that saves one attachment: either the saved file's path or an error
// text.
#pragma once

#include <QString>

// Flag 1 and the error text when there is one, else flag 0 and the saved path (which may be
// empty). Nothing is written for an empty response path; a failed write leaves no file.
void WriteResponseFile(const QString& responsePath, const QString& errorText, const QString& savedPath);
