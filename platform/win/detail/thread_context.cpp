/*
 * Gives each thread a message queue built on one epoll descriptor that gathers a wake eventfd, its
 * windows' listening sockets and their accepted connections. Sends from other threads of the
 * process go into sends_ and write the wake descriptor; posted messages go into posted_ and reach
 * the thread through a Qt event to its QtAgent. Requests from other processes are read one
 * datagram at a time and answered on the same connection. Sends to other processes use connections
 * kept per window, and while a sender waits for an answer or a Complete it keeps serving its own
 * queue so that threads and processes sending to each other do not block each other.
 */
#include "platform/win/detail/thread_context.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/win/detail/window_core.h"
#include "platform/win/messages.h"
#include "platform/win/peer_check.h"

namespace win::detail {
namespace {

// Tells serveReadySends what to do when a source becomes readable.
enum SourceKind { kWakeSource, kListenerSource, kConnectionSource };
// The wake descriptor's epoll data; addSource returns 0 to callers to mean failure.
constexpr quint64 kWakeSourceId = 0;

// Registered once for the program (the static is initialised once) and shared by all threads.
QEvent::Type PostedEventType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// Lives on the owner thread: its event loop serves the sends when the epoll descriptor becomes
// readable, and the posted messages when the event that PostMessage queued arrives.
class QtAgent : public QObject {
 public:
  // The epoll descriptor becomes readable whenever any of its sources has input, so one notifier
  // covers the wake descriptor, listeners and connections.
  QtAgent(ThreadContext* context, int epollFd) : context_(context), notifier_(epollFd, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { context_->serveReadySends(); });
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() != PostedEventType()) return QObject::event(e);
    context_->dispatchPostedMessages();
    return true;
  }

 private:
  ThreadContext* context_;
  QSocketNotifier notifier_;
};

// Destroyed at the thread's exit, so the context stops taking messages and answers the waiting
// senders even while others still hold it.
struct ContextHolder {
  ~ContextHolder() {
    if (context) context->threadEnded();
  }
  std::shared_ptr<ThreadContext> context;
};
thread_local ContextHolder t_holder;

// answered and result are written before the release store, so a sender that sees done through an
// acquire load sees them; wake makes the sender's poll return.
void Complete(PendingSend& send, qintptr result, bool answered) {
  send.answered = answered;
  send.result = result;
  send.done.store(true, std::memory_order_release);
  send.sender->wake();
}

// Connections are kept per window, as pid-serial, not per path, since a renamed window's path
// changes.
QByteArray ConnectionKey(const RemoteWindow& window) {
  return QByteArray::number(window.pid) + '-' + QByteArray::number(window.serial);
}

// A send waiting for another process to answer, as AbandonRemoteWaits finds it.
struct RemoteWait {
  qint64 pid;
  ThreadContext* thread;
  std::atomic<bool> abandoned{false};
};

struct RemoteWaits {
  std::mutex mutex;
  std::vector<RemoteWait*> waits;
};

RemoteWaits& TheRemoteWaits() {
  static RemoteWaits* waits = new RemoteWaits;  // outlives every thread's clean-up
  return *waits;
}

// Lists a send among the waiting ones for as long as it waits.
class RegisteredWait {
 public:
  // The registry stores the address of wait_, so copies are deleted and the wait leaves the
  // registry before it is destroyed.
  RegisteredWait(qint64 pid, ThreadContext* thread) : wait_{pid, thread} {
    RemoteWaits& all = TheRemoteWaits();
    std::lock_guard lock(all.mutex);
    all.waits.push_back(&wait_);
  }
  ~RegisteredWait() {
    RemoteWaits& all = TheRemoteWaits();
    std::lock_guard lock(all.mutex);
    std::erase(all.waits, &wait_);
  }
  RegisteredWait(const RegisteredWait&) = delete;
  RegisteredWait& operator=(const RegisteredWait&) = delete;
  bool abandoned() const { return wait_.abandoned.load(); }

 private:
  RemoteWait wait_;
};

// The pid of the sender whose message this thread is delivering, 0 when none.
thread_local qint64 t_servedSenderPid = 0;

