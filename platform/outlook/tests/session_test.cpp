// The session: PST logon in its three formats, the password question of a protected file, the
// version text, log-off, members that belong to Exchange, and every object kind after its session
// closed.
#include <QFile>
#include <optional>

#include "formats/pst/messaging/store.h"
#include "platform/com/exceptions.h"
#include "platform/outlook/tests/outlook_test_support.h"

namespace outlook::testing {
namespace {

class SessionTest : public OutlookTest {};

TEST_F(SessionTest, NewFilesAreUnicodeOrAnsiAndReopenWithFormatOne) {
  struct Case {
    int32_t format;
    pst::ndb::FileFormat expected;
  };
  for (const Case c : {Case{2, pst::ndb::FileFormat::Unicode}, Case{3, pst::ndb::FileFormat::Ansi}}) {
    SCOPED_TRACE(c.format);
    const std::string path = dir_.File("new" + std::to_string(c.format) + ".pst");
    {
      DispatchDriver session = NewSession();
      EXPECT_FALSE(Get(session, 2).ToBool());
      DispatchDriver store = Logon(session, path, c.format, "My Folders", "secret");
      ASSERT_FALSE(store.IsEmpty());
      EXPECT_TRUE(Get(session, 2).ToBool());
      EXPECT_EQ(Get(store, 10).ToString(), "My Folders");
      DispatchDriver inbox = Inbox(store);
      DispatchDriver item = NewItem(inbox, "IPM.Note");
      Put(item, 0, {S("kept")});
      Call(item, 6);
      Call(session, 18);
      EXPECT_FALSE(Get(session, 2).ToBool());
    }
    auto reopened = pst::messaging::Store::Open(path, false, u"secret");
    EXPECT_EQ(reopened->format(), c.expected);

    DispatchDriver again = NewSession();
    EXPECT_THROW(Logon(again, path, 1, "", "wrong"), com::DispatchException);
    DispatchDriver store = Logon(again, path, 1, "", "secret");
    EXPECT_EQ(Get(store, 10).ToString(), "My Folders");
    EXPECT_EQ(reopened->Messages(*reopened->FindSubFolder(reopened->IpmSubtree(), u"Inbox")).size(), 1u);
  }
}

TEST_F(SessionTest, LogonNeverReplacesAFileThatIsThere) {
  const std::string path = dir_.File("kept.pst");
  {
    DispatchDriver session = NewSession();
    DispatchDriver store = Logon(session, path, 2, "First");
    DispatchDriver inbox = Inbox(store);
    DispatchDriver item = NewItem(inbox, "IPM.Note");
    Call(item, 6);
  }
  DispatchDriver session = NewSession();
  DispatchDriver store = Logon(session, path, 3, "Second");
  EXPECT_EQ(Get(store, 10).ToString(), "First");
  EXPECT_TRUE(dialogs_.passwordRequests().empty()) << "a file without a password asks for none";
  Call(session, 18);
  auto reopened = pst::messaging::Store::Open(path, false);
  EXPECT_EQ(reopened->Messages(*reopened->FindSubFolder(reopened->IpmSubtree(), u"Inbox")).size(), 1u);
}

// As Outlook does: a protected file opened without its password asks for it, owned by the
// session's parent window, until the user types the right one or cancels.
TEST_F(SessionTest, AProtectedFileAsksForItsPasswordUntilItIsRightOrCancelled) {
  const std::string path = dir_.File("protected.pst");
  pst::messaging::Store::Create(path, pst::ndb::FileFormat::Unicode, u"Locked", u"s3cret")->Commit();
  const QString question = "Type the password of the personal folders file\n" + QString::fromStdString(path);
  const QString retry = "The password you typed is not correct.\n" + question;
  struct Case {
    const char* what;
    std::vector<std::optional<QString>> answers;
    QStringList questions;
    bool opens;
  };
  const Case cases[] = {
      {"right at once", {"s3cret"}, {question}, true},
      {"wrong, then right", {"wrong", "s3cret"}, {question, retry}, true},
      {"cancelled", {std::nullopt}, {question}, false},
      {"empty, then cancelled", {"", std::nullopt}, {question, retry}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::ScriptedDialogService dialogs;
    ui::ScopedDialogService useDialogs(dialogs);
    for (const std::optional<QString>& answer : c.answers) dialogs.AnswerPassword(answer);
    DispatchDriver session = NewSession();
    Put(session, 0x6002002B, {I(0x2A)});
    try {
      DispatchDriver store = Logon(session, path, 1, "", "");
      EXPECT_TRUE(c.opens);
      EXPECT_EQ(Get(store, 10).ToString(), "Locked");
      Call(session, 18);
    } catch (const com::DispatchException& e) {
      EXPECT_FALSE(c.opens);
      const QString reason = "The password of the personal folders file \"" + QString::fromStdString(path) +
                             "\" was not given: the file was not opened.";
      EXPECT_EQ(e.ErrorMessage(), reason);
      EXPECT_FALSE(Get(session, 2).ToBool());
      // Callers go on to the stores after a failed logon; they learn why it failed.
      try {
        Get(session, 6);
        ADD_FAILURE() << "stores without a logon";
      } catch (const com::DispatchException& notLoggedOn) {
        EXPECT_EQ(notLoggedOn.ErrorMessage(), "The session is not logged on. " + reason);
      }
    }
    QStringList asked;
    for (const ui::PasswordRequest& request : dialogs.passwordRequests()) {
      asked << request.text;
      EXPECT_EQ(request.caption, "Personal Folders Password");
      EXPECT_EQ(request.ownerWindowId, 0x2Au);
    }
    EXPECT_EQ(asked, c.questions);
    EXPECT_EQ(dialogs.unusedAnswers(), 0);
  }
}

TEST_F(SessionTest, LogonFailuresRaiseWithAText) {
  DispatchDriver session = NewSession();
  const QString garbage = File("garbage.pst");
  QFile file(garbage);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  file.close();
  for (const auto& [path, format] : std::vector<std::pair<QString, int32_t>>{
           {File("missing.pst"), 1}, {garbage, 1}, {QString(), 2}, {File("x.pst"), 7}}) {
    SCOPED_TRACE(path.toStdString());
    try {
      Call(session, kLogonPst, {S(path), I(format), S("n"), S(""), I(0)});
      ADD_FAILURE() << "logon succeeded";
    } catch (const com::DispatchException& e) {
      EXPECT_FALSE(e.ErrorMessage().isEmpty());
    }
    EXPECT_FALSE(Get(session, 2).ToBool());
  }
  EXPECT_EQ(file.size(), 4096);
}

TEST_F(SessionTest, VersionTextCanBeChangedForTests) {
  DispatchDriver session = NewSession();
  EXPECT_EQ(Get(session, 0x6002001D).ToString(), "16.0.0");
  SetVersionText(QStringLiteral("10.0.1"));
  EXPECT_EQ(Get(session, 0x6002001D).ToString(), "10.0.1");
  SetVersionText({});
  EXPECT_EQ(Get(session, 0x6002001D).ToString(), "16.0.0");
}

TEST_F(SessionTest, OptionsAreAcceptedBeforeAndAfterLogon) {
  DispatchDriver session = NewSession();
  Put(session, 0x6002002B, {I(0)});
  Put(session, 0x60020044, {Variant::Bool(false)});
  Logon(session, dir_.File("options.pst"), 2);
  for (const com::DispId id : {0x6002002D, 0x60020029}) Put(session, id, {Variant::Bool(true)});
  Put(session, 0x6002002B, {Variant()});
}

TEST_F(SessionTest, ExchangeProfileAndDirectoryMembersRaiseNotAvailable) {
  DispatchDriver session = NewSession();
  DispatchDriver store = Logon(session, dir_.File("exchange.pst"), 2);
  DispatchDriver stores = Obj(Get(session, 6));
  DispatchDriver book = Obj(Get(session, 8));
  struct Case {
    DispatchDriver* object;
    com::DispId id;
    CallKind kind;
  };
  for (const Case& c : std::vector<Case>{{&session, 4, CallKind::Method},
                                         {&session, 5, CallKind::Method},
                                         {&session, 0x6002003E, CallKind::Method},
                                         {&session, 13, CallKind::PropertyGet},
                                         {&session, 0x6002002F, CallKind::Method},
                                         {&session, 0x6002001B, CallKind::PropertyGet},
                                         {&session, 0x60020018, CallKind::PropertyGet},
                                         {&session, 19, CallKind::PropertyGet},
                                         {&stores, 6, CallKind::Method},
                                         {&stores, 8, CallKind::Method},
                                         {&store, 7, CallKind::Method},
                                         {&store, 0x60020011, CallKind::Method},
                                         {&store, 0x6005000C, CallKind::PropertyGet},
                                         {&book, 107, CallKind::PropertyGet},
                                         {&book, 103, CallKind::PropertyGet}}) {
    SCOPED_TRACE(c.id);
    try {
      c.object->InvokeHelper(c.id, c.kind, com::VarType::Variant, {S("x"), I(1)});
      ADD_FAILURE() << "answered";
    } catch (const com::DispatchException& e) {
      EXPECT_TRUE(e.ErrorMessage().contains("not available")) << e.ErrorMessage().toStdString();
    }
  }
}

TEST_F(SessionTest, EveryObjectRaisesAfterItsSessionClosed) {
  DispatchDriver session = NewSession();
  DispatchDriver store = Logon(session, dir_.File("closed.pst"), 2);
  DispatchDriver stores = Obj(Get(session, 6));
  DispatchDriver inbox = Inbox(store);
  DispatchDriver folders = Obj(Get(inbox, 18));
  DispatchDriver items = Obj(Get(inbox, 17));
  DispatchDriver item = Obj(Call(items, 4, {S("IPM.Note")}));
  DispatchDriver attachments = Obj(Get(item, 73));
  DispatchDriver recipients = Obj(Get(item, 77));
  DispatchDriver recipient = Obj(Call(recipients, 3, {S("Ann"), S("SMTP"), S("ann@example.com"), I(0)}));
  const QString file = File("a.txt");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("abc");
  f.close();
  DispatchDriver attachment = Obj(Call(attachments, 101, {S(file), I(1), I(0), S("a.txt")}));
  DispatchDriver book = Obj(Get(session, 8));
  DispatchDriver dates = Obj(Get(session, 0x60020017));
  Call(session, 18);

  struct Case {
    const char* kind;
    DispatchDriver* object;
    com::DispId id;
  };
  for (const Case& c : std::vector<Case>{{"stores", &stores, 4},
                                         {"store", &store, 10},
                                         {"folder", &inbox, 0},
                                         {"folders", &folders, 1},
                                         {"items", &items, 4},
                                         {"item", &item, 0},
                                         {"attachments", &attachments, 80},
                                         {"attachment", &attachment, 103},
                                         {"recipients", &recipients, 3},
                                         {"recipient", &recipient, 0x0C15},
                                         {"address book", &book, 0x6003000D},
                                         {"dates", &dates, 0x60020004},
                                         {"session", &session, 6}}) {
    SCOPED_TRACE(c.kind);
    try {
      c.object->InvokeHelper(c.id, CallKind::PropertyGet, com::VarType::Variant, {S("x")});
      ADD_FAILURE() << "answered";
    } catch (const com::DispatchException& e) {
      EXPECT_TRUE(e.ErrorMessage().contains("logged off")) << e.ErrorMessage().toStdString();
    }
  }
  EXPECT_FALSE(Get(session, 2).ToBool());
}

TEST_F(SessionTest, ReleasingTheSessionWithoutLogOffKeepsSavedItems) {
  const std::string path = dir_.File("dropped.pst");
  {
    DispatchDriver session = NewSession();
    DispatchDriver store = Logon(session, path, 2);
    DispatchDriver inbox = Inbox(store);
    DispatchDriver folders = Obj(Get(inbox, 18));
    Call(folders, 4, {S("Sub"), S("IPF.Note")});
    DispatchDriver item = NewItem(inbox, "IPM.Note");
    Call(item, 6);
  }
  auto reopened = pst::messaging::Store::Open(path, false);
  const auto inbox = reopened->FindSubFolder(reopened->IpmSubtree(), u"Inbox");
  ASSERT_TRUE(inbox);
  EXPECT_TRUE(reopened->FindSubFolder(*inbox, u"Sub"));
  EXPECT_EQ(reopened->Messages(*inbox).size(), 1u);
}

}  // namespace
}  // namespace outlook::testing
