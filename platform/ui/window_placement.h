// Where windows go on the screen: each opens centred over the window it belongs to, and none
// reaches past the screen's available area (panels and docks aside), however it grows.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

// The frame moved in from each edge of the room that it crosses; a frame wider or taller than the
// room is first cut to the room's size. An empty room leaves the frame as it is.
QRect FrameWithin(QRect frame, const QRect& room);

// A frame of that size centred over the owner's frame, then moved within the room.
QRect FrameCentredOver(const QRect& owner, const QSize& size, const QRect& room);

// Names the program's main window: where what belongs to no other window opens when no window
// of the program is active (as where no window manager hands out the focus).
void SetMainWindow(QWidget* window);

// The window the user works in: the active modal dialog, else the active window, else the
// program's main window while it is shown; none otherwise.
QWidget* WindowInUse();

// Moves the top-level window so that its frame is centred over the owner's window, within the
// available area of the owner's screen; over that area itself when there is no owner or the
// owner is not shown.
void CentreOver(QWidget& window, const QWidget* owner);

// Moves the top-level window back within its screen's available area, and narrows or shortens it
// (as far as its minimum size lets) when it is larger than that area.
void MoveWithinScreen(QWidget& window);

// From now on the top-level window is moved back within its screen whenever it grows or its frame
// crosses the screen's edge, whatever made it (a layout, a column, the program, the window
// manager framing or placing it, the user). Asking again for the same window changes nothing.
void KeepOnScreen(QWidget& window);

}  // namespace ui
