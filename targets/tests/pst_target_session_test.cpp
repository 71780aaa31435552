// PST target sessions on new Unicode and ANSI files, password-protected files, existing files
// (one Outlook wrote among them) and the profile branch; the root path rule; failures that
// leave nothing open.
#include "targets/pst_target_session.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

#include "platform/com/prog_id_registry.h"
#include "platform/exchange/profiles_file.h"
#include "targets/tests/target_test_support.h"

namespace targets::testing {
namespace {

using outlook::testing::CallLog;
using outlook::testing::CallRecord;
using outlook::testing::ObjectKind;

// The password the protected cases use; the tests look for its text in the call log, in the
// written file's bytes and in the profiles file, and expect to find it in none of them.
const QString kSecret = QStringLiteral("s3cret!");

// Picks out of the shared call log the calls made on one kind of object to one member, in the
// order they were logged; only calls made while logging was enabled are there.
std::vector<CallRecord> CallsOf(ObjectKind kind, com::DispId member) {
  std::vector<CallRecord> calls;
  for (const CallRecord& call : CallLog()) {
    if (call.kind == kind && call.member == member) calls.push_back(call);
  }
  return calls;
}

// SetUp points the profiles variable at this test's own folder and TearDown puts the earlier value
// back, so the profile branch never reads the real profiles of the machine.
class PstTargetSessionTest : public TargetTest {
 protected:
  // The profiles the profile branch logs on to are this test's own.
  void SetUp() override {
    TargetTest::SetUp();
    // Kept so TearDown can restore it; an empty value here is taken to mean the variable was
    // unset.
    previousProfiles_ = qgetenv("KELVARA_OUTLOOK_PROFILES");
    qputenv("KELVARA_OUTLOOK_PROFILES", File("profiles.json").toLocal8Bit());
  }
  void TearDown() override {
    if (previousProfiles_.isEmpty()) qunsetenv("KELVARA_OUTLOOK_PROFILES");
    else qputenv("KELVARA_OUTLOOK_PROFILES", previousProfiles_);
    TargetTest::TearDown();
  }

  // Clears error_ first so each expectation sees only the text of this open; the parent window is
  // always 0 here, so no password question has an owner.
  bool Open(const QString& path, const QString& displayName, bool unicode = true, const QString& password = {},
            const QString& profile = {}) {
    error_.clear();
    return session_.Open(path, displayName, error_, 0, unicode, password, profile);
  }

  // Puts a saved item into the writer's current folder, as a placement would leave it.
  void MarkCurrent(const QString& subject) {
    // Needs a current folder, so it only works after a CreateFolderPath that left one.
    ASSERT_TRUE(session_.FolderWriter().HasCurrentFolder());
    // Adds an item of class IPM.Note to the Items collection of the current folder through
    // late-bound calls.
    DispatchDriver item = Obj(Call(Obj(Get(session_.FolderWriter().CurrentFolder(), member::folder::kItems)), member::items::kAdd, {S("IPM.Note")}));
    Put(item, member::item::kSubject, {S(subject)});
    // The subject is put before Save, so the saved item carries it when DescribeFile reads the
    // file.
    Call(item, member::item::kSave);
  }

