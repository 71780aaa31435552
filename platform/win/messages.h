// Synchronous and posted messages between windows (see README.md for the threads and queues).
#pragma once

#include <QtGlobal>
#include <chrono>
#include <functional>

#include "platform/win/window.h"

namespace win {

// Copied data larger than this is refused by senders and receivers alike.
constexpr quint32 kMaxCopyDataSize = 64 * 1024;

// WM_COPYDATA: the payload is copied to the window's owner thread, in this or another process,
// and the call returns the handler's result. While it waits, the calling thread serves the sends
// addressed to its own windows, and nothing else. 0 when the window is gone, has no handler,
// dies while it serves the send, or the payload is too large.
qintptr SendCopyData(const WindowHandle& window, quintptr wParam, const CopyDataStruct& data);

// Watches a send that another process must answer, for a thread that must not simply block.
// keepWaiting runs on the waiting thread about every interval, with how long the peer has been
// silent (no answer, and no send served by the waiting thread); false ends the wait.
struct SendWaitWatch {
  std::chrono::milliseconds interval{50};
  std::function<bool(std::chrono::milliseconds silent)> keepWaiting;
};

// As SendCopyData, but tells a handler's result from no answer: false (and *result 0) when the
// window is gone, dies while it serves the send, the payload is too large, the watch ended the
// wait or AbandonSendsTo did. The watch applies to windows of other processes only.
bool SendCopyDataAnswered(const WindowHandle& window, quintptr wParam, const CopyDataStruct& data, qintptr* result,
                          const SendWaitWatch* watch = nullptr);

// True when the owner thread of the window serves a request within the limit, as a send with a
// time limit that aborts if the window hangs; always true for a window of this process, false
// for a window that is gone. The waiting thread serves its own sends meanwhile.
bool WindowResponds(const WindowHandle& window, std::chrono::milliseconds limit);

// Ends every send of this process, on any thread, that waits for the window's process to answer:
// each gives 0, unanswered, as if that process had died. Nothing for a window of this process.
void AbandonSendsTo(const WindowHandle& window);

// A plain message to a window of this process, handled on its owner thread before the call
// returns; waits like SendCopyData. 0 for windows of other processes and for windows that are gone.
qintptr SendMessage(const WindowHandle& window, quint32 message, quintptr wParam, qintptr lParam);

// Queues a plain message for a window of this process. Posted messages are handled in the order
// they were posted, by the owner thread's Qt event loop (modal loops included) or by
// ServeWaitingMessages, never inside a send wait. False when the window is gone or of another
// process.
bool PostMessage(const WindowHandle& window, quint32 message, quintptr wParam, qintptr lParam);

// Inside a handler: the process whose send it serves (this process for a send from one of its own
// threads), as the kernel knew it when that process connected; 0 outside a handler and for a
// posted message.
qint64 SendingProcessId();

// Serves everything that waits for the calling thread without waiting itself: sends addressed to
// its windows, its posted messages and, on a thread with a Qt event loop, its pending Qt events.
void ServeWaitingMessages();

}  // namespace win
