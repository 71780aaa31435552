/*
 * Builds, for each test, a post office on disk with one user, a Mailbox folder and a Contacts
 * folder, and logs a session into it through the registered GroupWise dispatch object. Entries and
 * messages are added through the builder first. Open then commits the database, writes a client
 * configuration pointing at it, logs in, and leaves the Contacts folder current. OpenDemo does the
 * same for the demo post office without a builder. The remaining helpers make fresh items, look up
 * properties by ID, and raise faults whose text is "injected".
 */
#include "reader/extract/tests/extract_fixture.h"

#include <QDir>
#include <gtest/gtest.h>
#include <cstdlib>

#include "platform/groupwise/client_config.h"
#include "platform/groupwise/register.h"
#include "reader/extract/extraction_calls.h"
#include "tools/postoffice/demo_mailbox.h"

namespace reader::testing {

namespace {

constexpr char kUserId[] = "ann";
constexpr char kPassword[] = "ann-secret";
constexpr char kAddress[] = "po.test";
constexpr int kPort = 1677;

}  // namespace

void PrepareProcess() {
  // Static, so the runtime folder outlives every test. The attachment folder under it is shared by
  // all tests in the program.
  static QTemporaryDir runtime;
  // The lambda runs once per process, however many Mailbox, OpenDemo or AttachmentFolder calls
  // reach here.
  static const bool prepared = [] {
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    groupwise::Register();
    return true;
  }();
  (void)prepared;
}

namespace {

// Linear search of the direct children by name. A missing folder is a non-fatal failure and yields
// an empty driver.
com::DispatchDriver ChildFolder(com::DispatchDriver& parent, const QString& name) {
  com::DispatchDriver children = gw::GetObject(parent, member::folder::kChildFolders);
  int count = gw::GetLong(children, member::folders::kCount);
  for (int i = 1; i <= count; ++i) {
    com::DispatchDriver folder = gw::ItemAt(children, i);
    if (gw::GetText(folder, member::folder::kName) == name) return folder;
  }
  ADD_FAILURE() << "no folder " << name.toStdString();
  return {};
}

}  // namespace

Mailbox::Mailbox() {
  PrepareProcess();
  // The database lives in dir_, which is declared before builder_ and so exists when the builder
  // is made.
  builder_ = std::make_unique<postoffice::PostOfficeBuilder>(dir_.filePath(QStringLiteral("po.db")),
                                                             QStringLiteral("TEST"));
  user_ = builder_->AddUser({QString::fromLatin1(kUserId), QStringLiteral("Ann Ames"),
                             QStringLiteral("ann@test.example"), QString::fromLatin1(kPassword)});
  mailbox_ = builder_->AddFolder(builder_->RootFolder(user_), QStringLiteral("Mailbox"), 1);
  // Type 16 is the folder type DemoWalk also treats as a contacts folder.
  contacts_ = builder_->AddFolder(builder_->RootFolder(user_), QStringLiteral("Contacts"), 16);
}

Mailbox::~Mailbox() {
  // Faults are process-wide. Clearing them here keeps one test's injections out of the next.
  groupwise::testing::ClearFaults();
}

QString Mailbox::Add(const postoffice::MessageSpec& message) { return builder_->AddMessage(mailbox_, message); }

int Mailbox::AddEntry(const postoffice::EntrySpec& entry) {
  builder_->AddEntry(builder_->FolderAddressBook(contacts_), entry);
  // The index is a running count from 1. It matches the book's own numbering only while entries
  // are added to this one book in order.
  return ++entries_;
}

void Mailbox::Open(CQvGWSession& session) {
  // Entries and messages added after this commit are not part of what the session sees.
  builder_->Commit();
  groupwise::ClientConfig config;
  config.postOffices.push_back({QString::fromLatin1(kAddress), kPort, dir_.filePath(QStringLiteral("po.db"))});
  const QString configPath = dir_.filePath(QStringLiteral("client.conf"));
  config.Save(configPath);
  // The dispatch object reads its post offices from this configuration, so the variable must be
  // set before CreateDispatch.
  setenv("KELVARA_GW_CONFIG", configPath.toLocal8Bit().constData(), 1);

  com::DispatchDriver gw;
  ASSERT_TRUE(gw.CreateDispatch(QString::fromLatin1(groupwise::kProgId)));
  com::Variant account = gw.Method(
      member::session::kOnlineLogin, com::VarType::Dispatch,
      {com::Variant::BStr(QString::fromLatin1(kUserId)),
       com::Variant::BStr(QStringLiteral("/ipa-%1/ipp-%2").arg(QLatin1String(kAddress)).arg(kPort)),
       com::Variant::BStr(QString::fromLatin1(kPassword)), com::Variant::I4(0), com::Variant::I4(0)});
  session.groupWiseSession = gw;
  session.account = com::DispatchDriver(account.ToDispatch());
  ASSERT_FALSE(session.account.IsEmpty());
  session.loginMode = 1;
  session.rootFolder = gw::GetObject(session.account, member::account::kRootFolder);
  // As a listing of the address book leaves the session.
  session.currentFolder = ChildFolder(session.rootFolder, QStringLiteral("Contacts"));
  session.listedFolder = session.currentFolder;
}

void OpenDemo(CQvGWSession& session, const QString& folder) {
  PrepareProcess();
  postoffice::WriteDemo(folder);
  setenv("KELVARA_GW_CONFIG", QDir(folder).filePath(QStringLiteral("client.conf")).toLocal8Bit().constData(), 1);
  ASSERT_TRUE(session.groupWiseSession.CreateDispatch(QString::fromLatin1(groupwise::kProgId)));
  session.account = com::DispatchDriver(
      session.groupWiseSession
          .Method(member::session::kOnlineLogin, com::VarType::Dispatch,
                  {com::Variant::BStr(QStringLiteral("alice")),
                   com::Variant::BStr(QStringLiteral("/ipa-%1/ipp-%2")
                                          .arg(QLatin1String(postoffice::kDemoAddress))
                                          .arg(postoffice::kDemoPort)),
                   com::Variant::BStr(QString::fromLatin1(postoffice::kDemoPassword)), com::Variant::I4(0),
                   com::Variant::I4(0)})
          .ToDispatch());
  ASSERT_FALSE(session.account.IsEmpty());
  session.loginMode = 1;
  session.rootFolder = gw::GetObject(session.account, member::account::kRootFolder);
}

std::unique_ptr<CQvGWItem> NewItem() {
  auto item = std::make_unique<CQvGWItem>();
  item->ResetContent();
  return item;
}

QString AttachmentFolder() {
  PrepareProcess();
  // Calling PrepareProcess first ensures XDG_RUNTIME_DIR already points at the test's runtime
  // folder.
  return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/kelvara/GWAttachment");
}

const CQvGWPropertyData* Property(const CQvGWItem& item, int32_t id) { return item.propertySet->FindProperty(id); }

QString Text(const CQvGWItem& item, int32_t id) {
  const CQvGWPropertyData* p = Property(item, id);
  return p ? p->textValue : QStringLiteral("<none>");
}

void Inject(groupwise::ObjectKind kind, com::DispId member, groupwise::testing::FaultType type,
            const QString& identity) {
  groupwise::testing::Fault fault;
  fault.type = type;
  // Tests compare errorText with this exact text to see that an injected fault was reported.
  fault.text = QStringLiteral("injected");
  groupwise::testing::InjectFault(kind, member, fault, identity);
}

}  // namespace reader::testing