// The process at the other end of a connection; 0 when the kernel does not tell.
qint64 PeerPid(int fd) {
  // SO_PEERCRED gives the credentials of the peer as they were when the connection was made.
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) return 0;
  return credentials.pid;
}

// True when an idle connection has neither been closed by its peer nor received anything.
bool IdleConnectionIsSound(int fd) {
  // An idle connection should get nothing; data, an end of file or a hang-up all make poll report
  // it, and a timeout of 0 only looks.
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 0;
}

}  // namespace

// Nested servings stack: each saves the outer pid and puts it back when it ends.
ServingSender::ServingSender(qint64 pid) : outer_(std::exchange(t_servedSenderPid, pid)) {}

ServingSender::~ServingSender() { t_servedSenderPid = outer_; }

qint64 ServingSender::Current() { return t_servedSenderPid; }

struct ThreadContext::Source {
  common::UniqueFd fd;
  SourceKind kind;
  std::shared_ptr<WindowCore> window;
  qint64 peerPid = 0;            // a connection's sender, as the kernel knew it at accept
  int serving = 0;               // requests of this connection being served, nested ones included
  bool closeWhenServed = false;  // the window went away meanwhile: answer, then close
};

// busy is true while a sendRemote uses the connection; a nested send to the same window then opens
// another one.
struct ThreadContext::ClientConnection {
  common::UniqueFd fd;
  bool busy;
};

// Made on a thread's first use and kept by the thread's holder until the thread ends.
std::shared_ptr<ThreadContext> ThreadContext::Current() {
  if (!t_holder.context) t_holder.context = std::make_shared<ThreadContext>();
  return t_holder.context;
}

// A process without these descriptors cannot serve messages, so the failure is fatal.
ThreadContext::ThreadContext() : threadId_(std::this_thread::get_id()) {
  epollFd_.Reset(::epoll_create1(EPOLL_CLOEXEC));
  wakeFd_.Reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!epollFd_.valid() || !wakeFd_.valid()) qFatal("Cannot create the message queue of a thread");
  epoll_event event{};
  event.events = EPOLLIN;
  // Level-triggered by default: an eventfd stays readable until read, so several wakes cost one
  // read.
  event.data.u64 = kWakeSourceId;
  ::epoll_ctl(epollFd_.get(), EPOLL_CTL_ADD, wakeFd_.get(), &event);
}

ThreadContext::~ThreadContext() {
  for (auto& [id, source] : sources_)
    source->fd.Reset();
  for (auto& [key, list] : connections_)
    for (auto& connection : list) connection->fd.Reset();
}

// ended_ makes every later queueSend and queuePost fail; the queued sends complete unanswered
// outside the lock, and the sources and connections close on this thread.
void ThreadContext::threadEnded() {
  std::deque<std::shared_ptr<PendingSend>> unanswered;
  QObject* agent = nullptr;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    unanswered.swap(sends_);
    posted_.clear();
    agent = qtAgent_;
    qtAgent_ = nullptr;
  }
  for (auto& send : unanswered) Complete(*send, 0, false);
  delete agent;
  while (!sources_.empty()) closeSource(sources_.begin()->first);
  for (auto& [key, list] : connections_)
    for (auto& connection : list) connection->fd.Reset();
  connections_.clear();
}

// Needs a QCoreApplication and an event dispatcher on this thread, and binds only once.
void ThreadContext::bindToQtEventLoop() {
  if (qtAgent_ || !QCoreApplication::instance() || !QThread::currentThread()->eventDispatcher()) return;
  auto* agent = new QtAgent(this, epollFd_.get());
  std::weak_ptr<ThreadContext> weak = weak_from_this();
  // The agent's notifier must go with the application's event dispatcher.
  QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [weak] {
    auto context = weak.lock();
    if (!context || !context->isCurrentThread()) return;
    QObject* gone = nullptr;
    {
      std::lock_guard lock(context->mutex_);
      gone = context->qtAgent_;
      context->qtAgent_ = nullptr;
      context->postEventPending_ = false;
    }
    delete gone;
  });
  std::lock_guard lock(mutex_);
  qtAgent_ = agent;
  // Messages posted before binding would otherwise wait for the next post.
  if (!posted_.empty()) {
    postEventPending_ = true;
    QCoreApplication::postEvent(qtAgent_, new QEvent(PostedEventType()));
  }
}

