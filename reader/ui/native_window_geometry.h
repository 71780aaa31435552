// Where a native window of any process lies on the screen, asked of the X server: a window of
// another process tells Qt nothing of its geometry.
#pragma once

#include <QRect>
#include <QtGlobal>

namespace reader {

// The window's rectangle in screen coordinates; an empty one when the display is not X11 or the
// window is gone.
QRect NativeWindowGeometry(quint64 nativeId);

}  // namespace reader
