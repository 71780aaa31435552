/*
 * Finds a window's outer frame on the screen and places a window by that frame, using the frame
 * extents the X window manager sets once it has framed the window. Without an X connection or
 * those extents, Qt's own frame is used. A caller can tell from IsWindowPropertyNotice when this
 * window's properties change, for example when the extents arrive.
 */
#include "platform/ui/window_frame.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QMargins>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <optional>

namespace ui {
namespace {

xcb_connection_t* XConnection() {
  // Null when there is no application or it is not on X11; every caller then falls back.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The frame's width on each side, as the window manager gives it once it has framed the window.
std::optional<QMargins> ManagerFrameMargins(const QWidget& window) {
  xcb_connection_t* connection = XConnection();
  const WId id = window.internalWinId();
  if (!connection || !id) return std::nullopt;
  // The atom is looked up once per process, with the first connection seen, and cached.
  static const xcb_atom_t extents = [connection] {
    constexpr char kName[] = "_NET_FRAME_EXTENTS";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  }();
  if (extents == XCB_ATOM_NONE) return std::nullopt;
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, xcb_window_t(id), extents, XCB_ATOM_CARDINAL, 0, 4), nullptr),
      &std::free);
  // Left, right, top, bottom.
  if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
      xcb_get_property_value_length(reply.get()) != 4 * 4)
    return std::nullopt;
  const auto* sides = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
  // Values above 4096 are treated as bad data, and the margins are not used.
  for (int i = 0; i < 4; ++i)
    if (sides[i] > 4096) return std::nullopt;
  // The property lists left, right, top, bottom; QMargins takes left, top, right, bottom.
  return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}

}  // namespace

QRect WindowFrame(const QWidget& window) {
  const QRect client = window.geometry();
  if (const std::optional<QMargins> margins = ManagerFrameMargins(window)) return client.marginsAdded(*margins);
  // Where no manager says, Qt's frame, when it is one.
  const QRect frame = window.frameGeometry();
  // A frame that does not enclose the client area is not one, so the client area is returned.
  return frame.contains(client) ? frame : client;
}

// The margins come from the current frame. For a frame of (0,0,820,630) around a client of
// (10,30,800,590) they are 10, 30, 10 and 10, so asking for the frame (100,100,820,630) puts the
// client at (110,130,800,590).
void SetWindowFrame(QWidget& window, const QRect& frame) {
  const QRect now = WindowFrame(window);
  const QRect client = window.geometry();
  const QMargins margins(client.left() - now.left(), client.top() - now.top(), now.right() - client.right(),
                         now.bottom() - client.bottom());
  const QRect placed = frame.marginsRemoved(margins);
  // The window's own geometry: Qt places a frame by the margins it guessed.
  if (placed != client) window.setGeometry(placed);
}

bool IsWindowPropertyNotice(const QWidget& window, const QByteArray& eventType, const void* message) {
  if (eventType != "xcb_generic_event_t" || !window.internalWinId()) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The mask clears the bit that X sets on events sent by another client.
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  return static_cast<const xcb_property_notify_event_t*>(message)->window == xcb_window_t(window.internalWinId());
}

}  // namespace ui
