// Everything a thread needs to own windows and to send: its queue of sends from threads of this
// process, its queue of posted messages, the sockets of its windows and their connections (all
// watched through one epoll descriptor), and its connections to windows of other processes.
#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/unique_fd.h"
#include "platform/win/detail/rendezvous.h"
#include "platform/win/detail/wire.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

class QObject;

namespace win::detail {

struct WindowCore;
class ThreadContext;

// A send from a thread of this process, waiting in the owner thread's queue.
struct PendingSend {
  std::shared_ptr<WindowCore> target;
  bool copyData = false;
  quint32 message = 0;
  quintptr wParam = 0;
  qintptr lParam = 0;
  CopyDataStruct data;
  std::shared_ptr<ThreadContext> sender;
  std::atomic<bool> done{false};
  bool answered = false;  // the handler ran; false when the window went before it could
  qintptr result = 0;
};

struct PostedMessage {
  std::shared_ptr<WindowCore> target;
  quint32 message = 0;
  quintptr wParam = 0;
  qintptr lParam = 0;
};

// Marks the send that the calling thread serves as coming from a process for as long as its
// handler runs; a nested send marks its own and hands the outer one back when it is over.
class ServingSender {
 public:
  explicit ServingSender(qint64 pid);
  ~ServingSender();
  ServingSender(const ServingSender&) = delete;
  ServingSender& operator=(const ServingSender&) = delete;
  // The process whose send the calling thread serves; 0 while it serves none.
  static qint64 Current();

 private:
  qint64 outer_;
};

class ThreadContext : public std::enable_shared_from_this<ThreadContext> {
 public:
  // The calling thread's context, made on first use.
  static std::shared_ptr<ThreadContext> Current();

  ThreadContext();
  ~ThreadContext();
  ThreadContext(const ThreadContext&) = delete;
  ThreadContext& operator=(const ThreadContext&) = delete;

  bool isCurrentThread() const { return std::this_thread::get_id() == threadId_; }

  // Owner thread: starts or stops serving a window (its listening socket, its connections and
  // the sends queued for it, which get 0).
  void attachWindow(const std::shared_ptr<WindowCore>& window, int listenerFd);
  void detachWindow(const std::shared_ptr<WindowCore>& window);
  // Owner thread: lets the thread's Qt event loop serve sends and posted messages, once a
  // QCoreApplication exists and the thread has an event dispatcher.
  void bindToQtEventLoop();

  // Any thread. False when the owner thread has ended.
  bool queueSend(const std::shared_ptr<PendingSend>& send);
  // Any thread: the sends from threads of this process that wait in the queue, not yet served.
  size_t queuedSends();
  bool queuePost(PostedMessage posted);
  void wake();

  // Calling thread only. The window's answer; nothing when it gave none (see SendCopyDataAnswered).
  std::optional<qint64> sendRemote(const RemoteWindow& window, const RequestHeader& header, const void* data,
                                   const SendWaitWatch* watch = nullptr);
  void waitFor(const PendingSend& send);
  bool probe(const RemoteWindow& window);
  // A live window of another process with the title. The window this thread found last for the
  // title is tried first: its socket still carries the title's name and its process lives.
  std::optional<RemoteWindow> findRemote(const QString& title);
  void serveReadySends();
  void dispatchPostedMessages();
  void threadEnded();

  // Any thread: ends the sends of every thread that wait for the process to answer.
  static void AbandonRemoteWaits(qint64 pid);

 private:
  struct Source;
  struct ClientConnection;

  quint64 addSource(int fd, int kind, const std::shared_ptr<WindowCore>& window);
  void closeSource(quint64 id);
  void serveQueuedSends();
  void acceptConnections(const Source& listener);
  void serveRequest(quint64 id, Source& connection);
  std::shared_ptr<ClientConnection> acquireConnection(const RemoteWindow& window);
  void dropConnection(const std::shared_ptr<ClientConnection>& connection);

  const std::thread::id threadId_;
  common::UniqueFd epollFd_;
  common::UniqueFd wakeFd_;

  // Owner-thread state.
  std::map<quint64, std::shared_ptr<Source>> sources_;
  quint64 nextSourceId_ = 1;
  std::map<QByteArray, std::vector<std::shared_ptr<ClientConnection>>> connections_;
  std::map<QString, RemoteWindow> lastFound_;
  quint64 requestsServed_ = 0;  // sends served by this thread, a sign of life while it waits

  // Shared with other threads.
  std::mutex mutex_;
  bool ended_ = false;
  std::deque<std::shared_ptr<PendingSend>> sends_;
  std::deque<PostedMessage> posted_;
  QObject* qtAgent_ = nullptr;
  bool postEventPending_ = false;
};

}  // namespace win::detail
