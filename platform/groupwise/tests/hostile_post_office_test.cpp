// Post offices made to cost a reader unbounded work: each is refused, or its message fails, with a
// text that says why, while the same kind of content within the bounds is read as before.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "platform/com/exceptions.h"
#include "platform/groupwise/login.h"
#include "platform/groupwise/mime_renderer.h"
#include "tools/postoffice/post_office_builder.h"
#include "tools/postoffice/testing/store_damage.h"

namespace groupwise {
namespace {

using postoffice::Id;
using postoffice::MessageSpec;
using postoffice::PostOfficeBuilder;

constexpr const char* kPassword = "p";

void NestFolders(PostOfficeBuilder& builder, Id root, int levelsBelowRoot) {
  Id parent = root;
  for (int level = 1; level <= levelsBelowRoot; ++level)
    parent = builder.AddFolder(parent, QStringLiteral("L%1").arg(level), 6);
}

MessageSpec RawMultipart(int parts) {
  MessageSpec message;
  message.subject = QStringLiteral("Many parts");
  message.rawMime = "Subject: Many parts\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
  for (int i = 0; i < parts; ++i) message.rawMime += "--b\r\nContent-Type: text/plain\r\n\r\nx\r\n";
  message.rawMime += "--b--\r\n";
  return message;
}

MessageSpec Addressed(int recipients) {
  MessageSpec message;
  message.subject = QStringLiteral("Many recipients");
  for (int i = 0; i < recipients; ++i)
    message.recipients.push_back({QStringLiteral("R%1").arg(i), QStringLiteral("r%1@example.org").arg(i), i % 3});
  return message;
}

// The user's mailbox store in a caching mailbox folder, filled by the case.
struct HostileCase {
  const char* label;
  std::function<void(PostOfficeBuilder&, Id root)> fill;
  const char* passwordHash;  // stored in place of the user's own when set
  const char* refusal;       // part of the text raised; empty: the mailbox opens and its messages save
};

// The text raised when the mailbox is opened and each message of its root folder saved, else empty.
QString OpenAndSave(const QString& folder, const QString& out) {
  try {
    Mailbox mailbox = OpenMailbox(QStringLiteral("u"), QStringLiteral("/pc-\"%1\"").arg(folder), QLatin1String(kPassword));
    const store::FolderRecord root = *mailbox.office->RootFolder(mailbox.user.id);
    for (store::RowId id : mailbox.office->FolderMessages(root).ids)
      SaveMimeFile(*mailbox.office, mailbox.office->Message(id), out);
  } catch (const com::DispatchException& e) {
    return e.ErrorMessage();
  }
  return {};
}

TEST(HostilePostOffice, EndsWithATextInsteadOfWorkWithoutBound) {
  const HostileCase cases[] = {
      {"bcrypt of cost 31", {}, "$2b$31$O4NUBXwUaYwNlsX.JKcoD.2fUvmhL2UEB6p5KTK.zNGxxVVbmGR.6", "cannot be checked"},
      {"SHA-512 of 999,999,999 rounds", {}, "$6$rounds=999999999$abcdefgh$JDp3E5X2.SHM1z/43TYABRZGdDh6EQgZ",
       "cannot be checked"},
      {"SHA-512 rounds past any number", {}, "$6$rounds=99999999999999999999999$abcdefgh$JDp3E5X2", "cannot be checked"},
      {"yescrypt of 2 GiB", {}, "$y$jFT$TsOD8nvhBjeGo4RpnXpbP0$x", "cannot be checked"},
      {"hash of an unknown kind", {}, "$sha1$4000000000$X8GbFz2Fv4LyRAmXHG5N$x", "cannot be checked"},
      {"SHA-512 of 1,000 rounds", {}, "$6$rounds=1000$abcdefgh$JDp3E5X2.SHM1z/43TYABRZGdDh6EQgZHB1NFcK84hAL8TApuQN0NFxKAGKO2fSIUfAtq/iEoskWfuRCjnPeu1", ""},
      {"bcrypt of cost 5", {}, "$2b$05$O4NUBXwUaYwNlsX.JKcoD.2fUvmhL2UEB6p5KTK.zNGxxVVbmGR.6", ""},
      {"folders 10,001 levels deep", [](PostOfficeBuilder& b, Id root) { NestFolders(b, root, 10000); }, nullptr,
       "its folders nest more than 10000 levels deep"},
      {"folders 10,000 levels deep", [](PostOfficeBuilder& b, Id root) { NestFolders(b, root, 9999); }, nullptr, ""},
      {"raw MIME of 200,000 parts", [](PostOfficeBuilder& b, Id root) { b.AddMessage(root, RawMultipart(200000)); },
       nullptr, "The message \"Many parts\" cannot be written as a MIME file"},
      {"raw MIME of 100 parts", [](PostOfficeBuilder& b, Id root) { b.AddMessage(root, RawMultipart(100)); }, nullptr, ""},
      {"40,000 recipients", [](PostOfficeBuilder& b, Id root) { b.AddMessage(root, Addressed(40000)); }, nullptr,
       "The message \"Many recipients\" cannot be written as a MIME file"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.label);
    QTemporaryDir dir;
    const QString store = PostOfficeBuilder::MailboxStorePath(dir.path());
    {
      PostOfficeBuilder builder(store, QStringLiteral("HOSTILE"));
      const Id user = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QLatin1String(kPassword)});
      if (c.fill) c.fill(builder, builder.RootFolder(user));
      builder.Commit();
    }
    if (c.passwordHash)
      postoffice::testing::EditStore(
          store, QStringLiteral("UPDATE users SET password_hash = '%1'").arg(QLatin1String(c.passwordHash)));
    const QString out = dir.filePath(QStringLiteral("message.eml"));
    const QString text = OpenAndSave(dir.path(), out);
    if (*c.refusal == '\0') {
      EXPECT_TRUE(text.isEmpty()) << text.toStdString();
      continue;
    }
    EXPECT_TRUE(text.contains(QLatin1String(c.refusal))) << text.toStdString();
    EXPECT_FALSE(QFile::exists(out)) << "nothing is written for a message refused";
  }
}

// Recipients go into the header in one piece, each once, as an independent parser reads them.
TEST(HostilePostOffice, ThousandsOfRecipientsAreWrittenEachOnce) {
  QTemporaryDir dir;
  const QString store = dir.filePath(QStringLiteral("po.db"));
  QString itemId;
  {
    PostOfficeBuilder builder(store, QStringLiteral("MANY"));
    const Id user = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QLatin1String(kPassword)});
    itemId = builder.AddMessage(builder.RootFolder(user), Addressed(3000));
    builder.Commit();
  }
  auto office = store::PostOffice::Open(store);
  const QString out = dir.filePath(QStringLiteral("message.eml"));
  SaveMimeFile(*office, office->Message(*office->FindMessage(office->FindUser(QStringLiteral("u"))->id, itemId)), out);

  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(
      "import email, sys\n"
      "from email.utils import getaddresses\n"
      "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
      "for field in ('To', 'Cc', 'Bcc'):\n"
      "    people = getaddresses(m.get_all(field, []))\n"
      "    print(field, len(people), len(set(people)), people[0][1], people[-1][1])\n"), out});
  ASSERT_TRUE(python.waitForFinished(30000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(u'\n'),
            (QStringList{QStringLiteral("To 1000 1000 r0@example.org r2997@example.org"),
                         QStringLiteral("Cc 1000 1000 r1@example.org r2998@example.org"),
                         QStringLiteral("Bcc 1000 1000 r2@example.org r2999@example.org")}));
}

}  // namespace
}  // namespace groupwise