// The source takes the descriptor at once, so it is closed when epoll refuses it and 0 is
// returned.
quint64 ThreadContext::addSource(int fd, int kind, const std::shared_ptr<WindowCore>& window) {
  common::UniqueFd owned(fd);
  quint64 id = nextSourceId_++;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = id;
  if (::epoll_ctl(epollFd_.get(), EPOLL_CTL_ADD, fd, &event) != 0) return 0;
  sources_.emplace(id, std::make_shared<Source>(Source{std::move(owned), static_cast<SourceKind>(kind), window}));
  return id;
}

// Leaving the map and epoll first means events for this id later in the same batch are skipped; a
// source being served keeps its descriptor for the answer.
void ThreadContext::closeSource(quint64 id) {
  auto it = sources_.find(id);
  if (it == sources_.end()) return;
  std::shared_ptr<Source> source = it->second;
  sources_.erase(it);
  ::epoll_ctl(epollFd_.get(), EPOLL_CTL_DEL, source->fd.get(), nullptr);
  if (source->serving > 0) {
    source->closeWhenServed = true;  // a handler that ends its own window still gets its answer out
    return;
  }
  source->fd.Reset();
}

void ThreadContext::attachWindow(const std::shared_ptr<WindowCore>& window, int listenerFd) {
  // With no listener the window gets no source here and other processes cannot reach it.
  if (listenerFd >= 0) addSource(listenerFd, kListenerSource, window);
}

// The listener and its accepted connections close, the window's queued sends complete unanswered
// (sender gets 0) outside the lock, and its posted messages are dropped.
void ThreadContext::detachWindow(const std::shared_ptr<WindowCore>& window) {
  std::vector<quint64> ids;
  for (auto& [id, source] : sources_)
    if (source->window == window) ids.push_back(id);
  for (quint64 id : ids) closeSource(id);

  std::vector<std::shared_ptr<PendingSend>> unanswered;
  {
    std::lock_guard lock(mutex_);
    for (auto it = sends_.begin(); it != sends_.end();) {
      if ((*it)->target == window) {
        unanswered.push_back(*it);
        it = sends_.erase(it);
      } else {
        ++it;
      }
    }
    std::erase_if(posted_, [&](const PostedMessage& posted) { return posted.target == window; });
  }
  for (auto& send : unanswered) Complete(*send, 0, false);
}

// false after the thread ended; the wake after the lock lets the owner thread's poll or notifier
// see the send.
bool ThreadContext::queueSend(const std::shared_ptr<PendingSend>& send) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    sends_.push_back(send);
  }
  wake();
  return true;
}

// One Qt event stands for all waiting messages; postEventPending_ stops more events being posted
// until dispatchPostedMessages runs.
bool ThreadContext::queuePost(PostedMessage posted) {
  std::lock_guard lock(mutex_);
  if (ended_) return false;
  posted_.push_back(std::move(posted));
  if (qtAgent_ && !postEventPending_) {
    postEventPending_ = true;
    QCoreApplication::postEvent(qtAgent_, new QEvent(PostedEventType()));
  }
  return true;
}

size_t ThreadContext::queuedSends() {
  std::lock_guard lock(mutex_);
  return sends_.size();
}

// A failed write is ignored: the eventfd counter is already non-zero, so the owner thread still
// wakes.
void ThreadContext::wake() {
  quint64 one = 1;
  ssize_t ignored = ::write(wakeFd_.get(), &one, sizeof one);
  (void)ignored;
}

// Each pass takes one message under the lock and delivers it outside it, so handlers may post
// more; posted messages are delivered with no sender (0).
void ThreadContext::dispatchPostedMessages() {
  for (;;) {
    PostedMessage next;
    {
      std::lock_guard lock(mutex_);
      postEventPending_ = false;
      if (posted_.empty()) return;
      next = std::move(posted_.front());
      posted_.pop_front();
      // A handler that runs a modal loop must see the remaining messages served by that loop.
      if (!posted_.empty() && qtAgent_) {
        postEventPending_ = true;
        QCoreApplication::postEvent(qtAgent_, new QEvent(PostedEventType()));
      }
    }
    ServingSender noSender(0);
    next.target->deliverMessage(next.message, next.wParam, next.lParam);
  }
}

