/*
 * Builds, once per test program, a post-office database in a temporary directory and fills it. It
 * holds three users, a proxy grant, one user's Mailbox with a message of each class, an
 * address-book folder with two entries and a trash item. Two single-user mailbox stores and a
 * client configuration file go beside it. Make then points KELVARA_GW_CONFIG at that file and
 * calls Register, so Build must run before the login helpers. Build caches the resulting Names in
 * a function-local static, and the helpers log in through the session ProgID using the configured
 * address and port. They then walk objects by dispatch ID, recording a gtest failure when an
 * object member comes back empty.
 */
#include "platform/groupwise/tests/fixture.h"

#include <QDir>
#include <cstdlib>

#include "platform/groupwise/client_config.h"
#include "platform/groupwise/register.h"
#include "platform/members/groupwise.h"
#include "tools/postoffice/post_office_builder.h"

namespace groupwise::fixture {
namespace {

using postoffice::Id;
using postoffice::MessageSpec;
using postoffice::PostOfficeBuilder;

// Fills the sender and the three timestamps shared by every message, so each caller sets only what
// marks its class; the timestamps are plain doubles handed to the store unchanged.
MessageSpec Message(const QString& className, const QString& subject) {
  MessageSpec m;
  m.className = className;
  m.subject = subject;
  m.senderDisplay = QStringLiteral("Ben Bell");
  m.senderName = QStringLiteral("Ben Bell");
  m.senderAddress = QStringLiteral("ben@test.example");
  m.created = 45000.25;
  m.delivered = 45000.5;
  m.modified = 45001.0;
  return m;
}

// Puts every message in one Mailbox folder under the user's root and records each item ID that
// AddMessage returns in Names, so tests can fetch a message by ID.
void FillAnn(PostOfficeBuilder& b, Id ann, Names& names) {
  Id root = b.RootFolder(ann);
  Id mailbox = b.AddFolder(root, QStringLiteral("Mailbox"), 1);
  // The subject keeps a space at each end as stored.
  MessageSpec mail = Message(QStringLiteral("GW.MESSAGE.MAIL"), QStringLiteral(" Quarterly plan "));
  mail.bodyPlain = QStringLiteral("plain body");
  mail.bodyRtf = QStringLiteral("{\\rtf1 rtf body}");
  mail.priority = 3;
  mail.deferred = 45002.0;
  mail.categories = {QStringLiteral("Red"), QStringLiteral("Blue")};
  // The third value of each recipient picks its kind; the last test's expectations show 0 written
  // as To and 1 as Cc. Only the last recipient gives a fourth, address-type value.
  mail.recipients = {{QStringLiteral("Ann Ames"), QStringLiteral("ann@test.example"), 0},
                     {QStringLiteral("Cy Cole"), QStringLiteral("cy@test.example"), 1},
                     {QStringLiteral("Dora"), QStringLiteral("dora@test.example"), 2, QStringLiteral("SMTP")}};
  auto inner = std::make_shared<MessageSpec>(Message(QStringLiteral("GW.MESSAGE.MAIL"), QStringLiteral("Inner")));
  inner->bodyPlain = QStringLiteral("inner body");
  // The picture's content ID matches the cid: reference in the HTML part. The "Inner" entry has no
  // bytes but points at a nested MessageSpec, making it an attached message. Every other entry
  // passes nullptr there and is a plain file.
  mail.attachments = {
      {QStringLiteral("text.htm"), QByteArrayLiteral("<p>html body</p><img src=\"cid:pic1\">"), QStringLiteral("text/html"), {}, nullptr},
      {QStringLiteral("pic.png"), QByteArrayLiteral("\x89PNG fake"), QStringLiteral("image/png"), QStringLiteral("pic1"), nullptr},
      {QStringLiteral("report.txt"), QByteArrayLiteral("report\n"), {}, {}, nullptr},
      {QStringLiteral("Inner"), {}, {}, {}, inner},
      {QStringLiteral("smime.p7s"), QByteArrayLiteral("sig"), QStringLiteral("application/pkcs7-signature"), {}, nullptr}};
  names.mailId = b.AddMessage(mailbox, mail);

  MessageSpec appointment = Message(QStringLiteral("GW.MESSAGE.APPOINTMENT"), QStringLiteral("Review"));
  appointment.start = 45010.375;
  appointment.end = 45010.5;
  appointment.alarm = 45010.36;
  appointment.place = QStringLiteral("Room 1");
  appointment.busyType = 2;
  appointment.categories = {QStringLiteral("Green")};
  names.appointmentId = b.AddMessage(mailbox, appointment);

  MessageSpec task = Message(QStringLiteral("GW.MESSAGE.TASK"), QStringLiteral("Report"));
  task.boxType = 4;
  task.start = 45003.0;
  task.due = 45020.0;
  task.percent = 40;
  task.deferred = 45002.5;
  task.completed = 45019.0;
  names.taskId = b.AddMessage(mailbox, task);

  MessageSpec note = Message(QStringLiteral("GW.MESSAGE.NOTE"), QStringLiteral("Reminder"));
  note.start = 45004.0;
  names.noteId = b.AddMessage(mailbox, note);

  // This class name is in lower case with a trailing space, unlike the canonical upper-case names
  // used above.
  MessageSpec discussion = Message(QStringLiteral("gw.message.mail.ngw.discuss "), QStringLiteral("Thread"));
  discussion.start = 45005.0;
  names.discussionId = b.AddMessage(mailbox, discussion);

  MessageSpec document = Message(QStringLiteral("GW.MESSAGE.DOCUMENTREFERENCE"), QStringLiteral("Budget.txt"));
  // The document reference carries a file name and bytes; the fault test saves this file as
  // Budget.txt through the reference's document object.
  document.document = postoffice::DocumentSpec{QStringLiteral("Budget.txt"), QByteArrayLiteral("budget lines\n")};
  names.documentId = b.AddMessage(mailbox, document);

  b.AddFolder(mailbox, QStringLiteral("Leaf"), 0);
  Id contacts = b.AddFolder(root, QStringLiteral("Contacts"), 14);
  // An entry holds display text, name, name/value field pairs, categories and photo bytes; the
  // Birthday field is stored as a text value, not as a date.
  b.AddEntry(b.FolderAddressBook(contacts),
             {QStringLiteral("Erin Evans"), QStringLiteral("Erin"),
              {{QStringLiteral("Name"), QStringLiteral("Erin Evans")}, {QStringLiteral("Birthday"), QStringLiteral("5/12/1970 10:30:15 PM")}},
              {QStringLiteral("Customers")},
              QByteArrayLiteral("\xFF\xD8 jpeg")});
  // A second entry with empty display text, kept next to the full one in the same address book.
  b.AddEntry(b.FolderAddressBook(contacts), {QStringLiteral(""), QStringLiteral("Nameless"), {}, {}, {}});

  // An attached message that kept its own MIME form.
  MessageSpec deleted = Message(QStringLiteral("GW.MESSAGE.MAIL"), QStringLiteral("Deleted"));
  auto raw = std::make_shared<MessageSpec>(Message(QStringLiteral("GW.MESSAGE.MAIL"), QStringLiteral("Raw inner")));
  raw->rawMime = QByteArrayLiteral("Subject: Raw inner\r\nX-Kept: yes\r\n\r\nkept body\r\n");
  deleted.attachments.push_back({QStringLiteral("Raw inner"), {}, {}, {}, raw});
  // A message kept as a file of its own type, not as an embedded message.
  deleted.attachments.push_back({QStringLiteral("forwarded.eml"),
                                 QByteArrayLiteral("From: <eve@example.org>\r\nSubject: Kept as a file\r\n\r\nfile body\r\n"),
                                 QStringLiteral("message/rfc822"), {}, nullptr});
  // AddToTrash places the message in the user's trash rather than in a folder, and its ID is
  // recorded as trashId.
  names.trashId = b.AddToTrash(ann, deleted);
}

void WriteMailboxFolder(const QString& folder, const postoffice::UserSpec& user) {
  // The directory is created first, because the builder's store file lives inside it at
  // MailboxStorePath(folder).
  QDir().mkpath(folder);
  PostOfficeBuilder b(PostOfficeBuilder::MailboxStorePath(folder), QStringLiteral("TEST"));
  Id id = b.AddUser(user);
  b.AddFolder(b.RootFolder(id), QStringLiteral("Mailbox"), 1);
  b.Commit();
}

Names Make() {
  // The static directory outlives Make and lives until the program exits, so the paths stored in
  // Names stay valid for every test; a local one would be removed when Make returns.
  static QTemporaryDir dir;
  Names names;
  names.dir = dir.path();
  names.postOffice = dir.filePath(QStringLiteral("test.db"));
  names.config = dir.filePath(QStringLiteral("client.conf"));
  names.cachingFolder = dir.filePath(QStringLiteral("caching mailbox"));
  names.remoteFolder = dir.filePath(QStringLiteral("remote"));
  postoffice::UserSpec annSpec{QStringLiteral("ann"), QStringLiteral("Ann Ames"), QStringLiteral("ann@test.example"),
                               QString::fromLatin1(kAnnPassword)};
  postoffice::UserSpec benSpec{QStringLiteral("ben"), QStringLiteral("Ben Bell"), QStringLiteral("ben@test.example"),
                               QString::fromLatin1(kBenPassword)};
  {
    // The builder's scope ends right after Commit, before the mailbox folders and the
    // configuration are written.
    PostOfficeBuilder b(names.postOffice, QStringLiteral("TEST"));
    Id ann = b.AddUser(annSpec);
    Id ben = b.AddUser(benSpec);
    b.AddUser({QStringLiteral("cy"), QStringLiteral("Cy Cole"), QStringLiteral("cy@test.example"), QStringLiteral("cy-secret")});
    b.AddEntry(b.SystemAddressBook(), {QStringLiteral("Dora External"), QStringLiteral("Dora"), {}, {}, {}});
    b.GrantProxy(ben, ann);
    FillAnn(b, ann, names);
    MessageSpec forBen = Message(QStringLiteral("GW.MESSAGE.MAIL"), QStringLiteral("For Ben"));
    forBen.rawMime = QByteArray(kBenRawMime);
    names.benMailId = b.AddMessage(b.AddFolder(b.RootFolder(ben), QStringLiteral("Mailbox"), 1), forBen);
    b.Commit();
  }
  WriteMailboxFolder(names.cachingFolder, annSpec);
  WriteMailboxFolder(names.remoteFolder, benSpec);
  ClientConfig config;
  config.defaultPostOffice = names.postOffice;
  config.defaultUserId = QStringLiteral("ann");
  // The configured address and port map to the same database file, so the /ipa-…/ipp-… path that
  // OnlineLogin builds from kAddress and kPort reaches this post office.
  config.postOffices.push_back({QString::fromLatin1(kAddress), kPort, names.postOffice});
  config.Save(names.config);
  // The POSIX setenv call with overwrite 1 replaces any value already set, and it runs before
  // Register.
  setenv("KELVARA_GW_CONFIG", names.config.toLocal8Bit().constData(), 1);
  Register();
  return names;
}

}  // namespace

const Names& Build() {
  // A function-local static is initialised once, thread-safely under C++11 rules; only the first
  // call runs Make.
  static const Names names = Make();
  return names;
}

com::DispatchDriver OnlineLogin(const QString& userId, const QString& password) {
  com::DispatchDriver session;
  // EXPECT_TRUE records a failure but lets the login go on; a failed login yields a driver
  // wrapping no object rather than aborting the test.
  EXPECT_TRUE(session.CreateDispatch(QStringLiteral("NovellGroupwareSession")));
  com::Variant account = session.Method(
      member::session::kOnlineLogin, com::VarType::Dispatch,
      {com::Variant::BStr(userId), com::Variant::BStr(QStringLiteral("/ipa-%1/ipp-%2").arg(QLatin1String(kAddress)).arg(kPort)),
       com::Variant::BStr(password), com::Variant::I4(0), com::Variant::I4(0)});
  return com::DispatchDriver(account.ToDispatch());
}

com::DispatchDriver GetObject(com::DispatchDriver& from, com::DispId id) {
  com::DispatchPtr object = from.GetProperty(id, com::VarType::Dispatch).ToDispatch();
  // The dispatch ID is printed in hex in the failure message; the test continues with an empty
  // driver.
  EXPECT_TRUE(object) << std::hex << id;
  return com::DispatchDriver(object);
}

com::DispatchDriver ItemOf(com::DispatchDriver& collection, int index) {
  // Uses the general kCollectionItem ID, so it works on any collection that answers that member.
  com::DispatchPtr object = collection.Method(member::kCollectionItem, com::VarType::Dispatch, {com::Variant::I4(index)}).ToDispatch();
  EXPECT_TRUE(object) << index;
  return com::DispatchDriver(object);
}

com::DispatchDriver AnnMessage(const QString& itemId) {
  // Each call logs in anew, and the account driver is released on return, so only the message
  // stays held; the live-object test relies on this when it expects exactly one more object.
  com::DispatchDriver account = OnlineLogin(QStringLiteral("ann"), QString::fromLatin1(kAnnPassword));
  return com::DispatchDriver(account.Method(member::account::kMessageById, com::VarType::Dispatch, {com::Variant::BStr(itemId)}).ToDispatch());
}

}  // namespace groupwise::fixture