  CPstTargetSession session_;
  QString error_;
  QByteArray previousProfiles_;
};

// Each case sets the version text and then asks for Unicode or not. For example "11.0" with
// Unicode gives a Unicode file and "10.5" gives ANSI. "16" and ".16" also give ANSI, so version
// text not read as major.minor counts as too old.
TEST_F(PstTargetSessionTest, NewFilesAreUnicodeOnlyWhenAskedForAndTheVersionAllowsIt) {
  struct Case {
    const char* version;
    bool unicode;
    pst::ndb::FileFormat expected;
  };
  const Case cases[] = {
      {"16.0.0", true, pst::ndb::FileFormat::Unicode}, {"16.0.0", false, pst::ndb::FileFormat::Ansi},
      {"11.0", true, pst::ndb::FileFormat::Unicode},   {"10.5", true, pst::ndb::FileFormat::Ansi},
      {"16", true, pst::ndb::FileFormat::Ansi},        {".16", true, pst::ndb::FileFormat::Ansi},
  };
  // Gives every case its own file and display name, so no case reopens the file of an earlier one.
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    outlook::SetVersionText(QString::fromUtf8(c.version));
    // The counter goes up before use, so the files are new-1.pst to new-6.pst.
    const QString path = File(QStringLiteral("new-%1.pst").arg(++number).toUtf8().constData());
    ASSERT_TRUE(Open(path, QStringLiteral("Export %1").arg(number), c.unicode)) << error_.toStdString();
    EXPECT_EQ(error_, QString());
    EXPECT_EQ(session_.DisplayName(), QStringLiteral("Export %1").arg(number));
    ASSERT_TRUE(session_.CreateFolderPath(Chain({"Mail"}), QString(), error_));
    MarkCurrent(QStringLiteral("in %1").arg(c.version));
    // The session is closed before the reader opens the same file.
    session_.Close();
    auto store = pst::messaging::Store::Open(path.toStdString(), false);
    EXPECT_EQ(store->format(), c.expected);
    EXPECT_EQ(store->DisplayName(), QStringLiteral("Export %1").arg(number).toStdU16String());
    EXPECT_EQ(DescribeFile(path.toStdString()), (QStringList{"Mail [IPF.Note]", "Mail: in " + QString::fromUtf8(c.version)}));
  }
}

// Logging is on from the start, so the logon call and every later call can be searched for the
// password.
TEST_F(PstTargetSessionTest, APasswordIsKeptOnlyByTheFileAndNeverLogged) {
  const QString path = File("protected.pst");
  outlook::testing::SetCallLogEnabled(true);
  ASSERT_TRUE(Open(path, QStringLiteral("Protected"), true, kSecret)) << error_.toStdString();
  ASSERT_TRUE(session_.CreateFolderPath(Chain({"Safe"}), QString(), error_));
  MarkCurrent(QStringLiteral("guarded"));
  session_.Close();

  const auto logons = CallsOf(ObjectKind::Session, member::session::kLogonPstStore);
  ASSERT_EQ(logons.size(), 1u);
  // The password argument is recorded as eight asterisks, whatever its length; kSecret has seven
  // characters.
  EXPECT_EQ(logons[0].arguments, (QStringList{path, "2", "Protected", "********", "0"}));
  // Each call's arguments are joined with '|' and searched, so the secret may not appear in any
  // argument of any call.
  for (const CallRecord& call : CallLog()) EXPECT_FALSE(call.arguments.join(u'|').contains(kSecret));

  // Without the password the reader throws, and with it the file reads; both show the file is
  // protected.
  EXPECT_THROW(pst::messaging::Store::Open(path.toStdString(), false), std::exception);
  EXPECT_EQ(DescribeFile(path.toStdString(), kSecret.toStdU16String()), (QStringList{"Safe [IPF.Note]", "Safe: guarded"}));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains(kSecret.toUtf8())) << "the file keeps a checksum, never the password";
}

TEST_F(PstTargetSessionTest, AnExistingFileOpensAsItIsAndKeepsEveryOldItem) {
  const QString path = File("existing.pst");
  ASSERT_TRUE(Open(path, QStringLiteral("Own Name")));
  ASSERT_TRUE(session_.CreateFolderPath(Chain({"Mail", "Old"}), QString(), error_));
  MarkCurrent(QStringLiteral("first run"));
  session_.Close();

  // Logging starts only now, so the one logon found is the one made by the second open.
  outlook::testing::SetCallLogEnabled(true);
  ASSERT_TRUE(Open(path, QStringLiteral("Other Name"), true, kSecret)) << error_.toStdString();
  const auto logons = CallsOf(ObjectKind::Session, member::session::kLogonPstStore);
  ASSERT_EQ(logons.size(), 1u);
  // The display name and password given to the second open are not passed on: an existing file is
  // logged on to with empty name and password.
  EXPECT_EQ(logons[0].arguments, (QStringList{path, "1", "", "", "0"}));
  EXPECT_EQ(session_.DisplayName(), "Own Name") << "the store's own name replaces the one given";
  // "mail" matches the existing "Mail" without regard to case, so no second top folder is made;
  // the class chain's second level gives "New" the class IPM.Task, which the file shows as
  // IPF.Task.
  ASSERT_TRUE(session_.CreateFolderPath(Chain({"mail", "New"}), Chain({"IPM.Note", "IPM.Task"}), error_));
  MarkCurrent(QStringLiteral("second run"));
  session_.Close();
  EXPECT_EQ(DescribeFile(path.toStdString()),
            (QStringList{"Mail [IPF.Note]", "Mail/Old [IPF.Note]", "Mail/Old: first run", "Mail/New [IPF.Task]",
                         "Mail/New: second run"}));
}