// A send from this process is served with this process's pid as the sender, then the waiting
// thread is woken with the result.
void ThreadContext::serveQueuedSends() {
  for (;;) {
    std::shared_ptr<PendingSend> send;
    {
      std::lock_guard lock(mutex_);
      if (sends_.empty()) return;
      send = std::move(sends_.front());
      sends_.pop_front();
    }
    qintptr result = 0;
    {
      ServingSender sender(::getpid());
      result = send->copyData ? send->target->deliverCopyData(send->wParam, send->data)
                              : send->target->deliverMessage(send->message, send->wParam, send->lParam);
    }
    ++requestsServed_;
    Complete(*send, result, true);
  }
}

// Takes at most 32 events without waiting; epoll is level-triggered, so the rest stay readable and
// are taken next time.
void ThreadContext::serveReadySends() {
  epoll_event events[32];
  int count;
  do {
    count = ::epoll_wait(epollFd_.get(), events, 32, 0);
  } while (count < 0 && errno == EINTR);
  for (int i = 0; i < count; ++i) {
    quint64 id = events[i].data.u64;
    if (id == kWakeSourceId) {
      quint64 ignored = 0;
      // Reading resets the eventfd counter, then every queued send is served, however many wakes
      // came.
      ssize_t n = ::read(wakeFd_.get(), &ignored, sizeof ignored);
      (void)n;
      serveQueuedSends();
      continue;
    }
    auto it = sources_.find(id);
    if (it == sources_.end()) continue;  // closed by a handler that ran before
    std::shared_ptr<Source> source = it->second;
    // A source with a reset descriptor is skipped.
    if (!source->fd.valid()) continue;
    if (source->kind == kListenerSource)
      acceptConnections(*source);
    else
      serveRequest(id, *source);
  }
}

