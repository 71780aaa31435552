/*
 * Builds the shared post office once per test program and implements the capturing sink and
 * fixture used by the routine tests. Make writes a database with four users, a system address-book
 * entry and a proxy grant between ben and ann. It then writes two single-user mailbox stores and a
 * client configuration that points at the database. Finally it exports the configuration's path
 * through an environment variable before calling groupwise::Register. CapturingSink::Notify keeps
 * every notification in order and runs the per-code callbacks, and its accessors decode the kept
 * payloads by code. SetUp routes the session's notifications to the sink, LoginAs logs in and
 * drops what the login sent, and TearDown resets the fault and call-log state.
 */
#include "reader/session/tests/routines_fixture.h"

#include <QDir>
#include <cstdlib>

#include "platform/groupwise/client_config.h"
#include "platform/groupwise/register.h"
#include "platform/groupwise/testing.h"
#include "reader/session/gw_calls.h"
#include "tools/postoffice/post_office_builder.h"

namespace reader::testing {
namespace {

using postoffice::Id;
using postoffice::MessageSpec;
using postoffice::PostOfficeBuilder;

// Every test message shares this sender and created value unless its caller overrides them.
MessageSpec Mail(const QString& subject) {
  MessageSpec m;
  m.subject = subject;
  m.senderDisplay = QStringLiteral("Ben Bell");
  m.created = 45000.25;
  return m;
}

// Each attachment has the one-byte content "x"; only the name varies between cases.
postoffice::AttachmentSpec File(const char* name) { return {QString::fromUtf8(name), QByteArrayLiteral("x"), {}, {}, nullptr}; }

// Item IDs that tests look up are stored in po. The other messages and folders only shape folder
// contents and counts.
void FillAnn(PostOfficeBuilder& b, Id ann, PostOffice& po) {
  Id root = b.RootFolder(ann);
  Id mailbox = b.AddFolder(root, QStringLiteral("Mailbox"), 1);
  po.firstId = b.AddMessage(mailbox, Mail(QStringLiteral("First")));
  MessageSpec outgoing = Mail(QStringLiteral("Outgoing"));
  outgoing.boxType = 2;
  b.AddMessage(mailbox, outgoing);
  MessageSpec hidden = Mail(QStringLiteral("Hidden"));
  hidden.exclude = true;
  b.AddMessage(mailbox, hidden);
  MessageSpec appointment = Mail(QStringLiteral("Meeting"));
  appointment.className = QStringLiteral("GW.MESSAGE.APPOINTMENT");
  po.appointmentId = b.AddMessage(mailbox, appointment);
  MessageSpec unflagged = Mail(QStringLiteral("Unflagged"));
  // Lower case with a space on each side, unlike the appointment's upper-case class name.
  unflagged.className = QStringLiteral(" gw.message.mail ");
  unflagged.mailFlag = false;
  unflagged.created = 45123.75;
  unflagged.attachments = {File("text.htm"), File("report.txt")};
  po.unflaggedId = b.AddMessage(mailbox, unflagged);

  // A folder name that begins with a space.
  b.AddFolder(root, QStringLiteral(" Leading"), 0);
  Id projects = b.AddFolder(root, QStringLiteral("Projects"), 0);
  Id deep = b.AddFolder(projects, QStringLiteral("Deep"), 0);
  b.AddMessage(deep, Mail(QStringLiteral("Deep one")));
  // A sibling whose name differs from Deep only in case.
  b.AddFolder(projects, QStringLiteral("deep"), 0);
  b.AddFolder(root, QStringLiteral("Unknown"), 0);

  // Type 14, and the only folder given an address book. Its middle entry has an empty display
  // name.
  Id contacts = b.AddFolder(root, QStringLiteral("Contacts"), 14);
  Id book = b.FolderAddressBook(contacts);
  b.AddEntry(book, {QStringLiteral("Erin Evans"), QStringLiteral("Erin"), {}, {}, {}});
  b.AddEntry(book, {QString(), QStringLiteral("Nameless"), {}, {}, {}});
  b.AddEntry(book, {QStringLiteral("Finn Ford"), QStringLiteral("Finn"), {}, {}, {}});

  Id dates = b.AddFolder(root, QStringLiteral("Dates"), 0);
  // Three created values: zero, and two whose fractions are whole multiples of 1/1440 on
  // consecutive whole parts.
  for (double date : {0.0, 366.0 + 1439.0 / 1440.0, 367.0 + 545.0 / 1440.0}) {
    MessageSpec dated = Mail(QStringLiteral("Dated"));
    dated.created = date;
    b.AddMessage(dates, dated);
  }

  Id attachments = b.AddFolder(root, QStringLiteral("Attachments"), 0);
  MessageSpec bodyFiles = Mail(QStringLiteral("Body files"));
  // "text.htm" in upper case with surrounding spaces, and "mime.822" in mixed case.
  bodyFiles.attachments = {File("  TEXT.HTM "), File("Mime.822")};
  po.bodyFilesOnlyId = b.AddMessage(attachments, bodyFiles);
  MessageSpec signature = Mail(QStringLiteral("Signed"));
  signature.attachments = {File("smime.p7s"), File("notes.txt")};
  po.signatureAndFileId = b.AddMessage(attachments, signature);
  MessageSpec four = Mail(QStringLiteral("Four"));
  four.attachments = {File("text.htm"), File("mime.822"), File("smime.p7m"), File("smime.p7s")};
  po.fourBodyFilesId = b.AddMessage(attachments, four);
  po.plainId = b.AddMessage(attachments, Mail(QStringLiteral("Plain")));

  // Goes to Ann's trash, which annSpec names Wastebasket rather than the default.
  po.trashId = b.AddToTrash(ann, Mail(QStringLiteral("Deleted")));
  MessageSpec hiddenTrash = Mail(QStringLiteral("Deleted hidden"));
  hiddenTrash.exclude = true;
  b.AddToTrash(ann, hiddenTrash);
}

// A: type 4 with A1 (type 2), a nameless folder with a child, A2 (type 9); B: type 1.
void FillWalker(PostOfficeBuilder& b, Id walker) {
  Id root = b.RootFolder(walker);
  Id a = b.AddFolder(root, QStringLiteral("A"), 4);
  b.AddFolder(a, QStringLiteral("A1"), 2);
  // An empty-named folder that still has a child.
  Id nameless = b.AddFolder(a, QString(), 1);
  b.AddFolder(nameless, QStringLiteral("Below nameless"), 1);
  b.AddFolder(a, QStringLiteral("A2"), 9);
  b.AddFolder(root, QStringLiteral("B"), 1);
}

// A separate store with one user and only a Mailbox folder, written under the given folder.
void WriteMailboxFolder(const QString& folder, const postoffice::UserSpec& user) {
  QDir().mkpath(folder);
  PostOfficeBuilder b(PostOfficeBuilder::MailboxStorePath(folder), QStringLiteral("ROUT"));
  Id id = b.AddUser(user);
  b.AddFolder(b.RootFolder(id), QStringLiteral("Mailbox"), 1);
  b.Commit();
}

postoffice::UserSpec User(const char* id, const char* name) {
  return {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(id) + QStringLiteral("@test.example"),
          QString::fromLatin1(kPassword)};
}

PostOffice Make() {
  // The function-local static keeps the directory, and so every path stored in po, alive until the
  // program ends.
  static QTemporaryDir dir;
  PostOffice po;
  const QString file = dir.filePath(QStringLiteral("routines.db"));
  po.config = dir.filePath(QStringLiteral("client.conf"));
  po.cachingFolder = dir.filePath(QStringLiteral("caching mailbox"));
  po.remoteFolder = dir.filePath(QStringLiteral("remote mailbox"));
  {
    // The braces end the builder's lifetime after Commit, before the other stores and the
    // configuration are written.
    PostOfficeBuilder b(file, QStringLiteral("ROUT"));
    postoffice::UserSpec annSpec = User("ann", "Ann Ames");
    annSpec.trashName = QStringLiteral("Wastebasket");
    Id ann = b.AddUser(annSpec);
    Id ben = b.AddUser(User("ben", "Ben Bell"));
    b.AddUser(User("cy", "Cy Cole"));
    b.AddEntry(b.SystemAddressBook(), {QStringLiteral("Dora External"), QStringLiteral("Dora"), {}, {}, {}});
    Id walker = b.AddUser(User("walker", "Walker"));
    b.GrantProxy(ben, ann);
    FillAnn(b, ann, po);
    FillWalker(b, walker);
    b.AddMessage(b.AddFolder(b.RootFolder(ben), QStringLiteral("Mailbox"), 1), Mail(QStringLiteral("For Ben")));
    b.AddToTrash(ben, Mail(QStringLiteral("Ben deleted")));
    b.Commit();
  }
  // These display names differ from those of the main database's users with the same IDs.
  WriteMailboxFolder(po.cachingFolder, User("ann", "Ann Offline"));
  WriteMailboxFolder(po.remoteFolder, User("ben", "Ben Remote"));
  groupwise::ClientConfig config;
  config.defaultPostOffice = file;
  config.defaultUserId = QStringLiteral("ann");
  // The address and port map to the same database file as the default post office.
  config.postOffices.push_back({QString::fromLatin1(kAddress), kPort, file});
  config.Save(po.config);
  // The overwrite flag of 1 replaces any value already in the environment, and it is set before
  // Register runs.
  setenv("KELVARA_GW_CONFIG", po.config.toLocal8Bit().constData(), 1);
  groupwise::Register();
  return po;
}

// Any payload size other than sizeof(Payload) fails the expectation. A payload that ReadPayload
// rejects is left out of the result.
template <typename Payload>
std::vector<Payload> PayloadsOf(const std::vector<Notification>& notes, int code) {
  std::vector<Payload> out;
  for (const Notification& n : notes) {
    if (n.code != code) continue;
    std::optional<Payload> payload = ReadPayload<Payload>(n.payload);
    EXPECT_TRUE(payload && n.payload.size() == static_cast<qsizetype>(sizeof(Payload))) << code;
    if (payload) out.push_back(*payload);
  }
  return out;
}

}  // namespace

const PostOffice& Build() {
  // As a static local, Make runs once, on the first call, however many fixtures call Build.
  static const PostOffice po = Make();
  return po;
}

void CapturingSink::Notify(const QString& bridgeTitle, int code, const QByteArray& payload) {
  // The title and note are recorded before any callback runs, so a callback finds its own
  // notification already last in notes.
  titles << bridgeTitle;
  notes.push_back({code, payload});
  if (code == RDN_ADDFOLDER && onFolder) onFolder(payload);
  if (code == RDN_ITEMINFO && onItemInfo) onItemInfo(payload);
  if (code == RDN_PING && onPing) onPing();
}

std::vector<ST_GW_FOLDER_MSG> CapturingSink::Folders() const { return PayloadsOf<ST_GW_FOLDER_MSG>(notes, RDN_ADDFOLDER); }
QStringList CapturingSink::LeftOutFolders() const {
  QStringList folders;
  for (const ST_GW_LEFTOUT_FOLDER_MSG& m : PayloadsOf<ST_GW_LEFTOUT_FOLDER_MSG>(notes, RDN_LEFTOUTFOLDER))
    folders.append(SlotText(m.path) + QStringLiteral(": ") + SlotText(m.detail));
  return folders;
}
std::vector<ST_GW_LIST_ROW> CapturingSink::Rows() const {
  std::vector<ST_GW_LIST_ROW> rows;
  constexpr qsizetype kRowSize = sizeof(ST_GW_LIST_ROW);
  for (const Notification& n : notes) {
    if (n.code != RDN_LISTROW) continue;
    // Integer division: a payload of 3 rows gives count 3. Bytes left over from a partial row fail
    // the expectation and are not read.
    const qsizetype count = n.payload.size() / kRowSize;
    EXPECT_TRUE(n.payload.size() % kRowSize == 0 && count >= 1 && count <= ListingOutput::kRowsPerNotification)
        << "a notification of " << n.payload.size() << " bytes";
    for (qsizetype r = 0; r < count; ++r)
      rows.push_back(*ReadPayload<ST_GW_LIST_ROW>(n.payload.mid(r * kRowSize, kRowSize)));
  }
  return rows;
}
std::vector<ST_GW_ITEM_INFO_MSG> CapturingSink::Infos() const {
  return PayloadsOf<ST_GW_ITEM_INFO_MSG>(notes, RDN_ITEMINFO);
}
std::vector<int> CapturingSink::Counts() const {
  std::vector<int> counts;
  for (int32_t count : PayloadsOf<int32_t>(notes, RDN_ITEMCOUNT)) counts.push_back(count);
  return counts;
}
int CapturingSink::Pings() const { return static_cast<int>(PayloadsOf<int32_t>(notes, RDN_PING).size()); }

void RoutinesTest::SetUp() {
  // Build comes first so the configuration exists before any login. With the sink set,
  // notifications are captured instead of going to a window.
  Build();
  session.setGuiWindowTitle(QStringLiteral("bridge-title"));
  session.setNotificationSink(&sink);
}

void RoutinesTest::TearDown() {
  // The post office itself is shared and not reset; only the injected faults and the call log are.
  groupwise::testing::ClearFaults();
  groupwise::testing::ClearCallLog();
  groupwise::testing::SetCallLogEnabled(false);
}

void RoutinesTest::LoginAs(const char* userId, bool proxies) {
  QString error;
  const QString user = QString::fromUtf8(userId);
  const QString address = QString::fromLatin1(kAddress);
  const QString password = QString::fromLatin1(kPassword);
  bool ok = proxies ? session.ProxyLogin(user, address, kPort, password, error, 10)
                    : session.MainLogin(user, address, kPort, password, error, 10);
  // In a void helper, a fatal ASSERT returns only from LoginAs, so the calling test keeps running
  // unless it checks for a fatal failure.
  ASSERT_TRUE(ok) << error.toStdString();
  // Only notes are cleared; titles keeps the entries from the login.
  sink.Clear();
}

QString RoutinesTest::CurrentFolderName() {
  QString name;
  // name stays empty if the lambda never assigns it.
  gw::Guarded([&] { name = gw::GetText(session.currentFolder, member::folder::kName); });
  return name;
}

}  // namespace reader::testing
