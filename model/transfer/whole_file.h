// Writing and reading a transfer file in one piece, so that a failed write never leaves a
// partial file behind.
#pragma once

#include <QByteArray>
#include <QString>

// Creates or empties the regular file at path (never through a link) and writes bytes. On
// any failure the file is removed again and the result is false.
bool WriteWholeFile(const QString& path, const QByteArray& bytes);

// The whole content of the file at path; false when it cannot be opened or read.
bool ReadWholeFile(const QString& path, QByteArray& bytes);