// The listener is non-blocking, so accepting stops at EAGAIN once the kernel's queue is empty.
void ThreadContext::acceptConnections(const Source& listener) {
  while (listener.fd.valid()) {
    common::UniqueFd accepted(::accept4(listener.fd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!accepted.valid()) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    if (!AcceptIncomingPeer(accepted.get())) {
      // The refused connection closes when accepted goes out of scope.
      qWarning("Refused a connection to a window from a process of another user");
      continue;
    }
    // The pid is read now and later named as the sender of each copy-data request of this
    // connection.
    const qint64 peerPid = PeerPid(accepted.get());
    if (const quint64 id = addSource(accepted.Release(), kConnectionSource, listener.window))
      sources_.at(id)->peerPid = peerPid;
  }
}

void ThreadContext::serveRequest(quint64 id, Source& connection) {
  // MSG_TRUNC makes recv tell the datagram's real size, so an oversized one is seen as such.
  constexpr size_t kLargest = kRequestHeaderSize + kMaxCopyDataSize;
  std::unique_ptr<unsigned char[]> datagram(new unsigned char[kLargest]);
  // MSG_DONTWAIT: another handler may already have taken the datagram, and EAGAIN then just
  // returns.
  ssize_t size = ::recv(connection.fd.get(), datagram.get(), kLargest, MSG_TRUNC | MSG_DONTWAIT);
  if (size < 0 && (errno == EAGAIN || errno == EINTR)) return;
  RequestHeader header;
  if (size <= 0 || static_cast<size_t>(size) > kLargest ||
      !DecodeRequest(datagram.get(), static_cast<size_t>(size), &header)) {
    closeSource(id);  // closed by the peer, or not our protocol: the sender gets 0
    return;
  }
  std::shared_ptr<WindowCore> window = connection.window;
  qint64 result = 0;
  ++connection.serving;
  if (header.kind == RequestKind::NativeWindowId) {
    // A native window id is answered without running any handler, 0 once the window is no longer
    // alive.
    result = window->alive ? static_cast<qint64>(window->nativeId.load()) : 0;
  } else {
    // The data points just past the header in the datagram; none when the request carries no data.
    CopyDataStruct data{header.dwData, header.cbData, header.hasData ? datagram.get() + kRequestHeaderSize : nullptr};
    ServingSender sender(connection.peerPid);
    result = window->deliverCopyData(static_cast<quintptr>(header.wParam), data);
  }
  --connection.serving;
  ++requestsServed_;
  unsigned char reply[kReplySize];
  EncodeReply(result, reply);
  ::send(connection.fd.get(), reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT);
  // closeSource may have run inside the handler; serving counts nested requests, so only the
  // outermost one closes.
  if (connection.closeWhenServed && connection.serving == 0) {
    connection.fd.Reset();
  }
}

// While it waits the thread serves its own queue and requests, so two threads sending to each
// other both get their answers.
void ThreadContext::waitFor(const PendingSend& send) {
  while (!send.done.load(std::memory_order_acquire)) {
    pollfd p{epollFd_.get(), POLLIN, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) return;
    serveReadySends();
  }
}

// A connection is marked busy before it is returned; sendRemote frees it or drops it.
std::shared_ptr<ThreadContext::ClientConnection> ThreadContext::acquireConnection(const RemoteWindow& window) {
  auto& list = connections_[ConnectionKey(window)];
  // An idle connection whose window has gone fails at the send or the reply, which gives 0 as
  // a new connection would; so it is not examined before use.
  for (auto& connection : list) {
    if (!connection->busy) {
      connection->busy = true;
      return connection;
    }
  }
  ConnectOutcome outcome;
  int fd = ConnectToWindow(window.path, &outcome);
  if (fd < 0 && (outcome == ConnectOutcome::Gone || outcome == ConnectOutcome::Stale)) {
    // Renamed since it was found: a handle follows its window, as a window handle does.
    QByteArray path = LocateWindowSocket(window.pid, window.serial);
    // The window is found again by pid and serial; the second connect is tried only for a new
    // path.
    if (!path.isEmpty() && path != window.path) fd = ConnectToWindow(path, &outcome);
  }
  if (fd < 0) return nullptr;
  list.push_back(std::make_shared<ClientConnection>(ClientConnection{common::UniqueFd(fd), true}));
  return list.back();
}

void ThreadContext::dropConnection(const std::shared_ptr<ClientConnection>& connection) {
  for (auto& [key, list] : connections_) {
    auto it = std::find(list.begin(), list.end(), connection);
    if (it != list.end()) {
      connection->fd.Reset();
      list.erase(it);
      return;
    }
  }
}

// true when a busy or sound idle connection exists or a new one can be made; a new one is kept
// idle for the next send.
bool ThreadContext::probe(const RemoteWindow& window) {
  auto& list = connections_[ConnectionKey(window)];
  for (auto it = list.begin(); it != list.end();) {
    if ((*it)->busy) return true;  // we are waiting on it: the window's process lives
    if (IdleConnectionIsSound((*it)->fd.get())) return true;
    (*it)->fd.Reset();
    it = list.erase(it);
  }
  ConnectOutcome outcome;
  int fd = ConnectToWindow(window.path, &outcome);
  if (fd >= 0) {
    list.push_back(std::make_shared<ClientConnection>(ClientConnection{common::UniqueFd(fd), false}));
    return true;
  }
  // ECONNREFUSED means nothing listens on the file, so it is removed for later lookups.
  if (outcome == ConnectOutcome::Stale) ::unlink(window.path.constData());  // its process has ended
  return false;
}

// The last window found for a title is tried first while its file is still a socket and answers;
// at 32 remembered titles the whole memory is cleared before a new one is kept.
std::optional<RemoteWindow> ThreadContext::findRemote(const QString& title) {
  constexpr size_t kRememberedTitles = 32;
  auto last = lastFound_.find(title);
  if (last != lastFound_.end()) {
    struct stat st {};
    if (::lstat(last->second.path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && probe(last->second))
      return last->second;
    lastFound_.erase(last);
  }
  for (const RemoteWindow& window : ListTitledWindows(title)) {
    if (!probe(window)) continue;
    if (lastFound_.size() >= kRememberedTitles) lastFound_.clear();
    lastFound_[title] = window;
    return window;
  }
  return std::nullopt;
}

// Waking the thread makes the poll in sendRemote return so the loop sees the flag.
void ThreadContext::AbandonRemoteWaits(qint64 pid) {
  RemoteWaits& all = TheRemoteWaits();
  std::lock_guard lock(all.mutex);
  for (RemoteWait* wait : all.waits) {
    if (wait->pid != pid) continue;
    wait->abandoned = true;
    wait->thread->wake();
  }
}

// Header and data go out as one datagram; the thread then waits for the reply while serving its
// own queue, and the watch, when given, decides after each interval of waiting whether to go on,
// told how long no request has been served. nullopt when no connection, the send fails, the wait
// is abandoned or the reply is not understood.
std::optional<qint64> ThreadContext::sendRemote(const RemoteWindow& window, const RequestHeader& header,
                                                const void* data, const SendWaitWatch* watch) {
  std::shared_ptr<ClientConnection> connection = acquireConnection(window);
  if (!connection) return std::nullopt;
  unsigned char head[kRequestHeaderSize];
  EncodeRequestHeader(header, head);
  iovec parts[2] = {{head, sizeof head}, {const_cast<void*>(data), header.cbData}};
  msghdr message{};
  message.msg_iov = parts;
  // Without data only the header goes out.
  message.msg_iovlen = header.cbData > 0 ? 2 : 1;
  ssize_t sent;
  do {
    sent = ::sendmsg(connection->fd.get(), &message, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent != static_cast<ssize_t>(kRequestHeaderSize + header.cbData)) {
    dropConnection(connection);
    return std::nullopt;
  }
  using Clock = std::chrono::steady_clock;
  const bool watched = watch && watch->keepWaiting;
  // The watched wait wakes at least every interval (never under 1 ms); an unwatched one waits
  // until woken.
  const int pollTimeout = watched ? static_cast<int>(std::max<qint64>(1, watch->interval.count())) : -1;
  RegisteredWait wait(window.pid, this);
  Clock::time_point lastSign = Clock::now();
  Clock::time_point lastWatch = lastSign;
  qint64 result = 0;
  bool answered = false;
  auto readReply = [&] {
    // One byte more than a reply lets a longer datagram show up as a longer length instead of
    // being cut to fit.
    unsigned char reply[kReplySize + 1];
    ssize_t received;
    do {
      received = ::recv(connection->fd.get(), reply, sizeof reply, MSG_DONTWAIT);
    } while (received < 0 && errno == EINTR);
    answered = received > 0 && DecodeReply(reply, static_cast<size_t>(received), &result);
  };
  while (!wait.abandoned()) {
    pollfd waits[2] = {{connection->fd.get(), POLLIN, 0}, {epollFd_.get(), POLLIN, 0}};
    if (::poll(waits, 2, pollTimeout) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (waits[0].revents != 0) {
      readReply();
      break;
    }
    if (waits[1].revents != 0) {
      const quint64 servedBefore = requestsServed_;
      serveReadySends();
      // Serving any request counts as a sign the exchange is alive, so the silence told to the
      // watch starts again.
      if (requestsServed_ != servedBefore) lastSign = Clock::now();
    }
    // keepWaiting is asked at most once per interval.
    if (!watched || Clock::now() - lastWatch < watch->interval) continue;
    const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastSign);
    const bool keepWaiting = watch->keepWaiting(silent);
    lastWatch = Clock::now();
    if (!keepWaiting) {
      // An answer that came while the watch ran is still taken.
      pollfd late{connection->fd.get(), POLLIN, 0};
      if (::poll(&late, 1, 0) > 0) readReply();
      break;
    }
  }
  // Only an answered connection can be used again; any other may still get a late reply, so it is
  // closed.
  if (answered)
    connection->busy = false;
  else
    dropConnection(connection);  // the peer died, broke the protocol, or is no longer waited for
  if (!answered) return std::nullopt;
  return result;
}

}  // namespace win::detail
