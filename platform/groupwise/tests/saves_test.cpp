// The save members: the file is there afterwards, with the right content, or the call raises.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "platform/groupwise/tests/fixture.h"
#include "platform/members/groupwise.h"

namespace groupwise {
namespace {

using com::Variant;

// Opens the file read-only and returns all its bytes. A failed open is recorded as a non-fatal
// failure naming the path, and the empty result then makes the caller's comparison fail as well.
QByteArray Read(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// Calls the save member with the path as its one string argument and expects no return value. A
// failed save reaches the caller as the DispatchException that the tests below catch.
void Save(com::DispatchDriver& object, com::DispId member, const QString& path) {
  object.Method(member, com::VarType::Empty, {Variant::BStr(path)});
}

TEST(Saves, MessageIsWrittenAsAnRfc5322File) {
  const fixture::Names& n = fixture::Build();
  QTemporaryDir out;
  QString path = out.filePath(QStringLiteral("mail.eml"));
  com::DispatchDriver message = fixture::AnnMessage(n.mailId);
  Save(message, member::message::kSaveMime, path);
  QByteArray bytes = Read(path);
  ASSERT_FALSE(bytes.isEmpty());
  // Passes when the file has no LF at all, or when every LF has a CR before it. For example,
  // "a\r\nb\n" holds 2 LF but only 1 CR LF, so it fails.
  EXPECT_FALSE(bytes.contains("\n") && bytes.count("\n") != bytes.count("\r\n")) << "lines end in CR LF";

  // Read back by an independent parser: headers and the part structure, depth first.
  QProcess python;
  // The script prints six lines: Subject, From, To, Cc, the content types of all parts in
  // depth-first order, and the Content-ID of the second child of the first part. By the walk
  // below, that child is the image/png inside multipart/related.
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(
      "import email, sys\n"
      "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
      "print(m['Subject']); print(m['From']); print(m['To']); print(m['Cc'])\n"
      "print(' '.join(p.get_content_type() for p in m.walk()))\n"
      "print(m.get_payload(0).get_payload(1).get('Content-ID'))\n"), path});
  // Waits at most 20 seconds. A python3 that cannot start or does not finish in time ends the test
  // here.
  ASSERT_TRUE(python.waitForFinished(20000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
  // The last print ends in a newline, so the split also yields a trailing empty entry. Only the
  // six printed lines are checked.
  ASSERT_GE(lines.size(), 6);
  // Readers drop the blanks around an unstructured header's text.
  EXPECT_EQ(lines[0], QStringLiteral("Quarterly plan"));
  EXPECT_EQ(lines[1], QStringLiteral("Ben Bell <ben@test.example>"));
  EXPECT_EQ(lines[2], QStringLiteral("Ann Ames <ann@test.example>"));
  EXPECT_EQ(lines[3], QStringLiteral("Cy Cole <cy@test.example>"));
  // Depth first: the mixed root, then related, alternative and its two texts, and the image. Next
  // come the octet-stream file and the embedded message/rfc822 with its own text/plain body, and
  // last the signature.
  EXPECT_EQ(lines[4], QStringLiteral("multipart/mixed multipart/related multipart/alternative text/plain text/html image/png "
                                     "application/octet-stream message/rfc822 text/plain application/pkcs7-signature"));
  EXPECT_EQ(lines[5], QStringLiteral("<pic1>"));
}

TEST(Saves, MessagesThatKeptTheirMimeFormAreWrittenAsTheyArrived) {
  const fixture::Names& n = fixture::Build();
  QTemporaryDir out;
  com::DispatchDriver ben = fixture::OnlineLogin(QStringLiteral("ben"), QString::fromLatin1(fixture::kBenPassword));
  com::DispatchDriver message(ben.Method(member::account::kMessageById, com::VarType::Dispatch, {Variant::BStr(n.benMailId)}).ToDispatch());
  Save(message, member::message::kSaveMime, out.filePath(QStringLiteral("ben.eml")));
  // A message stored in the MIME form it arrived in is written byte for byte as it came.
  EXPECT_EQ(Read(out.filePath(QStringLiteral("ben.eml"))), QByteArray(fixture::kBenRawMime));

  // Attached to a composed message, such a message is carried in its own form.
  com::DispatchDriver deleted = fixture::AnnMessage(n.trashId);
  Save(deleted, member::message::kSaveMime, out.filePath(QStringLiteral("deleted.eml")));
  QByteArray composed = Read(out.filePath(QStringLiteral("deleted.eml")));
  // The trashed message is composed, but the message attached to it keeps its own headers (X-Kept)
  // and its own body text.
  EXPECT_TRUE(composed.contains("Content-Type: message/rfc822"));
  EXPECT_TRUE(composed.contains("X-Kept: yes"));
  EXPECT_TRUE(composed.contains("kept body"));

  // An independent parser finds the headers of every message inside, the one kept as a file too:
  // a message body allows no transfer encoding that would hide them.
  QProcess python;
  // For each message/rfc822 part, the script prints its transfer encoding, or 7bit when the header
  // is absent, and the Subject of the message it holds.
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(
      "import email, sys\n"
      "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
      "for p in m.walk():\n"
      "    if p.get_content_type() == 'message/rfc822':\n"
      "        print(p.get('Content-Transfer-Encoding', '7bit'), p.get_payload(0)['Subject'])\n"),
      out.filePath(QStringLiteral("deleted.eml"))});
  ASSERT_TRUE(python.waitForFinished(20000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(u'\n'),
            (QStringList{QStringLiteral("7bit Raw inner"), QStringLiteral("7bit Kept as a file")}));
}

TEST(Saves, AttachmentsDocumentsAndPhotosWriteTheirContent) {
  const fixture::Names& n = fixture::Build();
  QTemporaryDir out;
  com::DispatchDriver message = fixture::AnnMessage(n.mailId);
  com::DispatchDriver attachments = fixture::GetObject(message, member::message::kAttachments);
  // Items count from 1. Item 3 is a plain file, and item 4 is an embedded message whose saved file
  // carries its Subject header.
  com::DispatchDriver report = fixture::ItemOf(attachments, 3);
  Save(report, member::attachment::kSave, out.filePath(QStringLiteral("report.txt")));
  EXPECT_EQ(Read(out.filePath(QStringLiteral("report.txt"))), QByteArray("report\n"));
  com::DispatchDriver embedded = fixture::ItemOf(attachments, 4);
  Save(embedded, member::attachment::kSave, out.filePath(QStringLiteral("inner.eml")));
  EXPECT_TRUE(Read(out.filePath(QStringLiteral("inner.eml"))).contains("Subject: Inner"));

  com::DispatchDriver reference = fixture::AnnMessage(n.documentId);
  com::DispatchDriver document = fixture::GetObject(reference, member::document_reference::kDocument);
  com::DispatchDriver file = fixture::GetObject(document, member::document::kFile);
  // Both save members of a document file must write the same bytes. The member's number goes into
  // the file name, so the second save does not overwrite the first.
  for (com::DispId member : {member::document_file::kSave, member::document_file::kSaveAlternate}) {
    QString path = out.filePath(QStringLiteral("doc-%1").arg(member));
    Save(file, member, path);
    EXPECT_EQ(Read(path), QByteArray("budget lines\n"));
  }

  com::DispatchDriver account = fixture::OnlineLogin(QStringLiteral("ann"), QString::fromLatin1(fixture::kAnnPassword));
  com::DispatchDriver root = fixture::GetObject(account, member::account::kRootFolder);
  com::DispatchDriver folders = fixture::GetObject(root, member::folder::kChildFolders);
  // The second child folder of the root holds the address book. Its entry 1 has a photo and entry
  // 2 has none.
  com::DispatchDriver contacts = fixture::ItemOf(folders, 2);
  com::DispatchDriver book = fixture::GetObject(contacts, member::folder::kAddressBook);
  com::DispatchDriver entries = fixture::GetObject(book, member::address_book::kEntries);
  com::DispatchDriver withPhoto = fixture::ItemOf(entries, 1);
  Save(withPhoto, member::entry::kSavePhoto, out.filePath(QStringLiteral("photo.jpg")));
  EXPECT_EQ(Read(out.filePath(QStringLiteral("photo.jpg"))), QByteArray("\xFF\xD8 jpeg"));
  com::DispatchDriver withoutPhoto = fixture::ItemOf(entries, 2);
  // Saving a photo that is not there raises, and no file is left at the path.
  EXPECT_THROW(Save(withoutPhoto, member::entry::kSavePhoto, out.filePath(QStringLiteral("none.jpg"))), com::DispatchException);
  EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("none.jpg"))));
}

