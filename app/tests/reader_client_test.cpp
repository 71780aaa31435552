// Tidemark's reader client without a screen, in conversations with a scripted Wellhead over the
// real window layer: what the client sends, byte by byte, and what it makes of the answers.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

#include "app/bridge/bridge_messages.h"
#include "app/bridge/reader_client.h"
#include "common/shown_value.h"
#include "model/helpers/folder_paths.h"
#include "model/item/item.h"
#include "model/transfer/item_file_writer.h"

// Readable failures for the texts compared below.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using namespace reader;

// A Wellhead inside the test process, on a thread with an event loop of its own: it carries the
// start title, notes every request and answers it as the test's script says, sending its
// notifications from inside the request as Wellhead does.
class ScriptedWellhead {
 public:
  using Script = std::function<void(ScriptedWellhead&, int code, const QByteArray& payload)>;

  explicit ScriptedWellhead(Script script) : script_(std::move(script)) {
    std::promise<win::WindowHandle> started;
    thread_ = QThread::create([this, &started] {
      QEventLoop loop;
      win::Window window(QString::fromUtf16(kRendezvousTitle));
      window_ = &window;
      window.setCopyDataHandler([this](quintptr, const win::CopyDataStruct& data) -> qintptr {
        const QByteArray payload(static_cast<const char*>(data.lpData), static_cast<qsizetype>(data.cbData));
        {
          std::lock_guard lock(mutex_);
          requests_.append({static_cast<int>(data.dwData), payload});
        }
        answer_ = 0;
        script_(*this, static_cast<int>(data.dwData), payload);
        return answer_;
      });
      window.setMessageHandler([&loop](quint32, quintptr, qintptr) -> qintptr {
        loop.quit();
        return 0;
      });
      started.set_value(window.handle());
      loop.exec();
    });
    thread_->start();
    handle_ = started.get_future().get();
  }
  ~ScriptedWellhead() {
    win::PostMessage(handle_, 1, 0, 0);
    thread_->wait();
    delete thread_;
  }

  // Inside a request: what it answers, 0 unless told.
  void Answer(qintptr result) { answer_ = result; }
  // Inside a request: renames Wellhead's window, as the login asks.
  void Rename(const QString& title) { win::SetWindowText(window_->handle(), title); }
  // Inside a request: a notification to the window of that title.
  template <typename Payload>
  void Notify(const QString& title, int code, const Payload& payload) {
    const win::CopyDataStruct data{static_cast<quint64>(code), sizeof(Payload), &payload};
    win::SendCopyData(win::FindWindow(title), static_cast<quintptr>(code), data);
  }
  void NotifyBytes(const QString& title, int code, const QByteArray& payload) {
    const win::CopyDataStruct data{static_cast<quint64>(code), static_cast<quint32>(payload.size()),
                                   payload.constData()};
    win::SendCopyData(win::FindWindow(title), static_cast<quintptr>(code), data);
  }

  QList<std::pair<int, QByteArray>> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  Script script_;
  QThread* thread_ = nullptr;
  win::Window* window_ = nullptr;
  win::WindowHandle handle_;
  qintptr answer_ = 0;  // its own thread's
  mutable std::mutex mutex_;
  QList<std::pair<int, QByteArray>> requests_;
};

void WriteWhole(TextSlot& slot, const QString& text) { CopyToSlot(slot, text); }

// What the client handed on: the listener's records and what reached the status window.
class ClientConversation : public ::testing::Test, public ReaderClient::Listener {
 protected:
  static void SetUpTestSuite() {
    // Wellhead's start title is shared by every Wellhead: this program looks for windows only
    // in a runtime folder of its own, set before its first window.
    runtime_ = new QTemporaryDir;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
    static int argc = 1;
    static char name[] = "reader-client-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
  }

