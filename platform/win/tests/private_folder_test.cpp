/*
 * Checks PrivateRuntimeFolder against a scratch folder set as XDG_RUNTIME_DIR. The folder it
 * returns is the "kelvara" child of that folder, created with mode 0700. An existing one that is
 * open to others loses its group and other bits. A symbolic link or a plain file in its place
 * gives an empty result, and for the link an error naming it. Without XDG_RUNTIME_DIR, the folder
 * goes under TMPDIR with the user id appended.
 */
#include "platform/win/private_folder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

class PrivateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The old value is kept so that TearDown can restore it for whatever runs next in this
    // process.
    saved_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
  }
  void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved_); }
  QTemporaryDir dir_;
  QByteArray saved_;
};

TEST_F(PrivateFolderTest, IsCreatedClosedToOthers) {
  QString folder = PrivateRuntimeFolder();
  ASSERT_EQ(folder, dir_.path() + "/kelvara");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PrivateFolderTest, AnOpenFolderIsClosed) {
  QByteArray path = QFile::encodeName(dir_.path() + "/kelvara");
  ASSERT_EQ(::mkdir(path.constData(), 0777), 0);
  ::chmod(path.constData(), 0777);
  ASSERT_FALSE(PrivateRuntimeFolder().isEmpty());
  struct stat st {};
  ::stat(path.constData(), &st);
  // The mask 077 keeps only the group and other bits, so this passes only once the 0777 folder has
  // been closed to everyone but the owner.
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(PrivateFolderTest, ALinkOrAFileIsRefused) {
  QByteArray path = QFile::encodeName(dir_.path() + "/kelvara");
  QByteArray elsewhere = QFile::encodeName(dir_.path() + "/elsewhere");
  ASSERT_EQ(::mkdir(elsewhere.constData(), 0700), 0);
  ASSERT_EQ(::symlink(elsewhere.constData(), path.constData()), 0);
  QString error;
  EXPECT_TRUE(PrivateRuntimeFolder(&error).isEmpty());
  EXPECT_TRUE(error.contains("symbolic link")) << error.toStdString();

  ::unlink(path.constData());
  QFile file(QFile::decodeName(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_TRUE(PrivateRuntimeFolder(&error).isEmpty());
}

TEST(PrivateFolderFallback, UsesTmpWithTheUserIdWithoutARuntimeFolder) {
  QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  QTemporaryDir tmp;
  QByteArray savedTmp = qgetenv("TMPDIR");
  qunsetenv("XDG_RUNTIME_DIR");
  // The trailing slash tests the join: the expected path has exactly one separator before
  // kelvara-, so a doubled one would fail.
  qputenv("TMPDIR", QFile::encodeName(tmp.path()) + "/");
  EXPECT_EQ(PrivateRuntimeFolder(), tmp.path() + "/kelvara-" + QString::number(::getuid()));
  qputenv("XDG_RUNTIME_DIR", saved);
  qputenv("TMPDIR", savedTmp);
}

}  // namespace
}  // namespace win
