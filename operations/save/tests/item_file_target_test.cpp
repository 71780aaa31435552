/*
 * Tests the steps that place a saved item on disk and write it. SaveFolderTarget makes one folder
 * level per name below the target, ItemDateFolder adds a level named by the item's date, and
 * ItemFilePath picks a free, cleaned file name that must stay inside a base folder; each reports
 * failure as text. SaveItemAsFile is driven through a DispatchDriver over RecordingItem, which
 * notes each call and can raise either exception type. Every case works in a QTemporaryDir, and
 * Tree lists what is left there.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/shown_value.h"
#include "model/item/item_info.h"
#include "operations/save/item_file_target.h"
#include "operations/save/item_save_as.h"
#include "platform/com/dispatch_driver.h"
#include "platform/members/outlook.h"

namespace {

ST_GW_ITEM_INFO Dated(double date) {
  ST_GW_ITEM_INFO record;
  record.date = date;
  return record;
}

// Every file and folder below base, relative to it, sorted.
QStringList Tree(const QString& base) {
  // Folders are listed with a trailing slash and walked into, except through links, so hidden and
  // system entries also show.
  QStringList entries;
  const QDir root(base);
  std::function<void(const QString&)> walk = [&](const QString& folder) {
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden)) {
      entries << root.relativeFilePath(entry.filePath()) + (entry.isDir() ? "/" : "");
      if (entry.isDir() && !entry.isSymLink()) walk(entry.filePath());
    }
  };
  walk(base);
  entries.sort();
  return entries;
}

TEST(SaveFolderTarget, OneLevelPerDiskName) {
  QTemporaryDir target;
  struct Case {
    const char* what;
    bool byFolderName;
    QStringList levels;
    const char* expected;  // below the target
  } cases[] = {
      {"by folder name", true, {"Alice", "Mailbox", "Project Kelp"}, "/Alice/Mailbox/Project Kelp"},
      {"levels already there", true, {"Alice", "Mailbox"}, "/Alice/Mailbox"},
      {"without by folder name", false, {"Alice", "Mailbox"}, ""},
      {"without levels", true, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one target, so the second finds Alice/Mailbox already made by the first and
    // must reuse it without failing; with by-folder-name off or no levels the result is the target
    // itself.
    const SaveFolder folder = SaveFolderTarget(target.path(), c.byFolderName, c.levels);
    EXPECT_EQ(folder.path, target.path() + c.expected);
    EXPECT_EQ(folder.failure, "");
    EXPECT_TRUE(QFileInfo(folder.path).isDir());
  }
  // Reused levels appear once: three folders in all, with no numbered copy of Alice or Mailbox.
  EXPECT_EQ(Tree(target.path()), QStringList({"Alice/", "Alice/Mailbox/", "Alice/Mailbox/Project Kelp/"}));
}

// A folder whose path cannot be made fails, saying why; its items never go into a folder above it.
TEST(SaveFolderTarget, ALevelThatCannotBeMadeFailsTheFolder) {
  QTemporaryDir base;
  // A plain file named Alice stands where the first level goes, so the failure names that level
  // rather than Inbox.
  QFile blocker(base.path() + "/Alice");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Levels of 200 characters are added until the path is about 3800 bytes deep, so the further
  // 250-character level passes the longest path the system takes while the deep folder itself
  // still exists.
  QString deep = base.path() + "/deep";
  while (deep.toUtf8().size() < 3800) deep += "/" + QString(200, u'd');
  ASSERT_TRUE(QDir().mkpath(deep));
  struct Case {
    const char* what;
    QString target;
    QStringList levels;
    QString failed;  // the level that failed, below the target
    const char* why;
  } cases[] = {
      {"a file in the way", base.path(), {"Alice", "Inbox"}, "/Alice", "something that is not a folder has its name"},
      {"a path past a path's most", deep, {"Alice", QString(250, u'i'), "Sub"}, "/Alice/" + QString(250, u'i'),
       "File name too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SaveFolder folder = SaveFolderTarget(c.target, true, c.levels);
    EXPECT_EQ(folder.failure, "The folder \"" + ShownValue(c.target + c.failed) + "\" could not be made: " + c.why + ".");
    EXPECT_FALSE(QFileInfo(folder.path).isDir());
  }
  // A folder that can be made, but leaves a file name no room, fails each item saying so.
  QString roomless = deep + "/";
  while (roomless.toUtf8().size() < 4094) roomless += "x";
  // The loop stops at 4094 bytes and one is dropped, so this folder can still be made while it
  // plus a separator and any file name is too long.
  roomless.chop(1);
  ASSERT_TRUE(QDir().mkdir(roomless)) << roomless.toUtf8().size();
  QString failure;
  // An empty path, with the reason in failure, is what the caller sees instead of a name.
  EXPECT_EQ(ItemFilePath(roomless, "Hello", ".msg", base.path(), failure), "");
  EXPECT_TRUE(failure.startsWith("The item's file has no room in its folder")) << failure.toStdString();
}

TEST(ItemDateFolder, OneLevelNamedByTheItemDate) {
  QTemporaryDir target;
  struct Case {
    bool byMessageDate;
    const char* format;
    double date;
    const char* expected;
  } cases[] = {
      {false, "%d-%m-%y", 45356.0, ""},
      {true, "%d-%m-%y", 45356.0, "/05-03-24"},
      {true, "%A, %B %d, %Y", 45356.0, "/Tuesday, March 05, 2024"},
      {true, "", 45356.5, "/Tue 03052024 1200 PM"},
      {true, "%d-%m-%Y", 0.0, "/Unknown Date"},
      {true, "%d-%m-%Y", 366.0, "/Unknown Date"},
  };
  for (const Case& c : cases) {
    // Switched off, the result is the target itself; the empty pattern's 12:00 name loses its
    // slashes and colon, so it differs from the text FormatItemDateFolderName gives.
    const QString folder = ItemDateFolder(target.path(), c.byMessageDate, c.format, Dated(c.date));
    EXPECT_EQ(folder.toStdString(), (target.path() + c.expected).toStdString()) << c.format;
    EXPECT_TRUE(QFileInfo(folder).isDir());
  }
}

TEST(ItemFilePath, SubjectNamesMadeFreeAndKeptInside) {
  QTemporaryDir target;
  struct Case {
    const char* subject;
    const char* expected;
  } cases[] = {
      {"", "Unknown.eml"},      {"", "Unknown1.eml"},          {"", "Unknown2.eml"},
      {"Re: Hello", "Re Hello.eml"}, {"Re: Hello", "Re Hello1.eml"}, {"../../../etc/passwd", "......etcpasswd.eml"},
      {"..", "_.eml"},          {"/", "Unknown3.eml"},         {"Red\u009b31m \u0085x", "Red31m x.eml"},
  };
  for (const Case& c : cases) {
    QString failure;
    // Empty or cleaned-to-nothing subjects become Unknown, colons, slashes and the C1 controls are
    // dropped, a bare .. becomes _, and a repeated name takes the next free number.
    const QString path = ItemFilePath(target.path(), c.subject, ".eml", target.path(), failure);
    EXPECT_EQ(failure, "") << c.subject;
    EXPECT_EQ(path, target.path() + "/" + c.expected) << c.subject;
    QFile file(path);
    // Creating each file is what makes the next case with the same subject see its name taken.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.subject;
  }
  // A dangling link occupies its name: nothing is ever written through it.
  ASSERT_TRUE(QFile::link(target.path() + "/nowhere", target.path() + "/Linked.msg"));
  QString failure;
  // The extension is given without a dot here, yet the name ends in .msg, and the link's name
  // counts as taken although its target does not exist.
  EXPECT_EQ(ItemFilePath(target.path(), "Linked", "msg", target.path(), failure), target.path() + "/Linked1.msg");
  // A folder outside the base gets no path, even when the file name itself is fine.
  EXPECT_EQ(ItemFilePath(target.path() + "/sub", "x", "msg", target.path() + "/other", failure), "");
  EXPECT_TRUE(failure.startsWith("The item has no place inside the target folder: ")) << failure.toStdString();
}

// An item that notes its save-as calls, or raises as a failing save does.
class RecordingItem : public com::DispatchObject {
 public:
  explicit RecordingItem(int failure) : failure_(failure) {}
  com::Variant Invoke(com::DispId id, com::CallKind, const std::vector<com::Variant>& args) override {
    // Each call records its id, its first argument as text and its second as a number, -1 when
    // there is none, before any failure is raised.
    calls.push_back({id, args.size() > 0 ? args[0].ToString() : QString(), args.size() > 1 ? args[1].ToI4() : -1});
    if (failure_ == 1) throw com::DispatchException("Disk is full.");
    if (failure_ == 2) throw com::OleException(com::status::kAccessDenied);
    if (failure_ == 3) throw com::DispatchException("");
    return {};
  }
  struct Call {
    com::DispId id;
    QString path;
    int saveType;
  };
  std::vector<Call> calls;

 private:
  int failure_;
};

TEST(SaveItemAsFile, CallsTheSaveAsAndReportsItsFailures) {
  struct Case {
    int failure;
    bool saved;
    const char* error;
  } cases[] = {
      {0, true, ""},
      {1, false, "Disk is full."},
      {2, false, nullptr},  // the platform's text for access denied
      {3, false, "The item could not be saved as \"/out/a.msg\"."},
  };
  for (const Case& c : cases) {
    // Each case uses a fresh item so that calls holds only this case's single save-as call.
    auto item = std::make_shared<RecordingItem>(c.failure);
    com::DispatchDriver driver(item);
    QString error;
    EXPECT_EQ(SaveItemAsFile(driver, "/out/a.msg", outlook::file_format::kMsgUnicode, error), c.saved);
    ASSERT_EQ(item->calls.size(), 1u);
    // The path is the first argument and the file format's number the second, checked against the
    // values this format should pass.
    EXPECT_EQ(item->calls[0].id, 72);
    EXPECT_EQ(item->calls[0].path, "/out/a.msg");
    EXPECT_EQ(item->calls[0].saveType, 9);
    // Case 2 gives no fixed text: only that some message comes from the access-denied status is
    // checked, while an exception with empty text is replaced by one naming the path.
    if (c.error) EXPECT_EQ(error, c.error);
    else EXPECT_FALSE(error.isEmpty());
  }
  // A driver built without an object refuses the save and says no item was built, rather than
  // calling anything.
  com::DispatchDriver empty;
  QString error;
  EXPECT_FALSE(SaveItemAsFile(empty, "/out/a.msg", outlook::file_format::kRfc822, error));
  EXPECT_EQ(error, "No item was built.");
}

}  // namespace
