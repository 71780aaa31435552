// The shell's "open" verb on a program.
#pragma once

#include <QString>

namespace win {

// Starts the program at the absolute path with no arguments and our environment, without waiting
// for it; the ended child is reaped in the background. False, with the reason in *error, when the
// path is not absolute or the program cannot be started.
bool OpenProgram(const QString& absolutePath, QString* error = nullptr);

}  // namespace win