  void SetUp() override {
    ASSERT_TRUE(runtime_->isValid());
    status_.setMessageHandler([this](quint32 message, quintptr wParam, qintptr lParam) -> qintptr {
      if (message == UM_RUNCOUNTER && wParam == RUN_ITEM_COUNT) shown << QStringLiteral("count %1").arg(lParam);
      if (message == UM_READERNOTIFY && wParam == RNC_PING) shown << QStringLiteral("ping");
      if (message == UM_READERNOTIFY && wParam == RNC_ITEMINFO) {
        const auto* info = reinterpret_cast<const ST_GW_ITEM_INFO*>(lParam);
        shown << QStringLiteral("item %1|%2|%3").arg(info->itemId, info->subject).arg(info->type);
        if (onItem) onItem(*info);
      }
      return 0;
    });
    client_.SetStatusWindow(status_.handle());
  }

  void OnTreeReset() override { shown << QStringLiteral("reset"); }
  void OnAddFolder(const ST_GW_FOLDER_MSG& record) override {
    shown << QStringLiteral("folder %1 %2/%3/%4/%5/%6")
                 .arg(SlotText(record.name))
                 .arg(record.kind)
                 .arg(record.displayCode)
                 .arg(record.parentId)
                 .arg(record.ownId)
                 .arg(record.accountId);
  }
  void OnListRow(const ListRowRecord& row) override {
    shown << QStringLiteral("row %1|%2|%3|%4|%5|%6|%7")
                 .arg(row.subject, row.sender, row.date, row.itemId)
                 .arg(row.kind)
                 .arg(row.attachment)
                 .arg(row.type);
  }

  void OnLeftOutFolder(const LeftOutFolder& folder) override {
    shown << QStringLiteral("left out %1|%2").arg(folder.path, folder.detail);
  }

  static QTemporaryDir* runtime_;
  QStringList shown;
  std::function<void(const ST_GW_ITEM_INFO&)> onItem;
  win::Window status_;
  ReaderClient client_{QStringLiteral("/nonexistent/Wellhead.exe"), *this};
};

QTemporaryDir* ClientConversation::runtime_ = nullptr;

TEST_F(ClientConversation, LoginHandsWellheadTheTitlesAndTakesTheTree) {
  ScriptedWellhead wellhead([](ScriptedWellhead& w, int code, const QByteArray& payload) {
    if (code != RDM_LOGIN) return;
    const auto login = ReadPayload<ST_GW_LOGIN_MSG>(payload);
    w.Rename(SlotText(login->readerTitle));
    const QString bridge = SlotText(login->bridgeTitle);
    auto record = ZeroedPayload<ST_GW_FOLDER_MSG>();
    record.parentId = 10;
    w.Notify(bridge, RDN_TREERESET, record);
    CopyToSlot(record.name, QStringLiteral("Acme"));
    record.kind = 12;
    record.displayCode = 16;
    record.ownId = record.accountId = 1795;
    w.Notify(bridge, RDN_ADDFOLDER, record);
    // Too short to be a folder record: dropped.
    w.Notify(bridge, RDN_ADDFOLDER, ST_GW_INT_MSG{7});
    auto leftOut = ZeroedPayload<ST_GW_LEFTOUT_FOLDER_MSG>();
    CopyToSlot(leftOut.path, QStringLiteral("Acme\\Old"));
    CopyToSlot(leftOut.detail, QStringLiteral("sub-folder 2 (damaged)"));
    w.Notify(bridge, RDN_LEFTOUTFOLDER, leftOut);
    // Cut short: dropped.
    w.Notify(bridge, RDN_LEFTOUTFOLDER, record);
  });
  EXPECT_EQ(client_.Login(QStringLiteral("Kelvara Tidemark")), ReaderClient::Outcome::Answered);
  EXPECT_EQ(shown, QStringList({"reset", "folder Acme 12/16/10/1795/1795", "left out Acme\\Old|sub-folder 2 (damaged)"}));
  const QString readerTitle = client_.readerTitle();
  EXPECT_EQ(readerTitle.size(), 38);

  // Found again by the title it was given, and given the same one.
  EXPECT_EQ(client_.Login(QStringLiteral("Kelvara Tidemark")), ReaderClient::Outcome::Answered);
  const auto requests = wellhead.requests();
  ASSERT_EQ(requests.size(), 2);
  for (const auto& [code, payload] : requests) {
    EXPECT_EQ(code, RDM_LOGIN);
    ASSERT_EQ(payload.size(), 6148);
    EXPECT_EQ(payload.left(4), QByteArray(4, '\0'));
    const auto login = ReadPayload<ST_GW_LOGIN_MSG>(payload);
    EXPECT_EQ(SlotText(login->guiCaption), "Kelvara Tidemark");
    EXPECT_EQ(SlotText(login->readerTitle), readerTitle);
    EXPECT_EQ(SlotText(login->bridgeTitle), client_.ownTitle());
  }
}

