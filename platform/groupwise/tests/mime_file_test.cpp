// A message's MIME form written straight to its file: the same bytes as the rendering in memory,
// however many blocks the file takes, and a write that fails part way raises with the path.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "platform/com/exceptions.h"
#include "platform/groupwise/tests/stored_message.h"

namespace groupwise {
namespace {

using fixture::StoredMessage;
using postoffice::MessageSpec;

// Lines of every length up to 200, so that the writes GMime makes come in uneven sizes.
MessageSpec WithBodyAndFile(int bodyLines, int fileBytes) {
  MessageSpec message;
  message.subject = QStringLiteral("Blocks");
  for (int i = 0; i < bodyLines; ++i) message.bodyPlain += QString(i % 200, QChar(u'a' + i % 26)) + u'\n';
  QByteArray file(fileBytes, Qt::Uninitialized);
  for (int i = 0; i < fileBytes; ++i) file[i] = static_cast<char>(static_cast<unsigned>(i) * 7919u >> 3);
  message.attachments.push_back({QStringLiteral("data.bin"), file, {}, {}, nullptr});
  return message;
}

// Each rendering draws its own multipart boundary.
QByteArray WithoutBoundary(QByteArray mime) {
  static const QRegularExpression boundary(QStringLiteral("boundary=\"([^\"]+)\""));
  const QRegularExpressionMatch match = boundary.match(QString::fromLatin1(mime));
  if (match.hasMatch()) mime.replace(match.captured(1).toLatin1(), "BOUNDARY");
  return mime;
}

TEST(MimeFile, HoldsTheBytesOfTheRendering) {
  struct Case {
    const char* label;
    MessageSpec message;
  } cases[] = {
      {"within one block", WithBodyAndFile(50, 3000)},
      {"over several blocks", WithBodyAndFile(4000, 1 << 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StoredMessage stored(c.message);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("m.eml"));
    stored.Save(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    const QByteArray rendered = stored.Render();
    EXPECT_GT(rendered.size(), 3000);
    EXPECT_EQ(WithoutBoundary(saved), WithoutBoundary(rendered));
  }
}

// The disk fills while the first of several blocks goes out, long before the rendering ends.
TEST(MimeFile, AWriteFailingPartWayRaisesWithThePathAndTheReason) {
  const QString full = QStringLiteral("/dev/full");
  if (!QFile::exists(full)) GTEST_SKIP() << "no /dev/full";
  StoredMessage stored(WithBodyAndFile(4000, 4 << 20));
  try {
    stored.Save(full);
    ADD_FAILURE() << "no raise";
  } catch (const com::DispatchException& e) {
    EXPECT_TRUE(e.ErrorMessage().contains(full)) << e.ErrorMessage().toStdString();
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    EXPECT_TRUE(e.ErrorMessage().contains(reason)) << e.ErrorMessage().toStdString();
  }
}

}  // namespace
}  // namespace groupwise
