// Logins of every mode with right and wrong credentials, the switch texts as the callers build
// them, and the texts for post office files that cannot serve a login.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include "common/testing/bytes_read.h"
#include "platform/com/prog_id_registry.h"
#include "platform/groupwise/client_config.h"
#include "platform/groupwise/login.h"
#include "platform/groupwise/login_switch.h"
#include "platform/groupwise/testing.h"
#include "platform/groupwise/tests/fixture.h"
#include "platform/members/groupwise.h"
#include "tools/postoffice/post_office_builder.h"

namespace groupwise {
namespace {

using com::Variant;


// One row of the parser table. Invalid rows give only text and valid; their other fields keep
// these defaults and are never compared.
struct SwitchCase {
  const char* text;
  bool valid;
  LoginSwitch::Kind kind = LoginSwitch::Kind::Default;
  const char* address = "";
  int port = 0;
  const char* folder = "";
};

// The rows pin down the grammar. "/ipa-" with "/ipp-" is online, "/pc-" is caching and "/pr-" is
// remote. The port is read as a signed integer, so "ipp--5" gives -5. The folder runs from the
// first quote to the last, so inner quotes stay in it. An empty address, an empty or non-numeric
// port, a missing port, an unquoted, empty or unclosed folder, or an unknown prefix is rejected.
TEST(LoginSwitch, ParsesTheFormsTheLoginsBuild) {
  using K = LoginSwitch::Kind;
  const SwitchCase cases[] = {
      {"", true, K::Default, "", 0, ""},
      {"/ipa-10.0.0.7/ipp-1677", true, K::Online, "10.0.0.7", 1677, ""},
      {"/ipa-po.example/ipp-0", true, K::Online, "po.example", 0, ""},
      {"/ipa-host/ipp--5", true, K::Online, "host", -5, ""},
      {"/pc-\"/home/u/My Mailbox\"", true, K::Caching, "", 0, "/home/u/My Mailbox"},
      {"/pr-\"/mnt/remote\"", true, K::Remote, "", 0, "/mnt/remote"},
      {"/pr-\"/a \"quoted\" folder\"", true, K::Remote, "", 0, "/a \"quoted\" folder"},
      {"/ipa-/ipp-1677", false},
      {"/ipa-host/ipp-", false},
      {"/ipa-host/ipp-16x", false},
      {"/ipa-host", false},
      {"/pc-/home/u", false},
      {"/pc-\"\"", false},
      {"/pr-\"/open", false},
      {"/xx-\"/a\"", false},
  };
  // SCOPED_TRACE labels every failure with the switch text being parsed.
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<LoginSwitch> parsed = ParseLoginSwitch(QString::fromUtf8(c.text));
    // This is an ASSERT inside the loop, so the first mismatch ends the whole test and later rows
    // are not run.
    ASSERT_EQ(parsed.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(parsed->kind, c.kind);
    EXPECT_EQ(parsed->address, QString::fromUtf8(c.address));
    EXPECT_EQ(parsed->port, c.port);
    EXPECT_EQ(parsed->folder, QString::fromUtf8(c.folder));
  }
}

// The account's user ID, or the raise's text prefixed with "raised: ".
QString Login(com::DispId login, const QString& userId, const QString& switchText, const QString& password) {
  // If the session object cannot be created by its ProgID, "not created" is returned. That text
  // starts with no expected text, so every row then fails.
  com::DispatchDriver session;
  if (!session.CreateDispatch(QStringLiteral("NovellGroupwareSession"))) return QStringLiteral("not created");
  try {
    // The login takes five arguments: user ID, switch text, password and two I4 zeros. It returns
    // the account as a dispatch object.
    com::DispatchDriver account(session
                                    .Method(login, com::VarType::Dispatch,
                                            {Variant::BStr(userId), Variant::BStr(switchText), Variant::BStr(password),
                                             Variant::I4(0), Variant::I4(0)})
                                    .ToDispatch());
    // Reading the root folder's name proves that the account works beyond the login call itself.
    // For the fixture users this name is the display name that the rows expect.
    com::DispatchDriver root(account.GetProperty(member::account::kRootFolder, com::VarType::Dispatch).ToDispatch());
    return root.GetProperty(member::folder::kName, com::VarType::BStr).ToString();
  } catch (const com::DispatchException& e) {
    // The raise's text gets a prefix so that rows can expect a failure by its leading text.
    return QStringLiteral("raised: ") + e.ErrorMessage();
  }
}

struct LoginCase {
  const char* label;
  com::DispId member;
  QString userId, switchText, password;
  QString expected;  // the root folder's name, or the start of the raise's text
};

// Each row drives one login through Login and is checked by prefix. The default row passes three
// empty strings and still expects Ann's root folder. "BEN" and "PO.Test" show that user IDs and
// addresses match in any case. The remote rows pass an empty user ID, yet the error names "ben",
// so the user is taken from the remote folder. The caching folder knows only ann, so "ben" is
// unknown there.
TEST(Login, EveryModeWithRightAndWrongCredentials) {
  const fixture::Names& n = fixture::Build();
  const QString ann = QString::fromLatin1(fixture::kAnnPassword);
  const QString ben = QString::fromLatin1(fixture::kBenPassword);
  const QString online = QStringLiteral("/ipa-po.test/ipp-1677");
  // The folder path is wrapped in quotes, as the parser requires. The "malformed switch" row drops
  // them to get the invalid-switch raise.
  const QString caching = QStringLiteral("/pc-\"%1\"").arg(n.cachingFolder);
  const QString remote = QStringLiteral("/pr-\"%1\"").arg(n.remoteFolder);
  const LoginCase cases[] = {
      {"default", member::session::kLogin, "", "", "", "Ann Ames"},
      {"online", member::session::kOnlineLogin, "ann", online, ann, "Ann Ames"},
      {"online, user ID in other case", member::session::kOnlineLogin, "BEN", online, ben, "Ben Bell"},
      {"online, address in other case", member::session::kOnlineLogin, "ann", "/ipa-PO.Test/ipp-1677", ann, "Ann Ames"},
      {"online, wrong password", member::session::kOnlineLogin, "ann", online, ben, "raised: The password for the user ID \"ann\" is not correct."},
      {"online, empty password", member::session::kOnlineLogin, "ann", online, "", "raised: The password for the user ID \"ann\" is not correct."},
      {"online, unknown user", member::session::kOnlineLogin, "zed", online, ann, "raised: The user ID \"zed\" is not known"},
      {"online, unknown address", member::session::kOnlineLogin, "ann", "/ipa-other.test/ipp-1677", ann, "raised: No post office answers at other.test:1677."},
      {"online, wrong port", member::session::kOnlineLogin, "ann", "/ipa-po.test/ipp-1678", ann, "raised: No post office answers at po.test:1678."},
      {"caching", member::session::kLogin, "ann", caching, ann, "Ann Ames"},
      {"caching, wrong password", member::session::kLogin, "ann", caching, ben, "raised: The password for the user ID \"ann\" is not correct."},
      {"caching, another user", member::session::kLogin, "ben", caching, ben, "raised: The user ID \"ben\" is not known"},
      {"remote", member::session::kLogin, "", remote, ben, "Ben Bell"},
      {"remote, wrong password", member::session::kLogin, "", remote, ann, "raised: The password for the user ID \"ben\" is not correct."},
      {"malformed switch", member::session::kLogin, "ann", "/pc-" + n.cachingFolder, ann, "raised: The login switch is not valid."},
  };
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(c.label);
    QString result = Login(c.member, c.userId, c.switchText, c.password);
    // The rows compare by prefix because raise texts may go on past the part given, as "is not
    // known" does.
    EXPECT_TRUE(result.startsWith(c.expected)) << result.toStdString();
    // The check is skipped for an empty password, since every string contains the empty string.
    if (!c.password.isEmpty()) {
      EXPECT_FALSE(result.contains(c.password));
    }
  }
}

// The log must show the types and values of the login's arguments, with the password hidden.
TEST(Login, CallLogRecordsArgumentTypesWithThePasswordMasked) {
  fixture::Build();
  // The log is cleared before it is enabled, so only this login's calls are counted.
  testing::ClearCallLog();
  testing::SetCallLogEnabled(true);
  Login(member::session::kOnlineLogin, QStringLiteral("ann"), QStringLiteral("/ipa-po.test/ipp-1677"), QString::fromLatin1(fixture::kAnnPassword));
  testing::SetCallLogEnabled(false);
  std::vector<testing::CallRecord> log = testing::CallLog();
  testing::ClearCallLog();
  // There are three records: the session's login method, the account's root folder property, and
  // the folder's name.
  ASSERT_EQ(log.size(), 3u);  // login, root folder, its name
  EXPECT_EQ(log[0].kind, ObjectKind::Session);
  EXPECT_EQ(log[0].member, member::session::kOnlineLogin);
  EXPECT_EQ(log[0].callKind, com::CallKind::Method);
  using T = com::VarType;
  EXPECT_EQ(log[0].argumentTypes, (std::vector<T>{T::BStr, T::BStr, T::BStr, T::I4, T::I4}));
  EXPECT_EQ(log[0].argumentValues,
            (QStringList{"ann", "/ipa-po.test/ipp-1677", "********", "0", "0"}));
  EXPECT_EQ(log[1].kind, ObjectKind::Account);
  // The account's record carries the user ID it was opened for as its identity.
  EXPECT_EQ(log[1].identity, QStringLiteral("ann"));
  EXPECT_EQ(log[2].kind, ObjectKind::Folder);
}

// Points the client configuration at other post office files for the length of a test.
class ConfigSwap {
 public:
  // dir_ is declared before path_, so the temporary directory exists when path_ is built from it.
  // The constructor saves the configuration, keeps the variable's earlier value, then points the
  // variable at the new file.
  explicit ConfigSwap(const ClientConfig& config) : path_(dir_.filePath(QStringLiteral("client.conf"))) {
    config.Save(path_);
    previous_ = qgetenv("KELVARA_GW_CONFIG");
    setenv("KELVARA_GW_CONFIG", path_.toLocal8Bit().constData(), 1);
  }
  // Writes back the value saved by the constructor, and does so before dir_ and its file are
  // removed.
  ~ConfigSwap() { setenv("KELVARA_GW_CONFIG", previous_.constData(), 1); }
  // Gives the path of a file with this name inside the temporary directory.
  QString File(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

 private:
  // This member must stay first: path_'s initializer reads it.
  QTemporaryDir dir_;
  QString path_;
  // Holds the environment variable's value from before the swap.
  QByteArray previous_;
};

// Each store is reached through a configured post office entry, or through a folder switch. The
// raise must name both the file and the reason.
TEST(Login, UnusableStoresFailWithTheFileAndTheReason) {
  const fixture::Names& n = fixture::Build();
  QTemporaryDir scratch;
  QString missing = scratch.filePath(QStringLiteral("missing.db"));
  QString corrupt = scratch.filePath(QStringLiteral("corrupt.db"));
  QString foreign = scratch.filePath(QStringLiteral("foreign.db"));
  QString locked = scratch.filePath(QStringLiteral("locked.db"));
  {
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' cannot be read as an SQLite database header.
    file.write(QByteArray(4096, 'x'));
  }
  sqlite3* other = nullptr;
  // A real SQLite file with one unrelated table: it is readable, but it is not a post office.
  ASSERT_EQ(sqlite3_open(foreign.toUtf8().constData(), &other), SQLITE_OK);
  sqlite3_exec(other, "CREATE TABLE notes(text TEXT);", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The copy of a good post office is held under an exclusive transaction through `holder` for
  // every login. It is released only at the end of the test.
  ASSERT_TRUE(QFile::copy(n.postOffice, locked));
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(locked.toUtf8().constData(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);

  ClientConfig config;
  // Each entry maps an address and port 1 to a file. The switch texts use "ipp-1" to pick each
  // one.
  config.postOffices = {{"missing.test", 1, missing}, {"corrupt.test", 1, corrupt}, {"foreign.test", 1, foreign}, {"locked.test", 1, locked}};
  ConfigSwap swap(config);
  const QString password = QString::fromLatin1(fixture::kAnnPassword);
  // This folder exists but contains no mailbox store.
  QString emptyFolder = scratch.filePath(QStringLiteral("no store"));
  QDir().mkpath(emptyFolder);
  struct Case {
    const char* label;
    QString switchText;
    QString file;
    const char* reason;
  } cases[] = {
      {"missing", "/ipa-missing.test/ipp-1", missing, "it does not exist"},
      {"corrupt", "/ipa-corrupt.test/ipp-1", corrupt, "damaged or not a post office"},
      {"foreign", "/ipa-foreign.test/ipp-1", foreign, "it is not a post office"},
      {"locked", "/ipa-locked.test/ipp-1", locked, "locked by another program"},
      {"folder without store", "/pc-\"" + emptyFolder + "\"", emptyFolder, "holds no mailbox"},
      {"missing folder", "/pr-\"" + scratch.filePath("gone") + "\"", scratch.filePath("gone"), "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The online login member is used for every row, including the "/pc-" and "/pr-" switches.
    QString result = Login(member::session::kOnlineLogin, QStringLiteral("ann"), c.switchText, password);
    EXPECT_TRUE(result.startsWith(QStringLiteral("raised: "))) << result.toStdString();
    EXPECT_TRUE(result.contains(c.file)) << result.toStdString();
    EXPECT_TRUE(result.contains(QLatin1String(c.reason))) << result.toStdString();
  }
  sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  // Opening a missing path for reading must not leave a new empty file behind, as a plain
  // sqlite3_open would.
  EXPECT_FALSE(QFile::exists(missing)) << "a failed login must not create the file";
}

// Files that put views, triggers or virtual tables where a post office has tables, or tables
// with other columns: a login fails at once with the reason, whatever the file would run.
TEST(Login, HostileLayoutsFailWithTheFileAndTheReason) {
  // Each row changes a fresh copy of the fixture's post office and logs in to it through its own
  // configuration.
  const fixture::Names& n = fixture::Build();
  QTemporaryDir scratch;
  struct Case {
    const char* label;
    const char* sql;
    // A row with an empty reason is the control: an extra table that no post office uses must not
    // stop a login.
    const char* reason;  // empty: the login goes through
  } cases[] = {
      {"endless view", "DROP TABLE users; CREATE VIEW users AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                       "SELECT n + 1 FROM r) SELECT n AS id, 'ann' AS user_id, '' AS display_name, '' AS email, "
                       "'' AS password_hash, '' AS trash_name FROM r;",
       "it holds the view \"users\""},
      {"view for the mark", "DROP TABLE meta; CREATE VIEW meta(key, value) AS VALUES "
                            "('format', 'kelvara-groupwise-postoffice'), ('version', '1');",
       "it holds the view \"meta\""},
      {"trigger", "CREATE TRIGGER t AFTER INSERT ON users BEGIN DELETE FROM users; END;",
       "it holds the trigger \"t\""},
      {"virtual table", "CREATE VIRTUAL TABLE shapes USING rtree(id, x0, x1);",
       "it holds the virtual table \"shapes\""},
      {"column missing", "ALTER TABLE attachments DROP COLUMN content_id;",
       "the table \"attachments\" does not have the columns of a post office"},
      {"generated column", "ALTER TABLE users ADD COLUMN shout TEXT GENERATED ALWAYS AS (upper(user_id)) VIRTUAL;",
       "the table \"users\" does not have the columns of a post office"},
      {"table missing", "DROP TABLE proxy_rights;", "the table \"proxy_rights\" is missing"},
      {"table of no concern", "CREATE TABLE notes(text TEXT);", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The file is named after the row's label, so every row gets its own copy.
    const QString file = scratch.filePath(QString::fromLatin1(c.label) + QStringLiteral(".db"));
    ASSERT_TRUE(QFile::copy(n.postOffice, file));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    // The change itself must apply. SQLite's message is printed if it does not.
    ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    ClientConfig config;
    config.postOffices = {{"hostile.test", 1, file}};
    ConfigSwap swap(config);
    QString result = Login(member::session::kOnlineLogin, QStringLiteral("ann"), QStringLiteral("/ipa-hostile.test/ipp-1"),
                           QString::fromLatin1(fixture::kAnnPassword));
    // An empty reason is found by its first character, and the login must then reach Ann's root
    // folder.
    if (*c.reason == '\0') {
      EXPECT_EQ(result, QStringLiteral("Ann Ames"));
      continue;
    }
    // Every refusal starts with "The post office file " followed by the file's full path.
    EXPECT_TRUE(result.startsWith(QStringLiteral("raised: The post office file ") + file)) << result.toStdString();
    EXPECT_TRUE(result.contains(QLatin1String(c.reason))) << result.toStdString();
  }
}

// With the documents table emptied, the login still succeeds. The raise comes only when a document
// reference is followed to its document.
TEST(Login, DamagedRowsRaiseWithTheFileInsteadOfAnswering) {
  const fixture::Names& n = fixture::Build();
  QTemporaryDir scratch;
  QString damaged = scratch.filePath(QStringLiteral("damaged.db"));
  ASSERT_TRUE(QFile::copy(n.postOffice, damaged));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(damaged.toUtf8().constData(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DELETE FROM documents;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ClientConfig config;
  config.postOffices = {{"damaged.test", 1, damaged}};
  ConfigSwap swap(config);
  com::DispatchDriver session;
  ASSERT_TRUE(session.CreateDispatch(QStringLiteral("NovellGroupwareSession")));
  com::DispatchDriver account(session
                                  .Method(member::session::kOnlineLogin, com::VarType::Dispatch,
                                          {Variant::BStr(QStringLiteral("ann")), Variant::BStr(QStringLiteral("/ipa-damaged.test/ipp-1")),
                                           Variant::BStr(QString::fromLatin1(fixture::kAnnPassword)), Variant::I4(0), Variant::I4(0)})
                                  .ToDispatch());
  // Looking up the message by ID returns a reference without raising. The damage shows only on the
  // next step.
  com::DispatchDriver reference(account.Method(member::account::kMessageById, com::VarType::Dispatch, {Variant::BStr(n.documentId)}).ToDispatch());
  try {
    reference.GetProperty(member::document_reference::kDocument, com::VarType::Dispatch);
    // Reached only if reading the document did not raise.
    ADD_FAILURE() << "no raise";
  } catch (const com::DispatchException& e) {
    // The raise must name the damaged file and say "damaged".
    EXPECT_TRUE(e.ErrorMessage().contains(damaged)) << e.ErrorMessage().toStdString();
    EXPECT_TRUE(e.ErrorMessage().contains(QStringLiteral("damaged"))) << e.ErrorMessage().toStdString();
  }
}

// An empty configuration gives no default mailbox. The raise's text goes on past "configured in "
// to say where it looked.
TEST(Login, DefaultLoginWithoutConfiguredMailboxSaysWhere) {
  fixture::Build();
  ClientConfig empty;
  ConfigSwap swap(empty);
  QString result = Login(member::session::kLogin, {}, {}, {});
  EXPECT_TRUE(result.startsWith(QStringLiteral("raised: No default mailbox is configured in "))) << result.toStdString();
}

// A caching mailbox folder of the user "u" (password "p") whose mailbox holds that many
// messages of 8 KB each.
QString MailboxOfMessages(const QTemporaryDir& dir, const QString& name, int messages) {
  // The builder writes the mailbox store at the path that MailboxStorePath derives from the
  // folder, inside it.
  const QString folder = dir.filePath(name);
  QDir().mkpath(folder);
  postoffice::PostOfficeBuilder builder(postoffice::PostOfficeBuilder::MailboxStorePath(folder), name);
  const postoffice::Id user =
      builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
  const postoffice::Id inbox = builder.AddFolder(builder.RootFolder(user), QStringLiteral("Inbox"), 0);
  postoffice::MessageSpec message;
  message.subject = QStringLiteral("Message");
  // 8000 'b' characters of body, the 8 KB per message named above.
  message.bodyPlain = QString(8000, u'b');
  for (int i = 0; i < messages; ++i) builder.AddMessage(inbox, message);
  // Until Commit, the added user, folder and messages are not written to the file.
  builder.Commit();
  return folder;
}

// The bytes read to log in to the mailbox folder with the password, and whether it went through.
std::pair<int64_t, bool> LoginReads(const QString& folder, const QString& password) {
  // The byte counter only grows, so the difference from before to after is what this one login
  // read.
  const int64_t before = common::testing::BytesReadSoFar();
  bool loggedIn = true;
  try {
    // A raise means the login failed, for example on a wrong password. It is turned into `false`,
    // not a test failure.
    OpenMailbox(QStringLiteral("u"), QStringLiteral("/pc-\"%1\"").arg(folder), password);
  } catch (const com::DispatchException&) {
    loggedIn = false;
  }
  return {common::testing::BytesReadSoFar() - before, loggedIn};
}

// A login reads the user and the folder tree, never the whole file: what it reads of a post office
// of 4,000 messages is what it reads of one of 10, and a wrong password reads no more.
TEST(Login, ReadsNoMoreOfALargePostOfficeThanOfASmallOne) {
  QTemporaryDir dir;
  const QString small = MailboxOfMessages(dir, QStringLiteral("small"), 10);
  const QString large = MailboxOfMessages(dir, QStringLiteral("large"), 4000);
  const int64_t largeSize = QFileInfo(postoffice::PostOfficeBuilder::MailboxStorePath(large)).size();
  // This guards the premise that the large store really is large. 4,000 messages of 8,000 body
  // characters each give at least 32,000,000 bytes.
  ASSERT_GT(largeSize, 30'000'000);
  for (const QString& password : {QStringLiteral("p"), QStringLiteral("wrong")}) {
    SCOPED_TRACE(password.toStdString());
    const auto [smallRead, smallIn] = LoginReads(small, password);
    const auto [largeRead, largeIn] = LoginReads(large, password);
    // Only the password "p" logs in, in both stores alike.
    EXPECT_EQ(smallIn, password == QLatin1String("p"));
    EXPECT_EQ(largeIn, smallIn);
    // A few pages' slack: the larger file's tables are a level deeper.
    EXPECT_LT(largeRead, smallRead + 64 * 1024) << smallRead << " bytes of the small file";
  }
}

// EXPECT rather than ASSERT, since the helper returns a value. If the open fails, the digest is
// that of no bytes.
QByteArray Digest(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Saving a message and its attachments must change neither the file's bytes nor its modification
// time, and must leave no journal behind.
TEST(Login, ReadingAStoreLeavesItAsItWas) {
  const fixture::Names& n = fixture::Build();
  QByteArray before = Digest(n.postOffice);
  QDateTime modified = QFileInfo(n.postOffice).lastModified();
  {
    // The block's end destroys the message, its attachments and the output directory before the
    // store is checked again.
    com::DispatchDriver message = fixture::AnnMessage(n.mailId);
    QTemporaryDir out;
    message.Method(member::message::kSaveMime, com::VarType::Empty, {Variant::BStr(out.filePath(QStringLiteral("m.eml")))});
    com::DispatchDriver attachments = fixture::GetObject(message, member::message::kAttachments);
    // Attachments are indexed from 1 up to and including Count.
    for (int i = 1; i <= attachments.GetProperty(member::attachments::kCount, com::VarType::I4).ToI4(); ++i) {
      com::DispatchDriver attachment = fixture::ItemOf(attachments, i);
      attachment.Method(member::attachment::kSave, com::VarType::Empty, {Variant::BStr(out.filePath(QString::number(i)))});
    }
  }
  EXPECT_EQ(Digest(n.postOffice), before);
  EXPECT_EQ(QFileInfo(n.postOffice).lastModified(), modified);
  // A "-journal" file beside the store would show that a write transaction had been started on it.
  EXPECT_FALSE(QFile::exists(n.postOffice + QStringLiteral("-journal")));
}

}  // namespace
}  // namespace groupwise