TEST(Saves, AnUnwritablePathRaisesWithThePath) {
  const fixture::Names& n = fixture::Build();
  QTemporaryDir out;
  com::DispatchDriver message = fixture::AnnMessage(n.mailId);
  QString missingFolder = out.filePath(QStringLiteral("no such folder/mail.eml"));
  QString link = out.filePath(QStringLiteral("link.eml"));
  // The link points at a file that does not exist yet, so a save that followed the link would
  // create that file.
  ASSERT_TRUE(QFile::link(out.filePath(QStringLiteral("target.eml")), link));
  // Each of three paths must raise with a non-empty message that contains the path: a folder that
  // does not exist, a symbolic link, and the empty string. An empty path is contained in any text,
  // so for it only the non-empty check tells anything.
  for (const QString& path : {missingFolder, link, QString()}) {
    SCOPED_TRACE(path.toStdString());
    try {
      Save(message, member::message::kSaveMime, path);
      ADD_FAILURE() << "no raise";
    } catch (const com::DispatchException& e) {
      EXPECT_FALSE(e.ErrorMessage().isEmpty());
      EXPECT_TRUE(e.ErrorMessage().contains(path));
    }
  }
  // The target is still absent after the loop, which shows that no save went through the link.
  EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("target.eml")))) << "a link is not followed";
}

