// The process behind a window, as Windows reaches it through a window handle: its id, and its end
// when it no longer answers.
#pragma once

#include <QtGlobal>

#include "platform/win/window.h"

namespace win {

// The id of the process that owns the window; 0 for a null handle.
qint64 WindowProcessId(const WindowHandle& window);

// Ends the process of a window of another process at once, stopped or stuck as it may be, as
// TerminateProcess does. False for a window of this process, a null handle, or a window whose
// process has already gone.
bool TerminateWindowProcess(const WindowHandle& window);

}  // namespace win
