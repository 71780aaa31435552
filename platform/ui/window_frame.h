// A top-level window's frame as the window system draws it. Under an X window manager it is read
// from what the manager says of the frame it drew (_NET_FRAME_EXTENTS), not from Qt's own guess:
// until the manager has framed a new window, Qt may take a half-made frame for the real one and
// keep it.
#pragma once

#include <QByteArray>
#include <QRect>

class QWidget;

namespace ui {

// The window's frame in screen coordinates; the window itself while no frame is known.
QRect WindowFrame(const QWidget& window);

// Places the window so that its frame becomes `frame`: the decorations keep their size and the
// window takes the rest.
void SetWindowFrame(QWidget& window, const QRect& frame);

// True for a notice from the window system that something the window manager says of the window
// (its frame, its state) has changed; `message` is the native event the platform hands Qt's
// native event filters, of type `eventType`.
bool IsWindowPropertyNotice(const QWidget& window, const QByteArray& eventType, const void* message);

}  // namespace ui
