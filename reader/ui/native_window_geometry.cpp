/*
 * Asks the X server, through the XCB connection Qt already holds, for a window's size, then
 * translates the window's origin into root-window coordinates to build its screen rectangle. Each
 * reply is freed with std::free by ReplyPointer, and any missing reply gives an empty QRect.
 */
#include "reader/ui/native_window_geometry.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace reader {
namespace {

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

}  // namespace

QRect NativeWindowGeometry(quint64 nativeId) {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || nativeId == 0) return {};
  xcb_connection_t* connection = x11->connection();
  const auto window = static_cast<xcb_window_t>(nativeId);
  ReplyPointer<xcb_get_geometry_reply_t> size(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
  if (!size) return {};
  // Translating (0,0) into the root window gives the top-left corner on screen; the x and y in the
  // geometry reply are relative to the parent window.
  ReplyPointer<xcb_translate_coordinates_reply_t> origin(
      xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, window, size->root, 0, 0),
                                      nullptr),
      &std::free);
  if (!origin) return {};
  return QRect(origin->dst_x, origin->dst_y, size->width, size->height);
}

}  // namespace reader