// Outlook asks for the password of a protected file it opens; the question belongs to the
// session's parent window, and a cancelled one is the reason the failed open gives.
TEST_F(PstTargetSessionTest, AnExistingProtectedFileOpensWithThePasswordTheUserTypes) {
  // The file is made protected by a first open, so the later opens meet an existing protected
  // file.
  const QString path = File("locked.pst");
  ASSERT_TRUE(Open(path, QStringLiteral("Locked"), true, kSecret)) << error_.toStdString();
  session_.Close();
  // An arbitrary value; the test only checks that it reaches the password question as its owner
  // window.
  constexpr quintptr kParentWindow = 0x2A;
  struct Case {
    const char* what;
    std::optional<QString> typed;
    QString error;
  };
  // A typed answer lets the open succeed with no error; a cancelled question (no answer) makes it
  // fail with a text that names the path.
  const Case cases[] = {
      {"typed", kSecret, QString()},
      {"cancelled", std::nullopt,
       "The password of the personal folders file \"" + path +
           "\" was not given: the file was not opened."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The answer is queued before the open, because the question is asked during it.
    dialogs_.AnswerPassword(c.typed);
    error_.clear();
    // No password is given, so the session has to ask for one.
    EXPECT_EQ(session_.Open(path, QStringLiteral("Other"), error_, kParentWindow, true, QString(), QString()),
              c.typed.has_value());
    EXPECT_EQ(error_, c.error);
    ASSERT_FALSE(dialogs_.passwordRequests().isEmpty());
    EXPECT_EQ(dialogs_.passwordRequests().last().ownerWindowId, kParentWindow);
    if (session_.IsOpen()) {
      // The name comes from the store, "Locked", not the "Other" that was given.
      EXPECT_EQ(session_.DisplayName(), "Locked");
    }
    session_.Close();
  }
  // One question per case, two cases, so two questions in all.
  EXPECT_EQ(dialogs_.passwordRequests().size(), 2);
}

TEST_F(PstTargetSessionTest, ThePathOfTheStoreNameAloneTargetsTheRoot) {
  ASSERT_TRUE(Open(File("root.pst"), QStringLiteral("Mailbox")));
  // A chain of just the store's display name means the root, so this item is listed under "/".
  ASSERT_TRUE(session_.CreateFolderPath(Chain({"Mailbox"}), QString(), error_));
  MarkCurrent(QStringLiteral("at the root"));
  // "MAILBOX" differs from "Mailbox" in case, so here a real folder of that name is made; the root
  // rule compares the name with its case.
  ASSERT_TRUE(session_.CreateFolderPath(Chain({"MAILBOX"}), QString(), error_));
  MarkCurrent(QStringLiteral("in a folder"));
  // Succeeds but leaves no current folder, since a path without the separator has no level.
  ASSERT_TRUE(session_.CreateFolderPath(QStringLiteral("Mailbox"), QString(), error_));
  EXPECT_FALSE(session_.FolderWriter().HasCurrentFolder()) << "without its separator the name is no path";
  // An empty path is refused.
  EXPECT_FALSE(session_.CreateFolderPath(QString(), QString(), error_));
  session_.Close();
  EXPECT_EQ(DescribeFile(File("root.pst").toStdString()),
            (QStringList{"/: at the root", "MAILBOX [IPF.Note]", "MAILBOX: in a folder"}));
}

// A file cut short says so, in bytes, and nothing of the session's state after the failed open.
TEST_F(PstTargetSessionTest, ATruncatedFileSaysItsSizesInBytes) {
  const QString path = File("cut.pst");
  ASSERT_TRUE(Open(path, QStringLiteral("Cut"))) << error_.toStdString();
  session_.Close();
  // The whole size is taken before the cut; it is the size the header still gives after the cut.
  const qint64 whole = QFileInfo(path).size();
  constexpr qint64 kCut = 100000;
  // Makes sure the resize really shortens the file.
  ASSERT_GT(whole, kCut);
  ASSERT_TRUE(QFile::resize(path, kCut));
  EXPECT_FALSE(Open(path, QStringLiteral("Cut")));
  // Both numbers are in bytes, e.g. "its header says <whole> bytes, it has 100000 bytes."
  EXPECT_EQ(error_, QStringLiteral("The file is truncated: its header says %1 bytes, it has %2 bytes.").arg(whole).arg(kCut));
}

TEST_F(PstTargetSessionTest, FailedOpensLeaveNothingOpen) {
  const QString notPst = File("notes.pst");
  {
    QFile file(notPst);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x', which no PST reader accepts.
    file.write(QByteArray(4096, 'x'));
  }
  // Every failed open must release all the dispatch objects it made, so the count has to come back
  // to this value.
  const long liveBefore = com::DispatchObject::LiveCount();
  struct Case {
    const char* what;
    QString path;
    QString profile;
  };
  // The profile case fails because the profiles file of this test holds no profile of that name.
  const Case cases[] = {
      {"a file that is no PST", notPst, QString()},
      {"a profile", File("profiled.pst"), QStringLiteral("Outlook")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log is cleared for each case, so the count below is only this case's.
    outlook::testing::ClearCallLog();
    outlook::testing::SetCallLogEnabled(true);
    EXPECT_FALSE(Open(c.path, QStringLiteral("Name"), true, kSecret, c.profile));
    outlook::testing::SetCallLogEnabled(false);
    EXPECT_FALSE(error_.isEmpty());
    EXPECT_FALSE(session_.IsOpen());
    EXPECT_EQ(com::DispatchObject::LiveCount(), liveBefore) << "the session object is gone";
    // After a failed open there is no file to write into, so making a folder fails too.
    EXPECT_FALSE(session_.CreateFolderPath(Chain({"Mail"}), QString(), error_));
    // Exactly one of the two ways of reaching the default store is taken per failed open.
    EXPECT_EQ(CallsOf(ObjectKind::Stores, member::stores::kDefaultStore).size() + CallsOf(ObjectKind::Session, member::session::kStores).size(), 1u)
        << "a failed logon still leads to the root attempt";
  }
  QFile file(notPst);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The bytes are compared whole, so the failed open must not have written anything into the file.
  EXPECT_EQ(file.readAll(), QByteArray(4096, 'x')) << "a file that is no PST is left as it was";
  // The failed profile logon must not create the file.
  EXPECT_FALSE(QFile::exists(File("profiled.pst")));
}

TEST_F(PstTargetSessionTest, TheProfileBranchLogsOnToTheProfileFirst) {
  outlook::testing::SetCallLogEnabled(true);
  EXPECT_FALSE(Open(File("profiled.pst"), QStringLiteral("Name"), true, QString(), QStringLiteral("Outlook")));
  const auto logons = CallsOf(ObjectKind::Session, member::session::kLogonProfile);
  ASSERT_EQ(logons.size(), 1u);
  // The profile name, an empty password, then the remaining flag arguments as the session passes
  // them.
  EXPECT_EQ(logons[0].arguments, (QStringList{"Outlook", "", "1", "1", "0", "1"}));
  EXPECT_TRUE(CallsOf(ObjectKind::Session, member::session::kLogonPstStore).empty());
  // No profile logon succeeded, so no PST logon follows, and the error is the text of the last
  // step that failed.
  EXPECT_EQ(error_, "There is no Outlook profile \"Outlook\".")
      << "the text of the last failed step, which says why the logon failed";
}

// Through a profile the file is added to the profile (with or without a password), so the
// profile's next logon opens it as well; the password is not written into the profile.
TEST_F(PstTargetSessionTest, TheProfileBranchAddsTheFileToTheProfile) {
  // Uses the same path SetUp put in the profiles variable, so the session sees this profile; it
  // starts with no services.
  exchange::ProfilesFile profiles(File("profiles.json"));
  profiles.Add({QStringLiteral("Outlook"), {}});
  struct Case {
    const char* file;
    QString password;
  };
  // One file without a password and one with, both opened through the same profile.
  for (const Case& c : {Case{"profiled.pst", QString()}, Case{"locked.pst", kSecret}}) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(Open(File(c.file), QStringLiteral("Name"), true, c.password, QStringLiteral("Outlook"))) << error_.toStdString();
    ASSERT_TRUE(session_.CreateFolderPath(Chain({"Mail"}), QString(), error_));
    MarkCurrent(QStringLiteral("in the profile's file"));
    session_.Close();
    // The reader gets the same password as the open (empty for the first file).
    auto store = pst::messaging::Store::Open(File(c.file).toStdString(), false, c.password.toStdU16String());
    EXPECT_EQ(store->Messages(*store->FindSubFolder(store->IpmSubtree(), u"Mail")).size(), 1u);
  }
  // Read after both opens: each added a service, kept in the order the files were opened.
  const exchange::Profiles read = profiles.Read();
  const exchange::Profile* outlook = read.Find(QStringLiteral("Outlook"));
  ASSERT_TRUE(outlook);
  QStringList files;
  for (const exchange::ProfileService& service : outlook->services) files.append(QFileInfo(service.pstPath).fileName());
  EXPECT_EQ(files, (QStringList{"profiled.pst", "locked.pst"}));
  QFile written(File("profiles.json"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The password went to the file only; the profiles file's bytes must not contain it.
  EXPECT_FALSE(written.readAll().contains(kSecret.toUtf8()));
}

TEST_F(PstTargetSessionTest, WithoutTheObjectLibraryTheOpenSaysSo) {
  // Makes creating the object library's class fail as an unregistered class would.
  com::SetCreateFailure(QString::fromUtf8(outlook::kProgId),
                        com::OleException(com::status::kClassNotRegistered, QStringLiteral("Class not registered.\r\n")));
  EXPECT_FALSE(Open(File("never.pst"), QStringLiteral("Name")));
  // Reset right after the open, so later code in the test can create the class again.
  com::SetCreateFailure(QString::fromUtf8(outlook::kProgId), std::nullopt);
  // The trailing line break of the library's message is dropped and a sentence is added to it.
  EXPECT_EQ(error_, "Class not registered. Please Verify outlook installed or not");
  // A failed create leaves no file behind.
  EXPECT_FALSE(QFile::exists(File("never.pst")));
}

TEST_F(PstTargetSessionTest, AnEmptyPathKeepsTheOpenFileAndClosingIsHarmlessTwice) {
  CPstTargetSession neverOpened;
  // Closing a session that never opened must do nothing.
  neverOpened.Close();
  ASSERT_TRUE(Open(File("kept.pst"), QStringLiteral("Kept")));
  error_ = QStringLiteral("untouched");
  // An empty path returns false, leaves error_ as it was and keeps the open file open.
  EXPECT_FALSE(session_.Open(QString(), QStringLiteral("Other"), error_, 0, true, QString(), QString()));
  EXPECT_EQ(error_, "untouched");
  EXPECT_TRUE(session_.IsOpen());
  ASSERT_TRUE(session_.CreateFolderPath(Chain({"Still"}), QString(), error_));
  MarkCurrent(QStringLiteral("after the empty path"));

  outlook::testing::SetCallLogEnabled(true);
  session_.Close();
  // The second Close finds nothing open, so only one Logoff is logged.
  session_.Close();
  EXPECT_EQ(CallsOf(ObjectKind::Session, member::session::kLogoff).size(), 1u);
  EXPECT_EQ(DescribeFile(File("kept.pst").toStdString()), (QStringList{"Still [IPF.Note]", "Still: after the empty path"}));
}

// Opening a second file closes the first one, which can then be read with its item.
TEST_F(PstTargetSessionTest, ASecondOpenClosesTheFirstFile) {
  ASSERT_TRUE(Open(File("first.pst"), QStringLiteral("First")));
  ASSERT_TRUE(session_.CreateFolderPath(Chain({"A"}), QString(), error_));
  MarkCurrent(QStringLiteral("one"));
  ASSERT_TRUE(Open(File("second.pst"), QStringLiteral("Second")));
  // The first file is read while the second is still open.
  EXPECT_EQ(DescribeFile(File("first.pst").toStdString()), (QStringList{"A [IPF.Note]", "A: one"}));
  ASSERT_TRUE(session_.CreateFolderPath(Chain({"B"}), QString(), error_));
  MarkCurrent(QStringLiteral("two"));
  session_.Close();
  EXPECT_EQ(DescribeFile(File("second.pst").toStdString()), (QStringList{"B [IPF.Note]", "B: two"}));
}

}  // namespace
}  // namespace targets::testing