TEST_F(ClientConversation, AnnouncedItemsReachTheStatusWindowAndAreFetchedInsideTheirAnnouncement) {
  ScriptedWellhead wellhead([this](ScriptedWellhead& w, int code, const QByteArray& payload) {
    if (code == RDM_SENDFOLDER) {
      w.Notify(client_.ownTitle(), RDN_ITEMCOUNT, ST_GW_INT_MSG{1});
      w.Notify(client_.ownTitle(), RDN_PING, ST_GW_INT_MSG{0});
      ST_GW_ITEM_INFO info;
      info.itemId = QStringLiteral("X1");
      info.subject = QStringLiteral("Hello");
      info.type = 3;
      w.Notify(client_.ownTitle(), RDN_ITEMINFO, EncodeItemInfo(info, WriteWhole));
    } else if (code == RDM_GETCURRENTITEM) {
      CQvGWItem item;
      item.ResetContent();
      item.propertySet->AddProperty(0x0037, mapi::PropType::Unicode, QStringLiteral("Hello there"), QStringLiteral("Subject"));
      WriteItemFile(&item, SlotText(ReadPayload<ST_GW_PATH_MSG>(payload)->path), QString());
    }
  });
  QString fetchError;
  onItem = [&](const ST_GW_ITEM_INFO&) {
    CQvGWItem item;
    item.ResetContent();
    if (client_.FetchCurrent(RDM_GETCURRENTITEM, &item, fetchError))
      shown << "fetched " + item.propertySet->GetStringProperty(0x0037);
  };
  QString error;
  bool gone = true;
  EXPECT_TRUE(client_.TransferFolder(QStringLiteral("Acme<<GWTAG>>A"), error, &gone));
  EXPECT_FALSE(gone);
  EXPECT_EQ(error, "");
  EXPECT_EQ(fetchError, "");
  EXPECT_EQ(shown, QStringList({"count 1", "ping", "item X1|Hello|3", "fetched Hello there"}));
  const auto requests = wellhead.requests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0].first, RDM_SENDFOLDER);
  EXPECT_EQ(requests[0].second.size(), 2048);
  EXPECT_EQ(SlotText(ReadPayload<ST_GW_PATH_MSG>(requests[0].second)->path), "Acme<<GWTAG>>A");
  EXPECT_EQ(requests[1].first, RDM_GETCURRENTITEM);
  // The transfer file went with the fetch.
  const QString file = SlotText(ReadPayload<ST_GW_PATH_MSG>(requests[1].second)->path);
  EXPECT_TRUE(file.endsWith(".dat")) << file.toStdString();
  EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ClientConversation, AFolderWellheadDoesNotFindFailsItsTransferOrListing) {
  ScriptedWellhead wellhead([this](ScriptedWellhead& w, int code, const QByteArray&) {
    if (code == RDM_SENDFOLDER || code == RDM_LISTFOLDER)
      w.Notify(client_.ownTitle(), RDN_ITEMCOUNT, ST_GW_INT_MSG{kItemCountFolderNotFound});
  });
  QString error;
  bool gone = true;
  EXPECT_FALSE(client_.TransferFolder(QStringLiteral("Acme<<GWTAG>>Gone"), error, &gone));
  EXPECT_FALSE(gone);
  EXPECT_EQ(error, "The GroupWise folder \"Acme\\Gone\" was not found.");
  EXPECT_TRUE(shown.isEmpty()) << shown.join(',').toStdString();

  EXPECT_EQ(client_.ListFolder(QStringLiteral("Acme<<GWTAG>>Gone")), ReaderClient::Outcome::Answered);
  EXPECT_TRUE(client_.TakeFolderNotFound());
  EXPECT_FALSE(client_.TakeFolderNotFound());
}

