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

// Adds nothing to OutlookTest; the tests use its dir_, dialogs_ and logon helpers.
class SessionTest : public OutlookTest {};

TEST_F(SessionTest, NewFilesAreUnicodeOrAnsiAndReopenWithFormatOne) {
  struct Case {
    int32_t format;
    pst::ndb::FileFormat expected;
  };
  // Format 2 creates a Unicode file and 3 an ANSI file; the reopening below passes format 1 for
  // both, which opens an existing file of either kind.
  for (const Case c : {Case{2, pst::ndb::FileFormat::Unicode}, Case{3, pst::ndb::FileFormat::Ansi}}) {
    SCOPED_TRACE(c.format);
    // The path differs per format, as new2.pst and new3.pst.
    const std::string path = dir_.File("new" + std::to_string(c.format) + ".pst");
    {
      // The session and its objects live only in this block, so the file is released before
      // Store::Open reads it directly.
      DispatchDriver session = NewSession();
      EXPECT_FALSE(Get(session, member::session::kLoggedOn).ToBool());
      DispatchDriver store = Logon(session, path, c.format, "My Folders", "secret");
      ASSERT_FALSE(store.IsEmpty());
      EXPECT_TRUE(Get(session, member::session::kLoggedOn).ToBool());
      EXPECT_EQ(Get(store, member::store::kDisplayName).ToString(), "My Folders");
      DispatchDriver inbox = Inbox(store);
      DispatchDriver item = NewItem(inbox, "IPM.Note");
      Put(item, member::item::kSubject, {S("kept")});
      Call(item, member::item::kSave);
      Call(session, member::session::kLogoff);
      EXPECT_FALSE(Get(session, member::session::kLoggedOn).ToBool());
    }
    // Opens the file outside the session with its password, to check the format that was really
    // written.
    auto reopened = pst::messaging::Store::Open(path, false, u"secret");
    EXPECT_EQ(reopened->format(), c.expected);

    DispatchDriver again = NewSession();
    // Format 1 with a wrong password raises; the right one then opens the same file with the
    // display name it was created with.
    EXPECT_THROW(Logon(again, path, 1, "", "wrong"), com::DispatchException);
    DispatchDriver store = Logon(again, path, 1, "", "secret");
    EXPECT_EQ(Get(store, member::store::kDisplayName).ToString(), "My Folders");
    // One message was saved in the Inbox before log-off.
    EXPECT_EQ(reopened->Messages(*reopened->FindSubFolder(reopened->IpmSubtree(), u"Inbox")).size(), 1u);
  }
}

TEST_F(SessionTest, LogonNeverReplacesAFileThatIsThere) {
  const std::string path = dir_.File("kept.pst");
  {
    DispatchDriver session = NewSession();
    // Creates the file as Unicode with display name First and saves one message; the second logon
    // asks for ANSI and Second.
    DispatchDriver store = Logon(session, path, 2, "First");
    DispatchDriver inbox = Inbox(store);
    DispatchDriver item = NewItem(inbox, "IPM.Note");
    Call(item, member::item::kSave);
  }
  DispatchDriver session = NewSession();
  DispatchDriver store = Logon(session, path, 3, "Second");
  // The existing file is opened as it is: it keeps its display name and its message.
  EXPECT_EQ(Get(store, member::store::kDisplayName).ToString(), "First");
  EXPECT_TRUE(dialogs_.passwordRequests().empty()) << "a file without a password asks for none";
  Call(session, member::session::kLogoff);
  auto reopened = pst::messaging::Store::Open(path, false);
  EXPECT_EQ(reopened->Messages(*reopened->FindSubFolder(reopened->IpmSubtree(), u"Inbox")).size(), 1u);
}

