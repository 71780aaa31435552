// Two real processes: this test program and the peer (window_peer.cpp), exchanging the reader
// protocol's sends in the ways Tidemark and Wellhead do.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "platform/win/detail/rendezvous.h"
#include "platform/win/process_end_watch.h"
#include "platform/win/window_process.h"
#include "platform/win/tests/test_support.h"

namespace win::test {
namespace {

class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
};

// The test's window that a peer tells when it starts to hang, and the killer that waits for that:
// the peer it kills is serving the test's send, not yet or no longer.
class KillWhenHanging {
 public:
  KillWhenHanging() : window_(UniqueTitle("watch")) {
    window_.setCopyDataHandler([this](quintptr, const CopyDataStruct& data) -> qintptr {
      if (data.dwData == kPeerHanging) hanging_.set_value();
      return 0;
    });
  }
  ~KillWhenHanging() {
    if (killer_.joinable()) killer_.join();
  }
  QString title() const { return window_.title(); }
  void Arm(qint64 pid) {
    killer_ = std::thread([this, pid, told = hanging_.get_future()] {
      QElapsedTimer clock;
      clock.start();
      // Killed in any case, so that the send ends; a peer that never told fails the test.
      EXPECT_EQ(told.wait_for(std::chrono::seconds(30)), std::future_status::ready)
          << "the peer did not say it hangs within " << clock.elapsed() << " ms";
      killedAt_ = std::chrono::steady_clock::now();
      ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
  }
  // Once the send has ended: how long after the kill it did.
  qint64 MillisecondsSinceKill() {
    const auto now = std::chrono::steady_clock::now();
    if (killer_.joinable()) killer_.join();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - killedAt_).count();
  }

 private:
  Window window_;
  std::promise<void> hanging_;
  std::chrono::steady_clock::time_point killedAt_;
  std::thread killer_;
};

// Runs the work on a thread without an event loop while this (the user-interface) thread serves
// from its Qt event loop; returns the work's result.
qintptr RunOnWorker(const std::function<qintptr()>& work) {
  QEventLoop loop;
  qintptr result = 0;
  std::thread worker([&] {
    result = work();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  return result;
}

TEST_F(PeerTest, FindsAndRenamesAcrossProcesses) {
  Peer peer(QString{});
  ASSERT_TRUE(peer.window());
  EXPECT_FALSE(peer.window().isLocal());
  EXPECT_EQ(NativeWindowId(peer.window()), kPeerNativeId);

  QString renamed = UniqueTitle("renamed");
  ASSERT_EQ(SendText(peer.window(), kPeerRename, PayloadWithText(2048, 0, renamed)), 1);
  EXPECT_FALSE(FindWindow(peer.title())) << "the old title must stop resolving at once";
  WindowHandle found = FindWindow(renamed);
  ASSERT_TRUE(found);
  EXPECT_EQ(SendText(found, kPeerEcho, QByteArray(10, 'x')), 10);
  // A handle found before the rename still reaches the window, as a window handle does.
  EXPECT_EQ(SendText(peer.window(), kPeerEcho, QByteArray(3, 'x')), 3);

  ASSERT_EQ(SendText(found, kPeerRename, PayloadWithText(2048, 0, QString())), 1);
  EXPECT_FALSE(FindWindow(renamed));
  EXPECT_FALSE(FindWindow(QString()));
}

TEST_F(PeerTest, PayloadIsCopiedWholeAndAMissingPayloadStaysMissing) {
  Peer peer(QString{});
  ASSERT_TRUE(peer.window());
  EXPECT_EQ(SendText(peer.window(), kPeerEcho, QByteArray(8224, 'x')), 8224);
  EXPECT_EQ(SendText(peer.window(), kPeerEcho, QByteArray()), 0);
  EXPECT_EQ(SendCopyData(peer.window(), kPeerEcho, CopyDataStruct{kPeerEcho, 4, nullptr}), -1);
  QByteArray tooLarge(kMaxCopyDataSize + 1, 'x');
  EXPECT_EQ(SendText(peer.window(), kPeerEcho, tooLarge), 0);
  EXPECT_EQ(SendText(peer.window(), kPeerEcho, QByteArray(kMaxCopyDataSize, 'x')), kMaxCopyDataSize);
}

TEST_F(PeerTest, HandlerThatEndsItsWindowStillAnswers) {
  Peer peer(QString{});
  ASSERT_TRUE(peer.window());
  EXPECT_EQ(SendText(peer.window(), kPeerCloseWindow, QByteArray()), 9);
  EXPECT_FALSE(FindWindow(peer.title()));
  EXPECT_EQ(SendText(peer.window(), kPeerEcho, QByteArray(4, 'x')), 0);
  peer.process().waitForFinished(10000);
}

TEST_F(PeerTest, SendToATitleNobodyCarriesIsDropped) {
  EXPECT_EQ(SendText(FindWindow(UniqueTitle("nobody")), RDN_PING, QByteArray(4, '\0')), 0);
}

// The reader announces items from inside RDM_SENDFOLDER; this process's user-interface thread
// fetches each announced item with RDM_GETCURRENTITEM, which the reader serves inside its own
// blocked RDN_ITEMINFO send.
TEST_F(PeerTest, ItemRequestIsServedInsideTheReadersAnnouncement) {
  Window bridge(UniqueTitle("bridge"));
  Peer reader(QString{});
  ASSERT_TRUE(reader.window());
  std::vector<qintptr> fetched;
  std::vector<QString> announced;
  Qt::HANDLE uiThread = QThread::currentThreadId();
  bool onUiThread = true;
  bridge.setCopyDataHandler([&](quintptr, const CopyDataStruct& data) -> qintptr {
    if (data.dwData != RDN_ITEMINFO) return 0;
    onUiThread = onUiThread && QThread::currentThreadId() == uiThread;
    announced.push_back(TextAt(data.lpData, data.cbData, 0));
    qintptr item = SendText(FindWindow(reader.title()), RDM_GETCURRENTITEM, PayloadWithText(2048, 0, "/tmp/a.dat"));
    fetched.push_back(item);
    return item;
  });
  QByteArray request = PayloadWithText(2048, 0, bridge.title());
  qintptr rightAnswers = RunOnWorker([&] { return SendText(reader.window(), RDM_SENDFOLDER, request); });
  EXPECT_EQ(rightAnswers, kItemCount);
  EXPECT_EQ(fetched, (std::vector<qintptr>{101, 102, 103}));
  EXPECT_EQ(announced, (std::vector<QString>{"item1", "item2", "item3"}));
  EXPECT_TRUE(onUiThread);
}

// The other direction: this thread announces and, blocked in that send, serves the peer's fetch.
TEST_F(PeerTest, AnnouncerServesTheFetchInsideItsBlockedSend) {
  Window reader(UniqueTitle("reader"));
  qintptr currentItem = 7;
  reader.setCopyDataHandler([&](quintptr, const CopyDataStruct& data) -> qintptr {
    if (data.dwData != RDM_GETCURRENTITEM || TextAt(data.lpData, data.cbData, 0).isEmpty()) return 0;
    return std::exchange(currentItem, 0);
  });
  Peer bridge(reader.title());
  ASSERT_TRUE(bridge.window());
  EXPECT_EQ(SendText(bridge.window(), RDN_ITEMINFO, QByteArray(8224, '\0')), 7);
  EXPECT_EQ(currentItem, 0) << "the fetch consumes the announced item";
  EXPECT_EQ(SendText(bridge.window(), RDN_ITEMINFO, QByteArray(8224, '\0')), 0);
}

TEST_F(PeerTest, PingHandlerSendsRunStateBackInsideThePing) {
  Window bridge(UniqueTitle("bridge"));
  qint32 stopFlag = 0;
  bridge.setCopyDataHandler([&](quintptr, const CopyDataStruct& data) -> qintptr {
    if (data.dwData != RDM_SETRUNSTATE || !data.lpData || data.cbData < 4) return 0;
    memcpy(&stopFlag, data.lpData, 4);
    return 1;
  });
  Peer reader(bridge.title());
  ASSERT_TRUE(reader.window());
  EXPECT_EQ(SendText(reader.window(), RDN_PING, QByteArray(4, '\0')), 1);
  EXPECT_EQ(stopFlag, 1);
}

// RDM_LOGIN goes out from a worker thread without an event loop; the notifications it causes are
// served by the user-interface thread's event loop before the send returns.
TEST_F(PeerTest, WorkerSendsWhileTheUserInterfaceThreadServes) {
  Window bridge(UniqueTitle("bridge"));
  std::vector<qint32> folders;
  Qt::HANDLE uiThread = QThread::currentThreadId();
  bool onUiThread = true;
  bridge.setCopyDataHandler([&](quintptr, const CopyDataStruct& data) -> qintptr {
    if (data.dwData != RDN_ADDFOLDER || data.cbData != 2068) return 0;
    onUiThread = onUiThread && QThread::currentThreadId() == uiThread;
    qint32 id = 0;
    memcpy(&id, static_cast<const char*>(data.lpData) + 2060, 4);
    folders.push_back(id);
    return id;
  });
  Peer reader(bridge.title());
  ASSERT_TRUE(reader.window());
  WindowHandle target = reader.window();
  qintptr delivered = RunOnWorker([&] { return SendText(target, RDM_LOGIN, QByteArray(6148, '\0')); });
  EXPECT_EQ(delivered, kFolderCount);
  EXPECT_EQ(folders, (std::vector<qint32>{12, 13, 14, 15, 16}));
  EXPECT_TRUE(onUiThread);
}

TEST_F(PeerTest, PostedMessagesWaitOutASendAndKeepTheirOrder) {
  Window bridge(UniqueTitle("bridge"));
  std::vector<quint32> served;
  qint32 stopFlag = 0;
  std::vector<size_t> postedServedWhenRunStateCame;
  bridge.setMessageHandler([&](quint32 message, quintptr, qintptr) -> qintptr {
    served.push_back(message);
    return 0;
  });
  bridge.setCopyDataHandler([&](quintptr, const CopyDataStruct& data) -> qintptr {
    postedServedWhenRunStateCame.push_back(served.size());
    memcpy(&stopFlag, data.lpData, 4);
    return 1;
  });
  Peer reader(bridge.title());
  ASSERT_TRUE(reader.window());
  ASSERT_TRUE(PostMessage(bridge.handle(), 1, 0, 0));
  std::thread([&] { PostMessage(bridge.handle(), 2, 0, 0); }).join();
  ASSERT_TRUE(PostMessage(bridge.handle(), 3, 0, 0));

  EXPECT_EQ(SendText(reader.window(), RDN_PING, QByteArray(4, '\0')), 1);
  EXPECT_EQ(postedServedWhenRunStateCame, std::vector<size_t>{0});
  EXPECT_TRUE(served.empty()) << "posted messages are not served inside a send wait";

  QCoreApplication::processEvents();
  EXPECT_EQ(served, (std::vector<quint32>{1, 2, 3}));
}

TEST_F(PeerTest, PeerKilledMidSendEndsTheSendAtOnce) {
  KillWhenHanging killer;
  Peer peer(killer.title());
  ASSERT_TRUE(peer.window());
  qint64 pid = SendText(peer.window(), kPeerPid, QByteArray());
  ASSERT_GT(pid, 0);
  killer.Arm(pid);
  EXPECT_EQ(SendText(peer.window(), kPeerHang, QByteArray()), 0);
  EXPECT_LT(killer.MillisecondsSinceKill(), 5000);
  peer.process().waitForFinished(10000);

  EXPECT_FALSE(FindWindow(peer.title())) << "a dead process's window is not found";
  EXPECT_TRUE(detail::ListTitledWindows(peer.title()).empty()) << "its stale socket is removed";
  EXPECT_EQ(SendText(peer.window(), kPeerEcho, QByteArray(4, 'x')), 0);
}

TEST_F(PeerTest, AnAnswerIsToldFromNoAnswer) {
  KillWhenHanging killer;
  Peer peer(killer.title());
  ASSERT_TRUE(peer.window());
  const QByteArray four(4, 'x');
  struct Case {
    quint64 code;
    bool answered;
    qintptr result;
  } cases[] = {{kPeerEcho, true, 4}, {0x9999, true, 0}};
  for (const Case& c : cases) {
    qintptr result = -7;
    EXPECT_EQ(SendCopyDataAnswered(peer.window(), c.code, {c.code, 4, four.constData()}, &result), c.answered) << c.code;
    EXPECT_EQ(result, c.result) << c.code;
  }
  qint64 pid = SendText(peer.window(), kPeerPid, QByteArray());
  ASSERT_GT(pid, 0);
  killer.Arm(pid);
  qintptr result = -7;
  EXPECT_FALSE(SendCopyDataAnswered(peer.window(), kPeerHang, {kPeerHang, 4, four.constData()}, &result));
  EXPECT_EQ(result, 0);
  peer.process().waitForFinished(10000);
}

TEST_F(PeerTest, AWatchedSendEndsWhenItsWatchGivesUpOnASilentPeer) {
  Peer peer(QString{});
  ASSERT_TRUE(peer.window());
  std::vector<qint64> silences;
  SendWaitWatch watch{std::chrono::milliseconds(20), [&](std::chrono::milliseconds silent) {
                        silences.push_back(silent.count());
                        // Bounds the test also when the send does not end by itself.
                        return silent < std::chrono::milliseconds(200) && silences.size() < 1000;
                      }};
  const QByteArray four(4, 'x');
  qintptr result = -7;
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(SendCopyDataAnswered(peer.window(), kPeerHang, {kPeerHang, 4, four.constData()}, &result, &watch));
  EXPECT_EQ(result, 0);
  ASSERT_GE(silences.size(), 2u) << "after " << clock.elapsed() << " ms";
  EXPECT_TRUE(std::is_sorted(silences.begin(), silences.end()));
  EXPECT_GE(silences.back(), 200);
  peer.process().kill();
  peer.process().waitForFinished(10000);
}

TEST_F(PeerTest, AbandoningEndsTheSendsOfEveryThreadWaitingOnThePeer) {
  Peer peer(QString{});
  ASSERT_TRUE(peer.window());
  std::atomic<bool> done{false};
  bool answered = true;
  std::thread worker([&] {
    const QByteArray four(4, 'x');
    qintptr result = 0;
    answered = SendCopyDataAnswered(peer.window(), kPeerHang, {kPeerHang, 4, four.constData()}, &result);
    done = true;
  });
  // Only a send that already waits is ended, so the call is repeated until the worker's is.
  QElapsedTimer clock;
  clock.start();
  while (!done && clock.elapsed() < 15000) {
    AbandonSendsTo(peer.window());
    QThread::msleep(10);
  }
  EXPECT_TRUE(done) << "still waiting after " << clock.elapsed() << " ms";
  peer.process().kill();
  peer.process().waitForFinished(10000);
  worker.join();
  EXPECT_FALSE(answered);
}

// What a process learns of the process behind a window: who sent the request it serves, whether
// the window's thread still answers, when its process ends, and how to end a process that is stuck.
TEST_F(PeerTest, AStoppedPeerIsToldFromALiveOneEndedAndWatchedToItsEnd) {
  Peer peer(QString{});
  ASSERT_TRUE(peer.window());
  const qint64 pid = SendText(peer.window(), kPeerPid, QByteArray());
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WindowProcessId(peer.window()), pid);
  EXPECT_EQ(SendText(peer.window(), kPeerSender, QByteArray()), ::getpid());
  Window local(UniqueTitle("local"));
  local.setCopyDataHandler([](quintptr, const CopyDataStruct&) -> qintptr { return SendingProcessId(); });
  EXPECT_EQ(RunOnWorker([&] { return SendText(local.handle(), 1, QByteArray()); }), ::getpid());
  EXPECT_EQ(SendingProcessId(), 0) << "outside a handler";

  std::promise<void> ended;
  ProcessEndWatch watch(pid, [&] { ended.set_value(); });
  ASSERT_TRUE(watch.watching());
  EXPECT_TRUE(WindowResponds(peer.window(), std::chrono::milliseconds(5000)));
  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(WindowResponds(peer.window(), std::chrono::milliseconds(300)));
  EXPECT_GE(clock.elapsed(), 300);
  EXPECT_FALSE(TerminateWindowProcess(local.handle())) << "never this process";
  EXPECT_TRUE(TerminateWindowProcess(peer.window()));
  EXPECT_EQ(ended.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  ASSERT_TRUE(peer.process().waitForFinished(10000));
  EXPECT_EQ(peer.process().exitStatus(), QProcess::CrashExit);
  EXPECT_FALSE(WindowResponds(peer.window(), std::chrono::milliseconds(300)));
  EXPECT_FALSE(TerminateWindowProcess(peer.window())) << "its process has gone";

  // A process that has already ended is reported at once; a watch that goes first never calls.
  std::promise<void> endedBefore;
  ProcessEndWatch late(pid, [&] { endedBefore.set_value(); });
  EXPECT_EQ(endedBefore.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  bool called = false;
  { ProcessEndWatch self(::getpid(), [&] { called = true; }); }
  EXPECT_FALSE(called);
}

// A runtime folder whose path leaves no room for a socket address within it.
TEST_F(PeerTest, WindowsArePublishedUnderALongRuntimeFolder) {
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const QString runtime = base.filePath(QString(110, u'r'));
  ASSERT_TRUE(QDir().mkpath(runtime));
  ASSERT_GE(QFile::encodeName(runtime).size(), 108);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  const QString title = UniqueTitle("long");
  QProcess window;
  window.setProcessEnvironment(environment);
  window.setProcessChannelMode(QProcess::ForwardedChannels);
  window.start(PeerProgram(), {title, QString()});
  QProcess probe;
  probe.setProcessEnvironment(environment);
  probe.setProcessChannelMode(QProcess::ForwardedChannels);
  probe.start(PeerProgram(), {QStringLiteral("--probe"), title});
  EXPECT_TRUE(probe.waitForFinished(30000));
  EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(probe.exitCode(), 0) << "the probe did not reach the window";
  if (!window.waitForFinished(10000)) window.kill();
  window.waitForFinished(10000);
}

// A process that points XDG_RUNTIME_DIR elsewhere, as each test of a test program does, meets
// the windows published in the new place, not those of the first.
TEST_F(PeerTest, WindowsMeetInTheRuntimeFolderTheEnvironmentNamesNow) {
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_TRUE(QFile::decodeName(detail::RendezvousFolder()).startsWith(runtime.path()));
    Peer peer(QString{});  // started with the folder named now
    ASSERT_TRUE(peer.window());
    EXPECT_EQ(SendText(peer.window(), kPeerEcho, QByteArray(4, 'x')), 4);
  }
  qputenv("XDG_RUNTIME_DIR", saved);
}

TEST_F(PeerTest, SocketsLeftByEndedProcessesAreSweptAway) {
  pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  QString left = QFile::decodeName(detail::RendezvousFolder()) + QStringLiteral("/u-%1-7").arg(ended);
  QFile file(left);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  Peer peer(QString{});  // a new process sweeps the folder when it first publishes a window
  ASSERT_TRUE(peer.window());
  EXPECT_FALSE(QFile::exists(left));
}

TEST_F(PeerTest, ConnectionFromAnotherUserIsRefused) {
  Peer guarded(QString{}, {QStringLiteral("--foreign")});
  ASSERT_TRUE(guarded.window());
  EXPECT_EQ(SendText(guarded.window(), kPeerEcho, QByteArray(4, 'x')), 0);
  EXPECT_EQ(NativeWindowId(guarded.window()), 0u);
  guarded.process().kill();
}

}  // namespace
}  // namespace win::test