// A Wellhead too busy to serve a transfer, listing or login says so: the folder fails (it is
// never taken for an empty one), and Wellhead is not taken for gone.
TEST_F(ClientConversation, ARequestWellheadIsTooBusyToServeFailsButLeavesWellheadInUse) {
  ScriptedWellhead wellhead([](ScriptedWellhead& w, int code, const QByteArray&) {
    if (code == RDM_SENDFOLDER || code == RDM_LISTFOLDER || code == RDM_LOGIN) w.Answer(kAnswerBusy);
  });
  QString error;
  bool gone = true;
  EXPECT_FALSE(client_.TransferFolder(QStringLiteral("Acme<<GWTAG>>Inbox"), error, &gone));
  EXPECT_FALSE(gone);
  EXPECT_EQ(error, ReaderClient::ReaderBusyText());
  EXPECT_EQ(client_.ListFolder(QStringLiteral("Acme<<GWTAG>>Inbox")), ReaderClient::Outcome::Busy);
  EXPECT_FALSE(client_.TakeFolderNotFound());
  EXPECT_EQ(client_.Login(QStringLiteral("Kelvara Tidemark")), ReaderClient::Outcome::Busy);
  EXPECT_TRUE(shown.isEmpty()) << shown.join(',').toStdString();
  EXPECT_EQ(wellhead.requests().size(), 3);
}

// A listing or transfer that Wellhead could not read whole fails with Wellhead's words, which
// come with the request for the current item that follows; without words, with a text of its own.
TEST_F(ClientConversation, AFolderReadInPartFailsWithWellheadsWords) {
  struct Case {
    QString words;  // empty: Wellhead hands on an item instead
    QString failure;
  };
  const Case cases[] = {
      {"2 of the 3 items of this folder cannot be read. The disk failed.",
       "2 of the 3 items of this folder cannot be read. The disk failed."},
      {QString(), "Not all items of the GroupWise folder \"Acme\\Inbox\" could be read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.toStdString());
    ScriptedWellhead wellhead([&](ScriptedWellhead& w, int code, const QByteArray& payload) {
      if (code == RDM_SENDFOLDER || code == RDM_LISTFOLDER) w.Answer(kAnswerFailed);
      if (code != RDM_GETCURRENTITEM) return;
      CQvGWItem item;
      item.ResetContent();
      WriteItemFile(&item, SlotText(ReadPayload<ST_GW_PATH_MSG>(payload)->path), c.words);
    });
    QString error;
    bool gone = true;
    EXPECT_FALSE(client_.TransferFolder(QStringLiteral("Acme<<GWTAG>>Inbox"), error, &gone));
    EXPECT_FALSE(gone);
    EXPECT_EQ(error, c.failure);
    EXPECT_EQ(client_.ListFolder(QStringLiteral("Acme<<GWTAG>>Inbox")), ReaderClient::Outcome::Failed);
    EXPECT_EQ(client_.TakeListingFailure(), c.failure);
    EXPECT_EQ(client_.TakeListingFailure(), QString());
    QList<int> codes;
    for (const auto& [code, payload] : wellhead.requests()) codes << code;
    EXPECT_EQ(codes, QList<int>({RDM_SENDFOLDER, RDM_GETCURRENTITEM, RDM_LISTFOLDER, RDM_GETCURRENTITEM}));
  }
}

TEST_F(ClientConversation, ListedRowsAndLongTextsTravelAsTheSlotsAllow) {
  ScriptedWellhead wellhead([this](ScriptedWellhead& w, int code, const QByteArray&) {
    if (code != RDM_LISTFOLDER) return;
    auto row = ZeroedPayload<ST_GW_LIST_ROW>();
    CopyToSlot(row.subject, QStringLiteral("Hello"));
    CopyToSlot(row.itemId, QStringLiteral("X1"));
    row.kind = 7;
    row.attachment = 1;
    row.type = 3;
    w.Notify(client_.ownTitle(), RDN_LISTROW, row);
  });
  const QString path = QStringLiteral("Acme<<GWTAG>>Inbox");
  EXPECT_EQ(client_.ListFolder(path), ReaderClient::Outcome::Answered);
  EXPECT_EQ(shown, QStringList({"row Hello|||X1|7|1|3"}));
  const QString longKey = QString(1500, u'k');
  CQvGWItem item;
  item.ResetContent();
  QString error;
  client_.FetchItem(RDM_GETITEM, longKey, &item, error, nullptr);
  const auto requests = wellhead.requests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0].first, RDM_LISTFOLDER);
  ASSERT_EQ(requests[0].second.size(), 2052);
  EXPECT_EQ(SlotText(ReadPayload<ST_GW_LISTFOLDER_MSG>(requests[0].second)->folderPath), path);
  EXPECT_EQ(requests[1].first, RDM_GETITEM);
  EXPECT_EQ(SlotText(ReadPayload<ST_GW_ITEM_REQUEST_MSG>(requests[1].second)->key), longKey.left(1023));
}

