// Windows and messages within one process: lookups, threads, queues and Qt's modal loops.
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/win/detail/rendezvous.h"
#include "platform/win/detail/thread_context.h"
#include "platform/win/detail/window_core.h"
#include "platform/win/detail/wire.h"
#include "platform/win/program_start.h"
#include "platform/win/tests/test_support.h"

namespace win::test {
namespace {

// Every test here needs the QApplication, because each Window binds its creating thread's context
// to the Qt event loop.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
};

TEST_F(WindowTest, FindsByExactTitleAndRenamesAtOnce) {
  QString first = UniqueTitle("first");
  Window window(first);
  // The untitled window is registered too, and the empty-title lookup below must not match it.
  Window untitled;
  EXPECT_TRUE(FindWindow(first).isLocal());
  // Lookups compare the whole title exactly, so a trailing space is enough to miss.
  EXPECT_FALSE(FindWindow(first + " "));
  EXPECT_FALSE(FindWindow(QString()));

  QString second = UniqueTitle("second");
  WindowHandle before = window.handle();
  // A rename through the handle takes effect at once: the old title is no longer found, and
  // title() reads the new one.
  ASSERT_TRUE(SetWindowText(before, second));
  EXPECT_FALSE(FindWindow(first));
  EXPECT_TRUE(FindWindow(second));
  EXPECT_EQ(window.title(), second);

  // An empty title is accepted and leaves the window unfindable, because FindWindow refuses empty
  // titles.
  ASSERT_TRUE(SetWindowText(before, QString()));
  EXPECT_FALSE(FindWindow(second));
}

TEST_F(WindowTest, PlainSendFromAnotherThreadRunsOnTheOwnerThread) {
  Window window;
  Qt::HANDLE owner = QThread::currentThreadId();
  Qt::HANDLE ranOn = nullptr;
  window.setMessageHandler([&](quint32 message, quintptr wParam, qintptr lParam) -> qintptr {
    ranOn = QThread::currentThreadId();
    return message + wParam + lParam;
  });
  qintptr result = 0;
  std::atomic<bool> done{false};
  std::thread sender([&] {
    // The send blocks until the owner thread runs the handler. The handler returns the sum of its
    // three arguments, so the result proves that all three arrived.
    result = SendMessage(window.handle(), 0x501, 0x502, 4);
    done = true;
  });
  while (!done) ServeWaitingMessages();
  sender.join();
  EXPECT_EQ(result, 0x501 + 0x502 + 4);
  EXPECT_EQ(ranOn, owner);
}

TEST_F(WindowTest, ThreadWithItsOwnEventLoopServesFromIt) {
  QString title = UniqueTitle("worker");
  std::atomic<Qt::HANDLE> servedOn{nullptr};
  std::atomic<int> posted{0};
  // The worker thread creates the window and runs its own QEventLoop, so sends and posts to the
  // window are served there, not on the main thread.
  QThread* thread = QThread::create([&] {
    QEventLoop loop;
    Window window(title);
    window.setCopyDataHandler([&](quintptr, const CopyDataStruct& data) -> qintptr {
      servedOn = QThread::currentThreadId();
      return data.cbData;
    });
    window.setMessageHandler([&](quint32 message, quintptr, qintptr) -> qintptr {
      posted = static_cast<int>(message);
      if (message == 2) loop.quit();
      return 0;
    });
    loop.exec();
  });
  thread->start();
  WindowHandle found = WaitForWindow(title);
  ASSERT_TRUE(found);
  // The copy-data handler returns cbData, so sending 12 bytes gives 12.
  EXPECT_EQ(SendText(found, 5, QByteArray(12, 'x')), 12);
  EXPECT_NE(servedOn.load(), QThread::currentThreadId());
  // Message 2 makes the handler quit the worker's loop, which ends the thread and destroys its
  // window.
  EXPECT_TRUE(PostMessage(found, 2, 0, 0));
  EXPECT_TRUE(thread->wait(10000));
  EXPECT_EQ(posted, 2);
  delete thread;
  // Once the window is gone, its title is not found, and a send through the stale handle returns
  // 0.
  EXPECT_FALSE(FindWindow(title));
  EXPECT_EQ(SendText(found, 5, QByteArray(12, 'x')), 0);
}

// Whatever loop the owner thread runs while a modal window is open, a send from another thread
// is served inside it, as the reader's requests are served by its dialogs' modal loops.
TEST_F(WindowTest, ModalLoopsServeIncomingSends) {
  // Each case runs one kind of modal loop on the main thread. Inside that loop, arm starts the
  // sending thread. The case fills in close so that it ends its loop with result 5.
  struct Case {
    const char* name;
    std::function<int(const std::function<void()>& arm, std::function<void()>* close)> run;
  };
  const Case cases[] = {
      {"dialog",
       [](const auto& arm, std::function<void()>* close) {
         QDialog dialog;
         *close = [&] { dialog.done(5); };
         // arm runs only after close is set, because the handler calls close as soon as the send
         // is served.
         arm();
         return dialog.exec();
       }},
      {"message box",
       [](const auto& arm, std::function<void()>* close) {
         QMessageBox box(QMessageBox::Question, "Confirmation", "Are you sure?", QMessageBox::Yes | QMessageBox::No);
         *close = [&] { box.done(5); };
         arm();
         return box.exec();
       }},
      {"pump",
       [](const auto& arm, std::function<void()>* close) {
         // The pump case has no Qt modal loop. It serves waiting messages itself, about once a
         // millisecond, until the handler sets closed.
         bool closed = false;
         *close = [&] { closed = true; };
         arm();
         while (!closed) {
           ServeWaitingMessages();
           QThread::msleep(1);
         }
         return 5;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window window(UniqueTitle("modal"));
    std::function<void()> close;
    // The handler ends the running loop and returns dwData, which SendText fills with the code, so
    // 77 comes back.
    window.setCopyDataHandler([&](quintptr, const CopyDataStruct& data) -> qintptr {
      close();
      return static_cast<qintptr>(data.dwData);
    });
    std::thread sender;
    qintptr result = 0;
    auto arm = [&] {
      sender = std::thread([&] { result = SendText(FindWindow(window.title()), 77, QByteArray(16, 'x')); });
    };
    // A case returns 5 only after close was called, that is, only once the send was served inside
    // its loop.
    EXPECT_EQ(c.run(arm, &close), 5);
    sender.join();
    EXPECT_EQ(result, 77);
  }
}

// The reader's login handler runs a modal dialog; requests that arrive meanwhile are served by
// that dialog's loop, inside the first handler.
TEST_F(WindowTest, HandlerRunningAModalDialogServesFurtherSends) {
  Window window(UniqueTitle("reader"));
  std::vector<quint64> order;
  std::function<void()> closeDialog;
  std::thread second;
  qintptr secondResult = 0;
  // Send 1 enters the handler and opens a dialog. That dialog's modal loop serves send 2, whose
  // handler closes the dialog. Only then does the first handler record 10, giving the order 1, 2,
  // 10.
  window.setCopyDataHandler([&](quintptr, const CopyDataStruct& data) -> qintptr {
    order.push_back(data.dwData);
    if (data.dwData == 1) {
      QDialog dialog;
      closeDialog = [&] { dialog.done(0); };
      // The second sender starts only inside the first handler, so it cannot be served before the
      // dialog is open.
      second = std::thread([&] { secondResult = SendText(FindWindow(window.title()), 2, QByteArray(4, 'x')); });
      dialog.exec();
      order.push_back(10);
    } else {
      closeDialog();
    }
    return static_cast<qintptr>(data.dwData);
  });
  std::atomic<qintptr> firstResult{0};
  std::thread first([&] { firstResult = SendText(FindWindow(window.title()), 1, QByteArray(4, 'x')); });
  QElapsedTimer clock;
  clock.start();
  while (firstResult == 0 && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  first.join();
  second.join();
  EXPECT_EQ(firstResult, 1);
  EXPECT_EQ(secondResult, 2);
  EXPECT_EQ(order, (std::vector<quint64>{1, 2, 10}));
}

TEST_F(WindowTest, PostedMessageHandlerRunningAModalLoopLetsTheRestThrough) {
  Window window;
  std::vector<quint32> served;
  window.setMessageHandler([&](quint32 message, quintptr, qintptr) -> qintptr {
    served.push_back(message);
    if (message == 1) {
      QDialog dialog;
      // The timer ends the dialog after 50 ms. The check needs all three posted messages to be
      // served, in the order they were posted, despite message 1's handler sitting in a modal
      // loop.
      QTimer::singleShot(50, &dialog, [&] { dialog.done(0); });
      dialog.exec();
    }
    return 0;
  });
  for (quint32 message : {1u, 2u, 3u}) PostMessage(window.handle(), message, 0, 0);
  QCoreApplication::processEvents();
  QElapsedTimer clock;
  clock.start();
  while (served.size() < 3 && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(served, (std::vector<quint32>{1, 2, 3}));
}

TEST_F(WindowTest, SendsToAWindowThatGoesAwayGetZero) {
  // The owner thread has no event loop and never serves; its window ends while a send waits.
  std::promise<WindowHandle> handlePromise;
  std::promise<void> release;
  std::thread owner([&] {
    auto window = std::make_unique<Window>();
    window->setMessageHandler([](quint32, quintptr, qintptr) -> qintptr { return 1; });
    handlePromise.set_value(window->handle());
    release.get_future().wait();
    window.reset();
  });
  WindowHandle handle = handlePromise.get_future().get();
  // The owner's thread context is held here so that its queued-send count can still be read after
  // the window and its thread end.
  const std::shared_ptr<detail::ThreadContext> ownerContext = HandleAccess::LocalOf(handle)->owner;
  qintptr result = -1;
  std::thread sender([&] { result = SendMessage(handle, 1, 0, 0); });
  // The window goes only once the send waits in its owner's queue.
  QElapsedTimer clock;
  clock.start();
  while (ownerContext->queuedSends() == 0 && clock.elapsed() < 30000) QThread::msleep(1);
  EXPECT_EQ(ownerContext->queuedSends(), 1u) << "the send was not queued after " << clock.elapsed() << " ms";
  release.set_value();
  owner.join();
  sender.join();
  // The queued send gets 0, not the handler's 1, because the window ended before serving it. Later
  // sends also give 0, and posts fail.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(SendMessage(handle, 1, 0, 0), 0);
  EXPECT_FALSE(PostMessage(handle, 1, 0, 0));
}

TEST_F(WindowTest, NativeWindowIdOfALocalWindow) {
  Window window(UniqueTitle("main"));
  // A window's native id is 0 until it is set, and an empty handle also gives 0.
  EXPECT_EQ(NativeWindowId(FindWindow(window.title())), 0u);
  window.setNativeWindowId(0x4200001);
  EXPECT_EQ(NativeWindowId(FindWindow(window.title())), 0x4200001u);
  EXPECT_EQ(NativeWindowId(WindowHandle()), 0u);
}

// Whatever arrives on a window's socket is outside input: malformed requests close the
// connection without reaching the handler, and the window goes on serving.
TEST_F(WindowTest, MalformedRequestsAreDropped) {
  Window window(UniqueTitle("guarded"));
  int handled = 0;
  window.setCopyDataHandler([&](quintptr, const CopyDataStruct& data) -> qintptr {
    ++handled;
    return data.cbData;
  });
  // Builds a datagram whose header declares cbData = declared, followed by actual bytes of
  // payload. The first byte is then overwritten with kind. For example, request(100, 10) declares
  // 100 bytes but carries only 10.
  auto request = [](quint32 declared, size_t actual, quint32 kind = 1) {
    detail::RequestHeader header;
    header.hasData = true;
    header.cbData = declared;
    QByteArray datagram(static_cast<int>(detail::kRequestHeaderSize + actual), 'x');
    detail::EncodeRequestHeader(header, reinterpret_cast<unsigned char*>(datagram.data()));
    datagram[0] = static_cast<char>(kind);
    return datagram;
  };
  struct Case {
    const char* name;
    QByteArray datagram;
  };
  const Case cases[] = {
      {"shorter than a header", QByteArray(10, 'x')},
      {"declares more than it carries", request(100, 10)},
      {"declares less than it carries", request(10, 100)},
      {"larger than any payload", request(kMaxCopyDataSize + 1, kMaxCopyDataSize + 1)},
      {"unknown kind", request(4, 4, 9)},
  };
  // Our own window is found in-process, so reach its socket the way another process would.
  QByteArray socketPath;
  {
    WindowHandle handle = window.handle();
    // The core's mutex guards socketPath, which a rename can change.
    const auto& core = HandleAccess::LocalOf(handle);
    std::lock_guard lock(core->mutex);
    socketPath = core->socketPath;
  }
  ASSERT_FALSE(socketPath.isEmpty());
  detail::ConnectOutcome outcome;
  // Requests are served on this thread, so the test pumps messages until the socket becomes
  // readable, whether by a reply or a hang-up, and gives up after 5 s.
  auto serveUntilAnswered = [](int fd) {
    QElapsedTimer clock;
    clock.start();
    pollfd answer{fd, POLLIN, 0};
    while (::poll(&answer, 1, 0) == 0 && clock.elapsed() < 5000) ServeWaitingMessages();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fd = detail::ConnectToWindow(socketPath, &outcome);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, c.datagram.constData(), static_cast<size_t>(c.datagram.size()), 0), c.datagram.size());
    serveUntilAnswered(fd);
    pollfd closed{fd, POLLIN, 0};
    // A rejected request gets no reply, so the only readable event is the hang-up.
    ASSERT_EQ(::poll(&closed, 1, 0), 1);
    EXPECT_NE(closed.revents & POLLHUP, 0) << "the connection is closed";
    ::close(fd);
  }
  // None of the malformed datagrams reached the handler.
  EXPECT_EQ(handled, 0);

  int fd = detail::ConnectToWindow(socketPath, &outcome);
  // A well-formed request declares 6 bytes and carries 6, and is answered with the handler's
  // cbData, which is 6.
  QByteArray good = request(6, 6);
  ASSERT_EQ(::send(fd, good.constData(), static_cast<size_t>(good.size()), 0), good.size());
  serveUntilAnswered(fd);
  unsigned char reply[detail::kReplySize];
  qint64 result = 0;
  // MSG_DONTWAIT is used because the reply must already be waiting once serveUntilAnswered
  // returns.
  ASSERT_EQ(::recv(fd, reply, sizeof reply, MSG_DONTWAIT), static_cast<ssize_t>(sizeof reply));
  ASSERT_TRUE(detail::DecodeReply(reply, sizeof reply, &result));
  EXPECT_EQ(result, 6);
  ::close(fd);
}

TEST_F(WindowTest, OpenProgramStartsAndReapsTheProgram) {
  QString error;
  // A relative program name is refused with an error that mentions "absolute". A missing absolute
  // path simply fails.
  EXPECT_FALSE(OpenProgram(QStringLiteral("win_window_peer"), &error));
  EXPECT_TRUE(error.contains("absolute")) << error.toStdString();
  EXPECT_FALSE(OpenProgram(QStringLiteral("/nonexistent/Wellhead.exe")));

  QString title = UniqueTitle("opened");
  // Started without arguments, the peer takes its title from WIN_PEER_TITLE. The variable is
  // removed right after the start so that it does not leak into later tests.
  qputenv("WIN_PEER_TITLE", title.toUtf8());
  ASSERT_TRUE(OpenProgram(PeerProgram(), &error)) << error.toStdString();
  qunsetenv("WIN_PEER_TITLE");
  WindowHandle opened = WaitForWindow(title);
  ASSERT_TRUE(opened);
  // kPeerPid answers with the peer's process id, and RDM_QUIT makes the peer quit and answer 1.
  qint64 pid = SendText(opened, kPeerPid, QByteArray());
  ASSERT_GT(pid, 0);
  EXPECT_EQ(SendText(opened, RDM_QUIT, QByteArray(4, '\0')), 1);
  QString proc = QStringLiteral("/proc/%1").arg(pid);
  QElapsedTimer clock;
  clock.start();
  while (QFile::exists(proc) && clock.elapsed() < 10000) QThread::msleep(20);
  EXPECT_FALSE(QFile::exists(proc)) << "the ended program is reaped, not left a zombie";
}

}  // namespace
}  // namespace win::test
