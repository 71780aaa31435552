// Where saved files land: folder levels named by items, folder chains and attachment copies.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "model/item/item.h"
#include "operations/attach/attachment_files.h"
#include "operations/save/item_folder_levels.h"

namespace {

// Creates or truncates the file and returns its path, so a caller such as Saved can pass the
// written file straight on; a failed open is recorded but the test goes on.
QString Write(const QString& path, const QByteArray& content) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
  return path;
}

// Gives "<missing>" rather than an empty array, so a file that was never made cannot match an
// expected empty content.
QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every entry below root, as relative paths.
QStringList Tree(const QString& root) {
  QStringList entries;
  const QDir dir(root);
  for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
    entries << info.fileName();
    // Symbolic links are listed by name but never entered, so a link placed in the target cannot
    // pull entries from outside it into the listing.
    if (info.isDir() && !info.isSymLink())
      for (const QString& inner : Tree(info.filePath())) entries << info.fileName() + "/" + inner;
  }
  return entries;
}

// Each case gets a fresh outer folder, and the listing of that outer folder proves exactly one
// level was made inside target and nothing beside or above it; for example "../../x" loses its
// separators but keeps its dots, giving "....x".
TEST(ItemFolderLevels, SubjectsBecomeOneFolderInsideTheTarget) {
  struct Case {
    const char* subject;
    const char* folder;
  } cases[] = {
      {"../../x", "....x"}, {"..\\..\\x", "....x"}, {"..", "_"}, {" . ", "_"}, {"a/b:c", "abc"},
      {"  Quarterly  ", "Quarterly"}, {"", "Unknown"}, {"   ", "Unknown"},
  };
  for (const Case& c : cases) {
    QTemporaryDir outer;
    const QString target = outer.filePath("target");
    ASSERT_TRUE(QDir().mkdir(target));
    const QString level = AddItemFolderLevel(target, SubjectFolderName(QString::fromUtf8(c.subject)));
    EXPECT_EQ(level, target + "/" + c.folder) << c.subject;
    EXPECT_TRUE(QFileInfo(level).isDir()) << c.subject;
    EXPECT_EQ(Tree(outer.path()), QStringList({"target", QStringLiteral("target/") + c.folder})) << c.subject;
  }
}

// With no usable character the folder is returned unchanged and nothing is created in it.
TEST(ItemFolderLevels, ANameWithNothingUsableKeepsTheFolder) {
  QTemporaryDir dir;
  EXPECT_EQ(AddItemFolderLevel(dir.path(), "*?:/"), dir.path());
  EXPECT_TRUE(Tree(dir.path()).isEmpty());
}

// The saved file's last path part gives the name, split at its last dot ("a.tar.gz" gives "a.tar"
// and ".gz"; a leading-dot name has no extension); as the last case shows, a relative saved path
// gives way to the listed name.
TEST(AttachmentFiles, TargetNameComesFromTheSavedFile) {
  struct Case {
    const char* saved;
    const char* name;
    const char* expectedName;
    const char* expectedExtension;
  } cases[] = {
      {"/tmp/k/GWAttachment/1/report.pdf", "other.doc", "report", ".pdf"},
      {"/tmp/k/GWAttachment/1/README", "x", "README", ""},
      {"/tmp/k/GWAttachment/1/.profile", "x", ".profile", ""},
      {"/tmp/k/GWAttachment/1/a.tar.gz", "x", "a.tar", ".gz"},
      {"relative.txt", "Listed name.txt", "Listed name", ".txt"},
  };
  for (const Case& c : cases) {
    CQvGWAttachment attachment;
    attachment.savedFilePath = c.saved;
    attachment.name = c.name;
    QString name, extension;
    GetAttachmentTargetName(attachment, name, extension);
    EXPECT_EQ(name, c.expectedName) << c.saved;
    EXPECT_EQ(extension, c.expectedExtension) << c.saved;
  }
}