// A folder path the slot would cut could name another folder, or a parent whose items would go
// out under the child's name: such a path is not sent, and its transfer or listing fails with
// why; one that fills the slot goes whole.
TEST_F(ClientConversation, AFolderPathLongerThanItsSlotIsNotSentAndItsFolderFails) {
  ScriptedWellhead wellhead([](ScriptedWellhead&, int, const QByteArray&) {});
  const QString fits = QStringLiteral("Acme<<GWTAG>>") + QString(1023 - 13, u'f');
  const QString tooLong = fits + u'g';
  QString error;
  bool gone = true;
  EXPECT_TRUE(client_.TransferFolder(fits, error, &gone));
  EXPECT_FALSE(client_.TransferFolder(tooLong, error, &gone));
  EXPECT_FALSE(gone);
  const QString failure = QStringLiteral("The GroupWise folder \"") + ShownValue(ShownFolderPath(tooLong)) +
                          "\" cannot be read: its path counts 1024 characters, each \"\\\" between its levels as 9, "
                          "more than the 1023 a request to \"Wellhead.exe\" can hold.";
  EXPECT_EQ(error, failure);
  EXPECT_EQ(client_.ListFolder(tooLong), ReaderClient::Outcome::Failed);
  EXPECT_EQ(client_.TakeListingFailure(), failure);
  // 83 levels of four letters show as 422 characters: the text says how the 1086 are counted.
  QString deep = QStringLiteral("Mailbox");
  for (int level = 0; level < 83; ++level) deep += QStringLiteral("<<GWTAG>>abcd");
  ASSERT_EQ(ShownFolderPath(deep).size(), 422);
  EXPECT_FALSE(client_.TransferFolder(deep, error, &gone));
  EXPECT_TRUE(error.endsWith(QStringLiteral("\" cannot be read: its path counts 1086 characters, each \"\\\" between its "
                                            "levels as 9, more than the 1023 a request to \"Wellhead.exe\" can hold.")))
      << error.toStdString();
  const auto requests = wellhead.requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(SlotText(ReadPayload<ST_GW_PATH_MSG>(requests[0].second)->path), fits);
}

