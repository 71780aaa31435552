// A post office for the session's routines, and a sink that captures every notification the
// routines send to Tidemark's bridge.
#pragma once

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "model/helpers/folder_paths.h"
#include "platform/com/error_text.h"
#include "reader/session/gw_session.h"

namespace reader::testing {

struct PostOffice {
  QString config;
  QString cachingFolder;
  QString remoteFolder;
  // Item IDs in Ann's mailbox.
  QString firstId, unflaggedId, appointmentId, trashId;
  QString bodyFilesOnlyId, signatureAndFileId, fourBodyFilesId, plainId;
};

// Built once per test program; the GroupWise stand-in reads its configuration.
const PostOffice& Build();

inline constexpr char kPassword[] = "secret";
inline constexpr char kAddress[] = "po.routines";
inline constexpr int kPort = 1677;

inline QString Path(std::initializer_list<const char*> segments) {
  QStringList parts;
  for (const char* s : segments) parts << QString::fromUtf8(s);
  return parts.join(kFolderPathSeparator);
}

// The path of an account's trash, which Tidemark names by the trash's own level.
inline QString TrashPath(const char* account, const char* trashName = "Trash") {
  return QString::fromUtf8(account) + kFolderPathSeparator + TrashPathLevel(QString::fromUtf8(trashName));
}

struct Notification {
  int code;
  QByteArray payload;
};

class CapturingSink : public NotificationSink {
 public:
  void Notify(const QString& bridgeTitle, int code, const QByteArray& payload) override;

  // Runs inside each notification of that code, as Tidemark's handler does.
  std::function<void(const QByteArray&)> onFolder, onItemInfo;
  // Runs inside each keep-alive ping, such as those a folder's look-up sends.
  std::function<void()> onPing;

  std::vector<ST_GW_FOLDER_MSG> Folders() const;
  // RDN_LEFTOUTFOLDER's folders, each "path: detail".
  QStringList LeftOutFolders() const;
  std::vector<ST_GW_LIST_ROW> Rows() const;
  std::vector<ST_GW_ITEM_INFO_MSG> Infos() const;
  std::vector<int> Counts() const;
  int Pings() const;
  void Clear() { notes.clear(); }

  std::vector<Notification> notes;
  QStringList titles;
};

// An item progress dialog that records what the routines post it.
class RecordingItemDialog : public ItemDialogWindow {
 public:
  void PostListProgress(int code, int value) override {
    progress.push_back({code, value});
    if (onProgress) onProgress(code, value);
  }
  std::vector<std::pair<int, int>> progress;
  // Runs inside each step, as the listing posts it.
  std::function<void(int code, int value)> onProgress;
};

class RoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Online login as the user, with the folder trees sent; the walk's notifications are cleared.
  void LoginAs(const char* userId, bool proxies = false);
  QString CurrentFolderName();

  QTemporaryDir logFolder;
  CQvGWSession session{logFolder.path()};
  CapturingSink sink;
};

}  // namespace reader::testing
