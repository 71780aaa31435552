// The run's log in a state folder of the test's own: where it lies and who may read it, one file
// per run, a line per entry whatever the values hold, control characters escaped, and a folder
// that cannot be used refused with the reason.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "common/shown_value.h"
#include "operations/run/run_log.h"
#include "tools/organisation/testing/qt_printing.h"

namespace {

// Root writes into a read-only folder all the same, by its capability to pass over permissions:
// while this lives, the calling thread acts without it, as any other user would.
class WithoutPermissionOverride {
 public:
  WithoutPermissionOverride() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~WithoutPermissionOverride() {
    if (active_) ::syscall(SYS_capset, &header_, saved_);
  }
  WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
  WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;
  bool active() const { return active_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool active_ = false;
};

class RunLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(state_.isValid());
    saved_ = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state_.path()));
  }
  void TearDown() override { qputenv("XDG_STATE_HOME", saved_); }

  static QStringList Lines(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                          : QStringList({"<missing>"});
  }
  static int Mode(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
  }

  QTemporaryDir state_;
  QByteArray saved_;
};

TEST_F(RunLogTest, EachRunGetsAFileOfItsOwnThatOnlyTheUserReads) {
  const QString folder = state_.path() + "/Tidemark/logs";
  EXPECT_EQ(RunLog::Folder(), folder);
  RunLog log;
  log.Begin("Export Item in PST");
  const QString first = log.Path();
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(QFileInfo(first).path(), folder);
  log.ItemFailed("Acme<<GWTAG>>Inbox", "Quarterly\r\nreport", "The item could not be read for the PST file:\nbroken");
  log.FolderNotCompleted("Acme<<GWTAG>>Inbox", "stopped", "2 of its 5 items were not exported.");
  log.End("Process stop by user. 1 folder stopped with 2 items not exported.");
  const QStringList lines = Lines(first);
  ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[0], "Export Item in PST");
  EXPECT_TRUE(lines[1].startsWith("Started ")) << lines[1].toStdString();
  EXPECT_EQ(lines[2], "Item failed in \"Acme\\Inbox\", subject \"Quarterly report\": The item could not be read for the "
                      "PST file: broken");
  EXPECT_EQ(lines[3], "Folder \"Acme\\Inbox\" stopped: 2 of its 5 items were not exported.");
  EXPECT_TRUE(lines[4].startsWith("Ended ")) << lines[4].toStdString();
  EXPECT_TRUE(lines[4].endsWith(": Process stop by user. 1 folder stopped with 2 items not exported."));
  EXPECT_EQ(Mode(first), 0600);
  EXPECT_EQ(Mode(folder), 0700);
  EXPECT_EQ(Mode(state_.path() + "/Tidemark"), 0700);

  // A second run in the same second: a file of its own, the first left as it was.
  log.Begin("List Item Save");
  ASSERT_FALSE(log.Path().isEmpty());
  EXPECT_NE(log.Path(), first);
  EXPECT_EQ(Lines(log.Path()).first(), "List Item Save");
  EXPECT_EQ(Lines(first).size(), 5);
}

// A subject of any length is quoted cut, as every text quotes an outside value; the reason stays
// whole.
TEST_F(RunLogTest, LongSubjectsAreCut) {
  RunLog log;
  log.Begin("Save Items in Disk");
  const QString subject(100000, u's');
  log.ItemFailed("Inbox", subject, "why");
  const QStringList lines = Lines(log.Path());
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[2], "Item failed in \"Inbox\", subject \"" + ShownValue(subject) + "\": why");
}