// A listing's rows come one or several to a notification, and one that is not a whole number of
// rows is dropped whole. The count it announces is the listed folder's, not a run's; with the stop
// that its answer may carry, it tells how far the listing got.
TEST_F(ClientConversation, AListingTakesRowsSeveralAtATimeAndKeepsItsCountAndItsStop) {
  const auto rows = [](std::initializer_list<const char*> subjects) {
    QByteArray payload;
    for (const char* subject : subjects) {
      auto row = ZeroedPayload<ST_GW_LIST_ROW>();
      CopyToSlot(row.subject, QString::fromLatin1(subject));
      row.type = 3;
      payload += PayloadBytes(row);
    }
    return payload;
  };
  std::atomic<qintptr> answer{kAnswerServed};
  ScriptedWellhead wellhead([&](ScriptedWellhead& w, int code, const QByteArray&) {
    if (code == RDM_SENDFOLDER) w.Notify(client_.ownTitle(), RDN_ITEMCOUNT, ST_GW_INT_MSG{5});
    if (code != RDM_LISTFOLDER) return;
    w.Notify(client_.ownTitle(), RDN_ITEMCOUNT, ST_GW_INT_MSG{40});
    for (const QByteArray& payload :
         {rows({"a"}), rows({"b", "c", "d"}), rows({"x", "y"}).chopped(1), rows({"v", "w"}) + "z", QByteArray()})
      w.NotifyBytes(client_.ownTitle(), RDN_LISTROW, payload);
    w.Answer(answer);
  });
  EXPECT_EQ(client_.ListFolder(QStringLiteral("Acme<<GWTAG>>A")), ReaderClient::Outcome::Answered);
  EXPECT_EQ(shown, QStringList({"row a||||0|0|3", "row b||||0|0|3", "row c||||0|0|3", "row d||||0|0|3"}));
  ReaderClient::ListingEnd end = client_.TakeListingEnd();
  EXPECT_FALSE(end.stopped);
  EXPECT_EQ(end.folderItems, 40);
  EXPECT_EQ(client_.TakeListingEnd().folderItems, -1) << "taken";

  answer = kAnswerStopped;
  shown.clear();
  EXPECT_EQ(client_.ListFolder(QStringLiteral("Acme<<GWTAG>>A")), ReaderClient::Outcome::Answered);
  EXPECT_EQ(shown.size(), 4);
  end = client_.TakeListingEnd();
  EXPECT_TRUE(end.stopped);
  EXPECT_EQ(end.folderItems, 40);

  // Stopped after items it could not read: both.
  answer = kAnswerStopped | kAnswerFailed;
  EXPECT_EQ(client_.ListFolder(QStringLiteral("Acme<<GWTAG>>A")), ReaderClient::Outcome::Failed);
  EXPECT_TRUE(client_.TakeListingEnd().stopped);

  // Outside a listing a count is a run's again.
  shown.clear();
  QString error;
  client_.TransferFolder(QStringLiteral("Acme<<GWTAG>>A"), error, nullptr);
  EXPECT_EQ(shown, QStringList({"count 5"}));
}

// Tidemark closing: once the requests are ended none reaches Wellhead any more, and each fails
// as one that Wellhead left unanswered. (The bridge's tests show a request under way ending.)
TEST_F(ClientConversation, NoRequestGoesOutOnceTheRequestsAreEnded) {
  ScriptedWellhead wellhead([](ScriptedWellhead&, int, const QByteArray&) {});
  client_.EndRequests();
  EXPECT_EQ(client_.ListFolder(QStringLiteral("Acme<<GWTAG>>A")), ReaderClient::Outcome::Unanswered);
  QString error;
  bool gone = false;
  EXPECT_FALSE(client_.TransferFolder(QStringLiteral("Acme<<GWTAG>>A"), error, &gone));
  EXPECT_TRUE(gone);
  EXPECT_EQ(error, ReaderClient::ReaderGoneText());
  EXPECT_EQ(client_.Login(QStringLiteral("Kelvara Tidemark")), ReaderClient::Outcome::Unanswered);
  EXPECT_TRUE(wellhead.requests().isEmpty());
}

// Without a Wellhead (none runs and the one started shows no window), every request fails and
// says that Wellhead is missing.
TEST_F(ClientConversation, WithoutWellheadEveryRequestFailsForWantOfIt) {
  client_.SetStartLimit(std::chrono::milliseconds(300));
  EXPECT_EQ(client_.Login(QStringLiteral("Kelvara Tidemark")), ReaderClient::Outcome::NotRunning);
  EXPECT_EQ(client_.ListFolder(QStringLiteral("Acme")), ReaderClient::Outcome::NotRunning);
  QString started;
  EXPECT_FALSE(client_.StartReader(true, &started));
  EXPECT_EQ(started, "Can not find \"Wellhead.exe\". Please reinstall the software");
  const QString notRunning = "\"Wellhead.exe\" is not running. Please again Add GroupWise Mailbox.";
  struct Case {
    const char* name;
    std::function<bool(QString&, bool*)> request;
  } cases[] = {
      {"transfer", [this](QString& error, bool* gone) { return client_.TransferFolder("Acme", error, gone); }},
      {"fetch", [this](QString& error, bool* gone) {
         CQvGWItem item;
         item.ResetContent();
         return client_.FetchItem(RDM_GETITEM, "X1", &item, error, gone);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString error;
    bool gone = false;
    EXPECT_FALSE(c.request(error, &gone));
    EXPECT_TRUE(gone);
    EXPECT_EQ(error, notRunning);
  }
}

}  // namespace
