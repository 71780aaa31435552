// The saves of the API: the file is at the path afterwards, or the call raises.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace groupwise {

// Creates or replaces the file with the data; a link at the path is not followed. Raises
// com::DispatchException with a text naming the path and the reason.
void WriteFileOrRaise(const QString& path, const QByteArray& data);
// Creates or replaces the file for writing as WriteFileOrRaise does; returns its descriptor.
int CreateFileOrRaise(const QString& path);
[[noreturn]] void RaiseWriteFailure(const QString& path, int error);
// Writes all of data to fd, retrying short and interrupted writes; the errno of the write that
// failed, or 0.
int WriteAll(int fd, const char* data, size_t size);

}  // namespace groupwise