// A file read in a terminal gets nothing the terminal acts on: control characters in a subject,
// a folder name, a reason or a message show escaped, as their codes.
TEST_F(RunLogTest, ControlCharactersAreWrittenEscaped) {
  RunLog log;
  log.Begin("Save Items in Disk");
  log.ItemFailed("Acme<<GWTAG>>In\x1b]0;box", "\x1b[31mred\x07", "why\x7f");
  log.FolderNotCompleted("Acme<<GWTAG>>In\x1b]0;box", "failed", QStringLiteral("bad ") + QChar(0x9b) + "2J");
  log.Message("a\tb");
  log.Message(QStringLiteral("Invoice \u202eexe.pdf\u2028next\u2029end"));
  const QStringList lines = Lines(log.Path());
  ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[2], "Item failed in \"Acme\\In\\x1b]0;box\", subject \"\\x1b[31mred\\x07\": why\\x7f");
  EXPECT_EQ(lines[3], "Folder \"Acme\\In\\x1b]0;box\" failed: bad \\x9b2J");
  EXPECT_EQ(lines[4], "Message: a\\x09b");
  EXPECT_EQ(lines[5], "Message: Invoice \\u202eexe.pdf\\u2028next\\u2029end");
}

// A logs folder that cannot be used (a link, planted by someone or left by a tool; a file in its
// place; another user's; one that cannot be written) is not written through: the run goes on
// without a log, and the log says why for the run's end to show.
TEST_F(RunLogTest, AFolderThatCannotBeUsedIsRefusedWithTheReason) {
  const bool root = ::geteuid() == 0;
  const QString logs = state_.path() + "/Tidemark/logs";
  const struct {
    const char* name;
    std::function<bool(const QString& elsewhere)> make;
    QString refusal;
    bool onlyAsRoot;
    // Root meets the folder's permissions only without its override.
    bool withoutOverride;
  } cases[] = {
      {"a link", [&](const QString& elsewhere) { return QFile::link(elsewhere, logs); }, "\"" + logs + "\" is a link",
       false, false},
      {"a file in its place", [&](const QString&) { return QFile(logs).open(QIODevice::WriteOnly); },
       "\"" + logs + "\" is not a folder", false, false},
      {"a parent that is a link",
       [&](const QString& elsewhere) {
         return QDir().rmdir(state_.path() + "/Tidemark") && QFile::link(elsewhere, state_.path() + "/Tidemark");
       },
       "\"" + state_.path() + "/Tidemark\" is a link", false, false},
      // Only root can hand a folder to another user.
      {"another user's",
       [&](const QString&) { return QDir().mkdir(logs) && ::chown(QFile::encodeName(logs).constData(), 65534, 65534) == 0; },
       "the folder \"" + logs + "\" belongs to another user", true, false},
      {"read-only",
       [&](const QString&) { return QDir().mkdir(logs) && ::chmod(QFile::encodeName(logs).constData(), 0500) == 0; },
       "no file can be made in \"" + logs + "\": " + QString::fromLocal8Bit(std::strerror(EACCES)), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.onlyAsRoot && !root) continue;
    QTemporaryDir elsewhere;
    QDir(state_.path()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(state_.path() + "/Tidemark"));
    ASSERT_TRUE(c.make(elsewhere.path()));
    std::optional<WithoutPermissionOverride> asAnyUser;
    if (c.withoutOverride && root) {
      asAnyUser.emplace();
      ASSERT_TRUE(asAnyUser->active()) << "root cannot put its permission override aside";
    }
    RunLog log;
    log.Begin("Export Item in PST");
    log.ItemFailed("Inbox", "Subject", "why");
    log.End("Process completed with 1 item failed.");
    EXPECT_TRUE(log.Path().isEmpty());
    EXPECT_EQ(log.Refusal(), c.refusal);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    asAnyUser.reset();
    ::chmod(QFile::encodeName(logs).constData(), 0700);
  }
  // A folder that can be used again: the next run has its log and no refusal.
  QDir(state_.path()).removeRecursively();
  RunLog log;
  log.Begin("Export Item in PST");
  EXPECT_FALSE(log.Path().isEmpty());
  EXPECT_EQ(log.Refusal(), QString());
}

}  // namespace
