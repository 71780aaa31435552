// The organisation behind the logons, on the fixture organisation: mailbox and hosted checks,
// entry IDs resolved to mailboxes, the organisation file's faults, and items copied into a
// mailbox store read back by our reader and by independent ones.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "formats/mapi/prop_ids.h"
#include "platform/directory/directory_error.h"
#include "platform/directory/testing/scripted_ldap_peer.h"
#include "platform/exchange/exchange_error.h"
#include "platform/exchange/exchange_organisation.h"
#include "platform/exchange/store_entry_id.h"
#include "tools/organisation/testing/fixture_organisation.h"
#include "tools/organisation/testing/qt_printing.h"
#include "tools/organisation/testing/reader_output.h"
#include "tools/organisation/testing/thrown.h"

namespace exchange {
namespace {

using directory::DirectoryError;
using directory::DirectoryFailure;
using organisation::testing::FixtureOrganisation;
using organisation::testing::Everything;
using organisation::testing::RunReader;
using organisation::testing::ThrownBy;

// Returns one organisation shared by every test in this file. The function-local static opens it
// on the first call and keeps it for the life of the process.
ExchangeOrganisation& Organisation() {
  // Runs before the static below is first initialised, so whatever FixtureOrganisation::Shared()
  // prepares is in place when OpenDefault is called. Its result is not kept.
  FixtureOrganisation::Shared();
  // Initialised only on the first call; later calls reuse the same object.
  static std::unique_ptr<ExchangeOrganisation> organisation = ExchangeOrganisation::OpenDefault();
  return *organisation;
}

// One row of FindMailboxTest: the user and the server as typed, and the failure expected.
struct MailboxCase {
  const char* name;
  const char* user;
  const char* server;
  // std::nullopt means the lookup must succeed. ThrownBy's failure is compared against this field
  // directly.
  std::optional<ExchangeFailure> failure;
};
// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const MailboxCase& c, std::ostream* os) { *os << c.name; }

class FindMailboxTest : public ::testing::TestWithParam<MailboxCase> {};

TEST_P(FindMailboxTest, ChecksUserAndHomeServer) {
  const MailboxCase& c = GetParam();
  directory::MailUser user;
  auto thrown = ThrownBy<ExchangeError>(
      [&] { user = Organisation().FindMailbox(QString::fromUtf8(c.user), QString::fromUtf8(c.server)); });
  EXPECT_EQ(thrown.failure, c.failure) << thrown.text;
  if (!c.failure) {
    // The expected server is trimmed and both sides are lower-cased, so " exch02 " matches a home
    // server of EXCH02.
    EXPECT_EQ(user.homeServer().toLower(), QString::fromUtf8(c.server).trimmed().toLower());
  }
}

// "*" and "EXCH*" must fail as unknown, so the lookup may not treat them as patterns. The last
// argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Logons, FindMailboxTest,
    ::testing::Values(MailboxCase{"AccountOnItsServer", "alice", "EXCH01", std::nullopt},
                      MailboxCase{"MailAndServerInOtherCase", "CAROL@fixture.kelvara.test", " exch02 ", std::nullopt},
                      MailboxCase{"DisplayName", " Bob Baker ", "EXCH01", std::nullopt},
                      MailboxCase{"OtherServer", "alice", "EXCH02", ExchangeFailure::NotOnServer},
                      MailboxCase{"UnknownUser", "nobody", "EXCH01", ExchangeFailure::UnknownMailbox},
                      MailboxCase{"StarAsUser", "*", "EXCH01", ExchangeFailure::UnknownMailbox},
                      MailboxCase{"UnknownServer", "alice", "EXCH09", ExchangeFailure::UnknownServer},
                      MailboxCase{"StarAsServer", "alice", "EXCH*", ExchangeFailure::UnknownServer}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of AuthenticateTest: the user, the password, and the directory failure expected, or none
// for success.
struct HostedCase {
  const char* name;
  const char* user;
  const char* password;
  std::optional<DirectoryFailure> failure;
};
void PrintTo(const HostedCase& c, std::ostream* os) { *os << c.name; }

class AuthenticateTest : public ::testing::TestWithParam<HostedCase> {};

TEST_P(AuthenticateTest, BindsAsTheUser) {
  const HostedCase& c = GetParam();
  // Kept in a named variable because Password::Take is handed this variable, and the test then
  // checks that it was emptied.
  QString password = QString::fromUtf8(c.password);
  auto thrown = ThrownBy<DirectoryError>(
      [&] { Organisation().Authenticate(QString::fromUtf8(c.user), directory::Password::Take(password)); });
  EXPECT_EQ(thrown.failure, c.failure) << thrown.text;
  // This holds for every case, failing or not: after Take, the caller's copy of the password must
  // be empty.
  EXPECT_TRUE(password.isEmpty());
}

// The wrong passwords differ only in letter case ("Alice-secret") or in whose password they are.
// An empty password must give PasswordMissing rather than WrongPassword.
INSTANTIATE_TEST_SUITE_P(
    Logons, AuthenticateTest,
    ::testing::Values(HostedCase{"RightPassword", "alice@fixture.kelvara.test", "alice-secret", std::nullopt},
                      HostedCase{"WrongPassword", "alice@fixture.kelvara.test", "Alice-secret", DirectoryFailure::WrongPassword},
                      HostedCase{"OtherUsersPassword", "bob", "alice-secret", DirectoryFailure::WrongPassword},
                      HostedCase{"UnknownUser", "nobody@fixture.kelvara.test", "x", DirectoryFailure::UnknownUser},
                      HostedCase{"StarAsUser", "*", "alice-secret", DirectoryFailure::UnknownUser},
                      HostedCase{"EmptyPassword", "alice", "", DirectoryFailure::PasswordMissing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoreEntryIdResolutionTest, NamesTheMailboxOfItsLegacyDn) {
  ExchangeOrganisation& organisation = Organisation();
  // Lower-cased, so the lookup by legacy DN is exercised without matching case.
  QString legacyDn = organisation.FindMailbox(QStringLiteral("bob"), QStringLiteral("EXCH01")).legacyExchangeDn.toLower();
  // Shaped as callers build it: the mailbox DN followed by the server path, so ServerOfStoreDn
  // finds EXCH01 in it.
  QString storeDn = legacyDn + QStringLiteral("/CN=Configuration/CN=Servers/CN=EXCH01/CN=Microsoft Private MDB");
  EXPECT_EQ(organisation.MailboxOfStoreEntryId(BuildStoreEntryId(storeDn, legacyDn)).accountName, QStringLiteral("bob"));
  // Each pair is an ID and the failure it must give. Bytes that do not parse give BadEntryId.
  // Well-formed IDs that name no mailbox, "*" included, give UnknownMailbox.
  for (const auto& [id, failure] : {std::pair{QByteArray("garbage"), ExchangeFailure::BadEntryId},
                                    {BuildStoreEntryId(storeDn, QStringLiteral("/o=x/cn=nobody")), ExchangeFailure::UnknownMailbox},
                                    {BuildStoreEntryId(storeDn, QStringLiteral("*")), ExchangeFailure::UnknownMailbox}}) {
    auto thrown = ThrownBy<ExchangeError>([&] { organisation.MailboxOfStoreEntryId(id); });
    // Printed in hex because the ID holds NUL bytes and other bytes that are not text.
    EXPECT_EQ(thrown.failure, failure) << id.toHex().toStdString() << ": " << thrown.text;
  }
}

// Another user's mailbox is asked for by whatever the caller's record holds: an address, a
// legacy DN (lower-cased by the callers) or a display name.
TEST(ResolveMailboxTest, TakesAddressLegacyDnOrDisplayName) {
  ExchangeOrganisation& organisation = Organisation();
  // Taken from the directory rather than written out, so the test does not depend on how the
  // fixture spells its DNs.
  const QString bobDn = organisation.FindMailbox(QStringLiteral("bob"), QStringLiteral("EXCH01")).legacyExchangeDn;
  // Pairs of what is typed and the account it must resolve to. Surrounding blanks and letter case
  // are ignored, "*" inside a display name is matched as a literal character, and "Zoë Ølund" must
  // give zoe.
  const std::pair<QString, QString> found[] = {{QStringLiteral("bob"), QStringLiteral("bob")},
                                               {QStringLiteral("CAROL@fixture.kelvara.test"), QStringLiteral("carol")},
                                               {bobDn.toLower(), QStringLiteral("bob")},
                                               {QStringLiteral(" starling bird "), QStringLiteral("starling")},
                                               {QStringLiteral("Star (*) Gazer"), QStringLiteral("star*")},
                                               {QStringLiteral("Zoë Ølund"), QStringLiteral("zoe")}};
  for (const auto& [typed, account] : found) EXPECT_EQ(organisation.ResolveMailbox(typed).accountName, account) << typed.toStdString();
  // "Sta*" and "*" must not act as wildcards; each must give UnknownMailbox.
  for (const QString& typed : {QStringLiteral("nobody"), QStringLiteral("Sta*"), QStringLiteral("*")}) {
    auto thrown = ThrownBy<ExchangeError>([&] { organisation.ResolveMailbox(typed); });
    EXPECT_EQ(thrown.failure, ExchangeFailure::UnknownMailbox) << typed.toStdString();
  }
}

// Organisation files with one fault each, beside a copy of the fixture's good one.
struct FileCase {
  const char* name;
  // Damages the saved copy, either through QSettings or through the path of the copied password
  // file.
  std::function<void(QSettings&, const QString& passwordFile)> spoil;
  // Text the thrown message must contain. The check is a substring match, so the wording around it
  // may vary.
  const char* textHolds;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class OrganisationFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(OrganisationFileTest, FaultsAreNamed) {
  // A copy is saved rather than the good file edited, so the shared fixture stays intact for the
  // other tests.
  OrganisationFile good = FixtureOrganisation::Shared().File();
  QTemporaryDir dir;
  QString passwordFile = dir.filePath(QStringLiteral("reader.secret"));
  // The password file is copied too and narrowed to owner read and write, so that each case's only
  // fault is the one spoil adds.
  QFile::copy(good.readPasswordFile, passwordFile);
  QFile::setPermissions(passwordFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  OrganisationFile copy = good;
  copy.readPasswordFile = passwordFile;
  QString path = dir.filePath(QStringLiteral("organisation.conf"));
  copy.Save(path);
  {
    // Kept in its own scope because QSettings writes its changes back when destroyed, and that
    // must happen before Load reads the path.
    QSettings settings(path, QSettings::IniFormat);
    GetParam().spoil(settings, passwordFile);
  }
  try {
    // Either Load or the constructor may throw. Any std::exception counts, and only its text is
    // checked.
    ExchangeOrganisation organisation(OrganisationFile::Load(path), {2000, 2000, 500});
    // Reaching this line means the faulty file was accepted.
    FAIL() << "opened";
  } catch (const std::exception& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(GetParam().textHolds))) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OrganisationFileTest,
    ::testing::Values(
        FileCase{"Missing", [](QSettings& s, const QString&) { QFile::remove(s.fileName()); }, "does not exist"},
        FileCase{"NoUri", [](QSettings& s, const QString&) { s.remove(QStringLiteral("Directory/Uri")); },
                 "does not name the directory's address"},
        FileCase{"NoStoreFolder", [](QSettings& s, const QString&) { s.remove(QStringLiteral("Stores")); },
                 "does not name the folder of the mailbox stores"},
        FileCase{"NoPasswordFile", [](QSettings& s, const QString&) { s.remove(QStringLiteral("Directory/ReadPasswordFile")); },
                 "no password file"},
        FileCase{"PasswordFileOpenToOthers",
                 [](QSettings&, const QString& p) { ::chmod(p.toLocal8Bit().constData(), 0644); },
                 "can be read by other users"},
        FileCase{"WrongReadPassword",
                 [](QSettings&, const QString& p) {
                   QFile f(p);
                   // Truncating the existing file replaces the password but keeps its owner-only
                   // permissions, so only the password is wrong.
                   f.open(QIODevice::WriteOnly | QIODevice::Truncate);
                   f.write("wrong\n");
                 },
                 "refused the user name or password"},
        FileCase{"DirectoryDown",
                 [](QSettings& s, const QString&) {
                   // An ldapi URI with a percent-encoded socket path that does not exist. The
                   // expected message shows that path decoded.
                   s.setValue(QStringLiteral("Directory/Uri"), QStringLiteral("ldapi://%2Fnonexistent%2Fsocket"));
                 },
                 "The directory at ldapi:///nonexistent/socket cannot be reached"}),
    [](const auto& info) { return std::string(info.param.name); });

// An organisation whose directory is reached over plain ldap:// that cannot encrypt: neither the
// read account's bind nor an anonymous one goes out.
TEST(PlainLdapOrganisationTest, IsRefusedBeforeAnyBind) {
  // A distinctive value, so finding it in the bytes the peer received would show that the password
  // was sent.
  const QByteArray secret = "read-account-secret-9";
  // Run with and without a read account, so both the named bind and the anonymous bind are checked
  // to be withheld.
  for (const bool withReadAccount : {true, false}) {
    SCOPED_TRACE(withReadAccount ? "read account" : "anonymous");
    QTemporaryDir dir;
    // The peer answers with kNoStartTlsAnswer and records what it receives, which Received()
    // returns below.
    ScriptedLdapPeer peer(kNoStartTlsAnswer);
    OrganisationFile file;
    file.directoryUri = peer.uri();
    file.baseDn = QStringLiteral("dc=fixture,dc=kelvara,dc=test");
    file.domain = QStringLiteral("fixture.kelvara.test");
    file.storeFolder = dir.filePath(QStringLiteral("stores"));
    if (withReadAccount) {
      file.readAccount = QStringLiteral("uid=directory-reader,dc=fixture,dc=kelvara,dc=test");
      file.readPasswordFile = dir.filePath(QStringLiteral("reader.secret"));
      QFile password(file.readPasswordFile);
      ASSERT_TRUE(password.open(QIODevice::WriteOnly) && password.write(secret) == secret.size());
      password.close();
      // Owner-only permissions, because a password file readable by others is refused on its own
      // (PasswordFileOpenToOthers), and that refusal would hide the one tested here.
      ASSERT_TRUE(password.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    // Constructing the organisation must fail on its own; no lookup is made.
    auto thrown = ThrownBy<DirectoryError>([&] { ExchangeOrganisation organisation(file, {5000, 5000, 500}); });
    EXPECT_EQ(thrown.failure, DirectoryFailure::Refused) << thrown.text;
    EXPECT_NE(thrown.text.find("offers no encrypted connection"), std::string::npos) << thrown.text;
    const QByteArray received = peer.Received();
    // The request for encryption must have gone out, so the refusal follows the peer's answer
    // rather than skipping the attempt.
    EXPECT_TRUE(received.contains(kStartTlsOid)) << "no encryption was asked for";
    EXPECT_FALSE(received.contains(secret)) << "the read account's password went out in clear";
  }
}

TEST(MailboxStoreContentTest, ItemsCopiedInAreReadBackByEveryReader) {
  ExchangeOrganisation& organisation = Organisation();
  directory::MailUser zoe = organisation.FindMailbox(QStringLiteral("zoe"), QStringLiteral("EXCH01"));
  QTemporaryDir dir;
  // A scratch source store in the temporary folder; only the target mailbox belongs to the
  // organisation.
  std::string sourcePath = dir.filePath(QStringLiteral("source.pst")).toStdString();
  {
    // Built in its own scope, so the source store is closed after Commit before it is opened again
    // below.
    auto source = pst::messaging::Store::Create(sourcePath, pst::ndb::FileFormat::Unicode, u"Source");
    mapi::Message mail;
    mail.props.Set(mapi::id::kMessageClass, mapi::PropValue::Unicode(u"IPM.Note"));
    mail.props.Set(mapi::id::kSubject, mapi::PropValue::Unicode(u"Migrated from the post office"));
    mail.props.Set(mapi::id::kBody, mapi::PropValue::Unicode(u"Body that came along"));
    mail.props.Set(mapi::id::kMessageFlags, mapi::PropValue::Int32(1));
    mail.props.Set(mapi::id::kMessageDeliveryTime, mapi::PropValue::SysTime(132500000000000000));
    source->AddMessage(source->IpmSubtree(), mail);
    source->Commit();
  }
  QString storePath;
  {
    auto source = pst::messaging::Store::Open(sourcePath, false);
    // Opens zoe's mailbox in the organisation's store folder. Its path is kept so it can be handed
    // to the outside readers later.
    auto target = organisation.stores().OpenMailbox(zoe);
    storePath = target->path();
    pst::ndb::Nid inbox = *target->store().FindSubFolder(target->store().IpmSubtree(), u"Inbox");
    source->CopyMessage(source->Messages(source->IpmSubtree()).at(0), target->store(), inbox);
    // Committed inside the scope, so the target session ends before the store is opened again.
    target->store().Commit();
  }
  {
    // A fresh open, so the message is read from the committed file rather than from the copying
    // session.
    auto reopened = organisation.stores().OpenMailbox(zoe);
    pst::messaging::Store& store = reopened->store();
    std::vector<pst::ndb::Nid> items = store.Messages(*store.FindSubFolder(store.IpmSubtree(), u"Inbox"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(*store.ReadMessage(items[0]).props.Get(mapi::id::kSubject)->As<std::u16string>(), u"Migrated from the post office");
  }
  QString readpst = dir.filePath(QStringLiteral("readpst"));
  QDir().mkpath(readpst);
  // readpst and pffexport are outside tools. RunReader must report success before their output is
  // searched.
  ASSERT_TRUE(RunReader(QStringLiteral("readpst"), {"-j", "0", "-S", "-D", "-b", "-o", readpst, storePath}));
  QString text = Everything(readpst);
  EXPECT_TRUE(text.contains(QStringLiteral("Subject: Migrated from the post office"))) << text.left(2000).toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Body that came along")));
  QString pff = dir.filePath(QStringLiteral("pff"));
  ASSERT_TRUE(RunReader(QStringLiteral("pffexport"), {"-f", "all", "-m", "all", "-t", pff, storePath}));
  // pffexport writes its output under the target name with ".export" appended, so that folder is
  // the one searched.
  QString exported = Everything(pff + QStringLiteral(".export"));
  EXPECT_TRUE(exported.contains(QStringLiteral("Migrated from the post office")));
  EXPECT_TRUE(exported.contains(QStringLiteral("Body that came along")));
}

}  // namespace
}  // namespace exchange
