// Every login mode opens the demo post office, sends its tree, and every folder of the tree lists
// and announces its items by the path Tidemark builds from the records.
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

#include "model/helpers/folder_paths.h"
#include "platform/groupwise/register.h"
#include "reader/protocol/folder_kind.h"
#include "reader/session/gw_session.h"
#include "tools/postoffice/demo_mailbox.h"

namespace reader {
namespace {

struct Capture : NotificationSink {
  void Notify(const QString&, int code, const QByteArray& payload) override { notes.emplace_back(code, payload); }
  int Count(int code) const {
    return static_cast<int>(std::count_if(notes.begin(), notes.end(), [code](const auto& n) { return n.first == code; }));
  }
  std::vector<std::pair<int, QByteArray>> notes;
};

// The paths Tidemark's tree gives its nodes: the account's name, then one level per folder.
QStringList TreePaths(const Capture& capture) {
  QStringList paths;
  std::map<std::pair<int, int>, QString> byId;  // (account, own id) -> path
  for (const auto& [code, payload] : capture.notes) {
    if (code != RDN_ADDFOLDER) continue;
    ST_GW_FOLDER_MSG record = *ReadPayload<ST_GW_FOLDER_MSG>(payload);
    const QString name = SlotText(record.name);
    if (record.parentId == 10) {
      byId[{record.accountId, record.ownId}] = name;
      continue;
    }
    auto parent = byId.find({record.accountId, record.parentId == 11 ? record.accountId : record.parentId});
    EXPECT_NE(parent, byId.end()) << name.toStdString();
    if (parent == byId.end()) continue;
    // The demo's siblings have names of their own; the trash goes by its own level.
    const QString path = parent->second + kFolderPathSeparator + ReaderPathLevel(name, 1, record.kind == folder_kind::kTrash);
    byId[{record.accountId, record.ownId}] = path;
    paths << path;
  }
  return paths;
}

TEST(DemoPostOffice, EveryModeLogsInSendsItsTreeAndServesEveryFolder) {
  QTemporaryDir dir;
  postoffice::WriteDemo(dir.path());
  setenv("KELVARA_GW_CONFIG", dir.filePath(QStringLiteral("client.conf")).toLocal8Bit().constData(), 1);
  groupwise::Register();
  const QString password = QString::fromLatin1(postoffice::kDemoPassword);
  const QString address = QString::fromLatin1(postoffice::kDemoAddress);
  const int port = postoffice::kDemoPort;
  for (int mode : {0, 1, 2, 3, 5}) {
    SCOPED_TRACE(mode);
    CQvGWSession session(dir.path());
    Capture capture;
    session.setNotificationSink(&capture);
    QString error;
    bool ok = false;
    switch (mode) {
      case 0: ok = session.DefaultLogin(error, 10); break;
      case 1: ok = session.MainLogin("alice", address, port, password, error, 10); break;
      case 2: ok = session.OfflineLogin("alice", password, dir.filePath(QStringLiteral("caching")), error, 10); break;
      case 3: ok = session.RemoteLogin(password, dir.filePath(QStringLiteral("remote")), error, 10); break;
      case 5: ok = session.ProxyLogin("alice", address, port, password, error, 10); break;
    }
    ASSERT_TRUE(ok) << error.toStdString();
    const QStringList paths = TreePaths(capture);
    ASSERT_FALSE(paths.isEmpty());
    int rows = 0, summaries = 0;
    for (const QString& path : paths) {
      capture.notes.clear();
      session.FillAllItems(path, error);
      session.GetAllItemFromFolder(path, error);
      // Every folder of the tree is found again: none is reported missing.
      for (const auto& [code, payload] : capture.notes) {
        if (code == RDN_ITEMCOUNT) {
          EXPECT_NE(*ReadPayload<int32_t>(payload), kItemCountFolderNotFound) << path.toStdString();
        }
      }
      rows += capture.Count(RDN_LISTROW);
      summaries += capture.Count(RDN_ITEMINFO);
    }
    EXPECT_GT(rows, 0);
    EXPECT_GT(summaries, 0);
  }
}

}  // namespace
}  // namespace reader