// saved/1 and saved/2 are separate source folders, so two sources can share a file name; target
// starts empty.
class AttachmentCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    item_.ResetContent();
    QDir(dir_.path()).mkpath("saved/1");
    QDir(dir_.path()).mkpath("saved/2");
    QDir(dir_.path()).mkdir("target");
  }
  void Add(const QString& savedPath, const QString& name = {}) {
    auto attachment = std::make_unique<CQvGWAttachment>();
    attachment->savedFilePath = savedPath;
    attachment->name = name;
    attachment->keepFile = 1;
    item_.attachments->Add(std::move(attachment));
  }
  QString Saved(const QString& relative, const QByteArray& content) {
    return Write(dir_.filePath("saved/" + relative), content);
  }
  QString target() const { return dir_.filePath("target"); }

  QTemporaryDir dir_;
  CQvGWItem item_;
};

// Five attachments give copied 3 (notes.txt, notes1.txt, plain) and failed 1 (gone.txt); the one
// with no saved path is neither, and the callback runs once per copy.
TEST_F(AttachmentCopy, SameNamesGetACounterAndOnlyCopiesCount) {
  Add(Saved("1/notes.txt", "one"));
  Add(Saved("2/notes.txt", "two"));
  Add({}, "listed only.txt");
  Add(dir_.filePath("saved/1/gone.txt"));
  Add(Saved("1/plain", "three"));
  int reported = 0;
  const AttachmentCopyResult result = CopyItemAttachments(item_, target(), [&] { ++reported; });
  EXPECT_EQ(result.copied, 3);
  EXPECT_EQ(result.failed, 1);
  EXPECT_EQ(reported, 3);
  EXPECT_EQ(Tree(target()), QStringList({"notes.txt", "notes1.txt", "plain"}));
  EXPECT_EQ(Read(target() + "/notes.txt"), "one");
  EXPECT_EQ(Read(target() + "/notes1.txt"), "two");
}

// The link points outside the target: the direct copy must refuse the existing name instead of
// writing through it.
TEST_F(AttachmentCopy, NeverWritesThroughWhatIsAlreadyThere) {
  const QString outside = Write(dir_.filePath("outside.txt"), "keep");
  ASSERT_TRUE(QFile::link(outside, target() + "/trap.txt"));
  EXPECT_FALSE(CopyToNewFile(Saved("1/x.txt", "new"), target() + "/trap.txt"));
  EXPECT_EQ(Read(outside), "keep");
  // The unique name passes the link by, as it passes any name in use.
  Add(Saved("2/trap.txt", "new"));
  EXPECT_EQ(CopyItemAttachments(item_, target()).copied, 1);
  EXPECT_EQ(Read(target() + "/trap1.txt"), "new");
  EXPECT_EQ(Read(outside), "keep");
}

// Tidemark killed in the middle of a copy: the attachment's name holds the whole file or nothing.
// The copy reads from a pipe, so it is surely half-way when the kill comes.
TEST_F(AttachmentCopy, ACopyKilledHalfWayLeavesNoCutFile) {
  // A FIFO source makes the child's copy block on reads, so it is mid-copy whenever the parent
  // stops writing.
  const QString source = dir_.filePath("saved/1/a.bin");
  ASSERT_EQ(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
  const QString copied = target() + "/a.bin";
  // The copy runs in a forked child that leaves with _exit, so the child never runs the test
  // framework's teardown.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CopyToNewFile(source, copied);
    ::_exit(0);
  }
  // Ignoring SIGPIPE lets a write to a pipe whose reader has died fail with a short count, which
  // ends the loop, instead of killing the test process.
  const auto earlierPipeAction = std::signal(SIGPIPE, SIG_IGN);
  const int fd = ::open(QFile::encodeName(source).constData(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // Four times what a pipe holds: the copy has read and written most of it when the writes return.
  const QByteArray chunk(64 * 1024, 'a');
  for (int i = 0; i < 16; ++i)
    if (::write(fd, chunk.constData(), static_cast<size_t>(chunk.size())) != chunk.size()) break;
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(fd);
  std::signal(SIGPIPE, earlierPipeAction);
  // WIFSIGNALED shows the kill ended the copy rather than a finished copy; the empty target shows
  // neither a cut a.bin nor any other leftover entry remains.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Tree(target()), QStringList());
}

}  // namespace