// A write that fails part way (a full disk) raises with the path and the reason, whether the
// message is composed or kept in its own form.
TEST(Saves, AFullDiskRaisesWithTheReason) {
  const fixture::Names& n = fixture::Build();
  const QString full = QStringLiteral("/dev/full");
  // Every write to /dev/full fails with ENOSPC. On systems without this device the test is
  // skipped.
  if (!QFile::exists(full)) GTEST_SKIP() << "no /dev/full";
  com::DispatchDriver ben = fixture::OnlineLogin(QStringLiteral("ben"), QString::fromLatin1(fixture::kBenPassword));
  com::DispatchDriver composed = fixture::AnnMessage(n.mailId);
  com::DispatchDriver kept(ben.Method(member::account::kMessageById, com::VarType::Dispatch, {Variant::BStr(n.benMailId)}).ToDispatch());
  // The expected reason is the C library's text for ENOSPC in the current locale, decoded the same
  // way the message would show it.
  const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
  // The composed message and the one Ben's account holds in its arrived form must both fail the
  // same way.
  for (com::DispatchDriver* message : {&composed, &kept}) {
    try {
      Save(*message, member::message::kSaveMime, full);
      ADD_FAILURE() << "no raise";
    } catch (const com::DispatchException& e) {
      EXPECT_TRUE(e.ErrorMessage().contains(full)) << e.ErrorMessage().toStdString();
      EXPECT_TRUE(e.ErrorMessage().contains(reason)) << e.ErrorMessage().toStdString();
    }
  }
}

}  // namespace
}  // namespace groupwise