// As Outlook does: a protected file opened without its password asks for it, owned by the
// session's parent window, until the user types the right one or cancels.
TEST_F(SessionTest, AProtectedFileAsksForItsPasswordUntilItIsRightOrCancelled) {
  // Created through the store library, so the session first meets the password when it opens the
  // file.
  const std::string path = dir_.File("protected.pst");
  pst::messaging::Store::Create(path, pst::ndb::FileFormat::Unicode, u"Locked", u"s3cret")->Commit();
  const QString question = "Type the password of the personal folders file\n" + QString::fromStdString(path);
  // A retry question is the first question prefixed by the notice that the password was wrong.
  const QString retry = "The password you typed is not correct.\n" + question;
  struct Case {
    const char* what;
    std::vector<std::optional<QString>> answers;
    QStringList questions;
    bool opens;
  };
  // "empty, then cancelled" shows that an empty answer counts as a wrong one and brings the retry
  // question.
  const Case cases[] = {
      {"right at once", {"s3cret"}, {question}, true},
      {"wrong, then right", {"wrong", "s3cret"}, {question, retry}, true},
      {"cancelled", {std::nullopt}, {question}, false},
      {"empty, then cancelled", {"", std::nullopt}, {question, retry}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case installs its own scripted dialog service for its own scope, so the answers and
    // requests of one case never reach another.
    ui::ScriptedDialogService dialogs;
    ui::ScopedDialogService useDialogs(dialogs);
    for (const std::optional<QString>& answer : c.answers) dialogs.AnswerPassword(answer);
    DispatchDriver session = NewSession();
    // The owner window id every password request must carry back.
    Put(session, member::session::kParentWindow, {I(0x2A)});
    try {
      // Logging on with an empty password is what makes the session ask.
      DispatchDriver store = Logon(session, path, 1, "", "");
      EXPECT_TRUE(c.opens);
      EXPECT_EQ(Get(store, member::store::kDisplayName).ToString(), "Locked");
      Call(session, member::session::kLogoff);
    } catch (const com::DispatchException& e) {
      EXPECT_FALSE(c.opens);
      const QString reason = "The password of the personal folders file \"" + QString::fromStdString(path) +
                             "\" was not given: the file was not opened.";
      EXPECT_EQ(e.ErrorMessage(), reason);
      EXPECT_FALSE(Get(session, member::session::kLoggedOn).ToBool());
      // Callers go on to the stores after a failed logon; they learn why it failed.
      try {
        Get(session, member::session::kStores);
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
    // Every queued answer must have been used, so no case asked fewer times than it scripted.
    EXPECT_EQ(dialogs.unusedAnswers(), 0);
  }
}

TEST_F(SessionTest, LogonFailuresRaiseWithAText) {
  DispatchDriver session = NewSession();
  // 4096 bytes of 'x', a file that is there but is not a PST.
  const QString garbage = File("garbage.pst");
  QFile file(garbage);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  file.close();
  for (const auto& [path, format] : std::vector<std::pair<QString, int32_t>>{
           {File("missing.pst"), 1}, {garbage, 1}, {QString(), 2}, {File("x.pst"), 7}}) {
    SCOPED_TRACE(path.toStdString());
    try {
      Call(session, member::session::kLogonPstStore, {S(path), I(format), S("n"), S(""), I(0)});
      ADD_FAILURE() << "logon succeeded";
    } catch (const com::DispatchException& e) {
      EXPECT_FALSE(e.ErrorMessage().isEmpty());
    }
    // The session stays logged off after each failure, so every case starts from the same state.
    EXPECT_FALSE(Get(session, member::session::kLoggedOn).ToBool());
  }
  // Failing to open the garbage file neither truncated nor rewrote it.
  EXPECT_EQ(file.size(), 4096);
}

TEST_F(SessionTest, VersionTextCanBeChangedForTests) {
  DispatchDriver session = NewSession();
  // The version text is "16.0.0" until SetVersionText changes it; empty text brings the default
  // back.
  EXPECT_EQ(Get(session, member::session::kVersion).ToString(), "16.0.0");
  SetVersionText(QStringLiteral("10.0.1"));
  EXPECT_EQ(Get(session, member::session::kVersion).ToString(), "10.0.1");
  SetVersionText({});
  EXPECT_EQ(Get(session, member::session::kVersion).ToString(), "16.0.0");
}

// The test passes only if none of these puts raises, before or after logon, including the final
// put of an empty Variant as the parent window.
TEST_F(SessionTest, OptionsAreAcceptedBeforeAndAfterLogon) {
  DispatchDriver session = NewSession();
  Put(session, member::session::kParentWindow, {I(0)});
  Put(session, member::session::kBeforeHostedLogonOption, {Variant::Bool(false)});
  Logon(session, dir_.File("options.pst"), 2);
  for (const com::DispId id : {member::session::kAfterLogonOptionA, member::session::kAfterLogonOptionB}) Put(session, id, {Variant::Bool(true)});
  Put(session, member::session::kParentWindow, {Variant()});
}

// The session is logged on, so the refusal comes from each member itself and not from a missing
// logon.
TEST_F(SessionTest, ExchangeProfileAndDirectoryMembersRaiseNotAvailable) {
  DispatchDriver session = NewSession();
  DispatchDriver store = Logon(session, dir_.File("exchange.pst"), 2);
  DispatchDriver stores = Obj(Get(session, member::session::kStores));
  DispatchDriver book = Obj(Get(session, member::session::kAddressBook));
  struct Case {
    DispatchDriver* object;
    com::DispId id;
    CallKind kind;
  };
  for (const Case& c : std::vector<Case>{{&session, member::session::kExchangeConnection, CallKind::PropertyGet},
                                         {&session, member::session::kPublicFolderStore, CallKind::Method},
                                         {&session, member::session::kExchangeServerName, CallKind::PropertyGet},
                                         {&stores, member::stores::kOpenMailbox, CallKind::Method},
                                         {&stores, member::stores::kOpenByEntryId, CallKind::Method},
                                         {&store, member::store::kPublicFolderStore, CallKind::Method},
                                         {&store, member::store::kArchiveStore, CallKind::Method},
                                         {&store, member::store::kExchangeHelper, CallKind::PropertyGet},
                                         {&book, member::address_book::kGlobalAddressList, CallKind::PropertyGet},
                                         {&book, member::address_book::kSecondAddressList, CallKind::PropertyGet}}) {
    SCOPED_TRACE(c.id);
    try {
      // Every member is called with the same arguments ("x", 1); each must raise with "not
      // available" before it uses them.
      c.object->InvokeHelper(c.id, c.kind, com::VarType::Variant, {S("x"), I(1)});
      ADD_FAILURE() << "answered";
    } catch (const com::DispatchException& e) {
      EXPECT_TRUE(e.ErrorMessage().contains("not available")) << e.ErrorMessage().toStdString();
    }
  }
}

// All objects are taken before Logoff; each kind then raises "logged off", although every member
// is called as a property get with the argument "x".
TEST_F(SessionTest, EveryObjectRaisesAfterItsSessionClosed) {
  DispatchDriver session = NewSession();
  DispatchDriver store = Logon(session, dir_.File("closed.pst"), 2);
  DispatchDriver stores = Obj(Get(session, member::session::kStores));
  DispatchDriver inbox = Inbox(store);
  DispatchDriver folders = Obj(Get(inbox, member::folder::kFolders));
  DispatchDriver items = Obj(Get(inbox, member::folder::kItems));
  DispatchDriver item = Obj(Call(items, member::items::kAdd, {S("IPM.Note")}));
  DispatchDriver attachments = Obj(Get(item, member::item::kAttachments));
  DispatchDriver recipients = Obj(Get(item, member::item::kRecipients));
  DispatchDriver recipient = Obj(Call(recipients, member::recipients::kAdd, {S("Ann"), S("SMTP"), S("ann@example.com"), I(0)}));
  // Adding an attachment by value needs a real file, here a.txt holding "abc".
  const QString file = File("a.txt");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("abc");
  f.close();
  DispatchDriver attachment = Obj(Call(attachments, member::attachments::kAdd, {S(file), I(1), I(0), S("a.txt")}));
  DispatchDriver book = Obj(Get(session, member::session::kAddressBook));
  DispatchDriver dates = Obj(Get(session, member::session::kDateConverter));
  Call(session, member::session::kLogoff);

  struct Case {
    const char* kind;
    DispatchDriver* object;
    com::DispId id;
  };
  for (const Case& c : std::vector<Case>{{"stores", &stores, member::stores::kDefaultStore},
                                         {"store", &store, member::store::kDisplayName},
                                         {"folder", &inbox, member::folder::kName},
                                         {"folders", &folders, member::folders::kCount},
                                         {"items", &items, member::items::kAdd},
                                         {"item", &item, member::item::kSubject},
                                         {"attachments", &attachments, member::attachments::kCount},
                                         {"attachment", &attachment, member::attachment::kFileName},
                                         {"recipients", &recipients, member::recipients::kAdd},
                                         {"recipient", &recipient, member::recipient::kType},
                                         {"address book", &book, member::address_book::kEntryIdForAddress},
                                         {"dates", &dates, member::date_converter::kConvert},
                                         {"session", &session, member::session::kStores}}) {
    SCOPED_TRACE(c.kind);
    try {
      c.object->InvokeHelper(c.id, CallKind::PropertyGet, com::VarType::Variant, {S("x")});
      ADD_FAILURE() << "answered";
    } catch (const com::DispatchException& e) {
      // The logged-off error comes first, before the call kind or argument of the member matters,
      // methods such as Add and Convert included.
      EXPECT_TRUE(e.ErrorMessage().contains("logged off")) << e.ErrorMessage().toStdString();
    }
  }
  EXPECT_FALSE(Get(session, member::session::kLoggedOn).ToBool());
}

// The session is released at the end of the block without Logoff.
TEST_F(SessionTest, ReleasingTheSessionWithoutLogOffKeepsSavedItems) {
  const std::string path = dir_.File("dropped.pst");
  {
    DispatchDriver session = NewSession();
    DispatchDriver store = Logon(session, path, 2);
    DispatchDriver inbox = Inbox(store);
    DispatchDriver folders = Obj(Get(inbox, member::folder::kFolders));
    Call(folders, member::folders::kAdd, {S("Sub"), S("IPF.Note")});
    DispatchDriver item = NewItem(inbox, "IPM.Note");
    Call(item, member::item::kSave);
  }
  // Both the subfolder added through Folders and the saved message are in the file when it is
  // reopened.
  auto reopened = pst::messaging::Store::Open(path, false);
  const auto inbox = reopened->FindSubFolder(reopened->IpmSubtree(), u"Inbox");
  ASSERT_TRUE(inbox);
  EXPECT_TRUE(reopened->FindSubFolder(*inbox, u"Sub"));
  EXPECT_EQ(reopened->Messages(*inbox).size(), 1u);
}

}  // namespace
}  // namespace outlook::testing
