#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST(SaveFolderTarget, OneLevelPerSourceFolderCleanedOnItsOwn) {
  QTemporaryDir target;
  struct Case {
    const char* what;
    bool byFolderName;
    QStringList levels;
    const char* expected;  // below the target
  } cases[] = {
      {"by folder name", true, {"Alice", "Mailbox", "Project Kelp"}, "/Alice/Mailbox/Project Kelp"},
      {"without by folder name", false, {"Alice", "Mailbox"}, ""},
      {"without levels", true, {}, ""},
      {"separators inside names add no level", true, {"a/b", "c\\d"}, "/ab/cd"},
      {"dot names climb nowhere", true, {"..", ".", "../../etc"}, "/_/_/....etc"},
      {"an absolute name stays below", true, {"/etc"}, "/etc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString folder = SaveFolderTarget(target.path(), c.byFolderName, c.levels);
    EXPECT_EQ(folder, target.path() + c.expected);
    EXPECT_TRUE(QFileInfo(folder).isDir());
  }
  EXPECT_EQ(Tree(target.path()).join("|").toStdString(), QStringList({"Alice/", "Alice/Mailbox/", "Alice/Mailbox/Project Kelp/", "_/", "_/_/",
                                              "_/_/....etc/", "ab/", "ab/cd/", "etc/"}).join("|").toStdString());
}

TEST(SaveFolderTarget, ATargetWithoutRoomForLevelsKeepsItsFiles) {
  QTemporaryDir base;
  // A target folder whose own path passes the length limit: a cut would name a folder beside it.
  QString target = base.path();
  while (target.size() < 250) target += "/" + QString(40, u'd');
  ASSERT_TRUE(QDir().mkpath(target));
  EXPECT_EQ(SaveFolderTarget(target, true, {"Alice", "Inbox"}), target);
  EXPECT_EQ(ItemDateFolder(target, true, "%d-%m-%Y", Dated(45356.0)), target);
  EXPECT_EQ(ItemFilePath(target, "Hello", "msg", target), "");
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
      {"..", "_.eml"},          {"/", "Unknown3.eml"},
  };
  for (const Case& c : cases) {
    const QString path = ItemFilePath(target.path(), c.subject, ".eml", target.path());
    EXPECT_EQ(path, target.path() + "/" + c.expected) << c.subject;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.subject;
  }
  // A dangling link occupies its name: nothing is ever written through it.
  ASSERT_TRUE(QFile::link(target.path() + "/nowhere", target.path() + "/Linked.msg"));
  EXPECT_EQ(ItemFilePath(target.path(), "Linked", "msg", target.path()), target.path() + "/Linked1.msg");
  EXPECT_EQ(ItemFilePath(target.path() + "/sub", "x", "msg", target.path() + "/other"), "");
}

// An item that notes its save-as calls, or raises as a failing save does.
class RecordingItem : public com::DispatchObject {
 public:
  explicit RecordingItem(int failure) : failure_(failure) {}
  com::Variant Invoke(com::DispId id, com::CallKind, const std::vector<com::Variant>& args) override {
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
    auto item = std::make_shared<RecordingItem>(c.failure);
    com::DispatchDriver driver(item);
    QString error;
    EXPECT_EQ(SaveItemAsFile(driver, "/out/a.msg", outlook::file_format::kMsgUnicode, error), c.saved);
    ASSERT_EQ(item->calls.size(), 1u);
    EXPECT_EQ(item->calls[0].id, 72);
    EXPECT_EQ(item->calls[0].path, "/out/a.msg");
    EXPECT_EQ(item->calls[0].saveType, 9);
    if (c.error) EXPECT_EQ(error, c.error);
    else EXPECT_FALSE(error.isEmpty());
  }
  com::DispatchDriver empty;
  QString error;
  EXPECT_FALSE(SaveItemAsFile(empty, "/out/a.msg", outlook::file_format::kRfc822, error));
  EXPECT_EQ(error, "No item was built.");
}

}  // namespace
