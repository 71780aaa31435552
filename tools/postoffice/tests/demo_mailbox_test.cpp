// The demo command writes a complete, deterministic demo mailbox that every login mode opens.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/com/dispatch_driver.h"
#include "platform/groupwise/register.h"
#include "platform/members/groupwise.h"

namespace {

namespace member = groupwise::member;

using com::DispatchDriver;
using com::Variant;
using com::VarType;

// Starts the postoffice binary found in the directory named by TIDEMARK_BIN_DIR. If it does not
// finish within 60 seconds, the failure is recorded with QProcess's error text and the program
// path, but the test carries on with whatever exit code QProcess then reports.
int RunPostoffice(const QStringList& args) {
  QProcess process;
  process.start(qEnvironmentVariable("TIDEMARK_BIN_DIR") + QStringLiteral("/postoffice"), args);
  EXPECT_TRUE(process.waitForFinished(60000)) << process.errorString().toStdString() << " " << process.program().toStdString();
  return process.exitCode();
}

// Reads a property that must hold an object and wraps it in its own driver. Every walk below
// chains these calls, so one missing object ends in an empty driver rather than an error here.
DispatchDriver Get(DispatchDriver& from, com::DispId id) {
  return DispatchDriver(from.GetProperty(id, VarType::Dispatch).ToDispatch());
}
// Passes the index through unchanged; the callers count from 1 up to the collection's Count, so
// collections are taken as starting at 1.
DispatchDriver Item(DispatchDriver& collection, int index) {
  return DispatchDriver(collection.Method(member::kCollectionItem, VarType::Dispatch, {Variant::I4(index)}).ToDispatch());
}
QString Text(DispatchDriver& from, com::DispId id) { return from.GetProperty(id, VarType::BStr).ToString(); }
int Long(DispatchDriver& from, com::DispId id) { return from.GetProperty(id, VarType::I4).ToI4(); }

// What a walk of the whole mailbox met.
struct Seen {
  // dump is a text outline of the whole walk, compared between two demo directories to prove the
  // demo is deterministic. The sets record which values occurred at least once, and the counters
  // total what the checks only need to be present.
  QStringList dump;
  QSet<int> folderTypes, boxTypes, priorities;
  QSet<QString> classes, attachments;
  int inlineImages = 0, embedded = 0, photos = 0, fields = 0, categories = 0, trash = 0;
};

// Adds one dump line per message: class, subject text, item id, then "[name size]" for each
// attachment in order. Attachment names go into the set lower-cased, so the checks compare
// lower-case names. An attachment with a non-empty content id counts as an inline image, and one
// of type 2 counts as embedded.
void WalkMessage(DispatchDriver& message, Seen& seen) {
  QString className = Text(message, member::message::kClassName);
  seen.classes.insert(className);
  DispatchDriver subject = Get(message, member::message::kSubject);
  seen.boxTypes.insert(Long(message, member::message::kBoxType));
  seen.priorities.insert(Long(message, member::message::kPriority));
  QString line = QStringLiteral("  %1 | %2 | %3").arg(className, Text(subject, member::subject::kText), Text(message, member::message::kItemId));
  DispatchDriver attachments = Get(message, member::message::kAttachments);
  // Count is read again on every pass through the loop, not once before it.
  for (int i = 1; i <= Long(attachments, member::attachments::kCount); ++i) {
    DispatchDriver attachment = Item(attachments, i);
    QString name = Text(attachment, member::attachment::kName);
    seen.attachments.insert(name.toLower());
    if (!Text(attachment, member::attachment::kContentId).isEmpty()) ++seen.inlineImages;
    if (Long(attachment, member::attachment::kType) == 2) ++seen.embedded;
    line += QStringLiteral(" [%1 %2]").arg(name).arg(Long(attachment, member::attachment::kSize));
  }
  seen.dump.append(line);
}

// Walks depth first: the folder's own line, indented by depth spaces with its type in parentheses,
// then its messages, then its address book if it has one, then each child at depth + 1. The dump's
// order depends on this sequence, so changing it changes every dump, though both runs still match.
void WalkFolder(DispatchDriver& folder, Seen& seen, int depth) {
  int type = Long(folder, member::folder::kType);
  seen.folderTypes.insert(type);
  seen.dump.append(QString(depth, u' ') + Text(folder, member::folder::kName) + QStringLiteral(" (%1)").arg(type));
  DispatchDriver messages = Get(folder, member::folder::kMessages);
  for (int i = 1; i <= Long(messages, member::messages::kCount); ++i) {
    DispatchDriver message = Item(messages, i);
    WalkMessage(message, seen);
  }
  DispatchDriver book = Get(folder, member::folder::kAddressBook);
  // Only some folders carry an address book; for the rest the driver is empty and the entries are
  // skipped.
  if (book) {
    DispatchDriver entries = Get(book, member::address_book::kEntries);
    for (int i = 1; i <= Long(entries, member::entries::kCount); ++i) {
      DispatchDriver entry = Item(entries, i);
      if (entry.GetProperty(member::entry::kHasPhoto, VarType::Bool).ToBool()) ++seen.photos;
      DispatchDriver fields = Get(entry, member::entry::kFields);
      seen.fields += Long(fields, member::fields::kCount);
      DispatchDriver categories = Get(entry, member::entry::kCategories);
      seen.categories += Long(categories, member::categories::kCount);
      seen.dump.append(QStringLiteral("  entry %1").arg(Text(entry, member::entry::kDisplayText)));
    }
  }
  DispatchDriver children = Get(folder, member::folder::kChildFolders);
  for (int i = 1; i <= Long(children, member::folders::kCount); ++i) {
    DispatchDriver child = Item(children, i);
    WalkFolder(child, seen, depth + 1);
  }
}

// Creates a new session object by its ProgID on every call and calls the chosen login member with
// user id, switch text, password and two zero longs. A session that cannot be created is recorded
// as a failure without stopping the test.
DispatchDriver Login(com::DispId login, const QString& userId, const QString& switchText, const QString& password) {
  DispatchDriver session;
  EXPECT_TRUE(session.CreateDispatch(QStringLiteral("NovellGroupwareSession")));
  return DispatchDriver(session
                            .Method(login, VarType::Dispatch,
                                    {Variant::BStr(userId), Variant::BStr(switchText), Variant::BStr(password), Variant::I4(0), Variant::I4(0)})
                            .ToDispatch());
}

// KELVARA_GW_CONFIG must be set before the login so that the session reads this demo's
// client.conf. The overwrite flag of 1 lets a second call switch to the other directory. The login
// passes empty user id, switch and password, and only the trash's entry count is taken, not its
// contents.
Seen WalkDemo(const QString& folder) {
  setenv("KELVARA_GW_CONFIG", (folder + QStringLiteral("/client.conf")).toLocal8Bit().constData(), 1);
  DispatchDriver account = Login(member::session::kLogin, {}, {}, {});
  Seen seen;
  DispatchDriver root = Get(account, member::account::kRootFolder);
  WalkFolder(root, seen, 0);
  DispatchDriver trash = Get(account, member::account::kTrash);
  DispatchDriver entries = Get(trash, member::trash::kEntries);
  seen.trash = Long(entries, member::trash_entries::kCount);
  return seen;
}

// Two separate directories are written. The second is written twice, so matching dumps show both
// that repeated runs agree and that rewriting an existing demo yields the same mailbox.
TEST(DemoMailbox, OneCommandWritesEverythingTheReaderShows) {
  groupwise::Register();
  QTemporaryDir first, second;
  ASSERT_EQ(RunPostoffice({QStringLiteral("demo"), first.path()}), 0);
  ASSERT_EQ(RunPostoffice({QStringLiteral("demo"), second.path()}), 0);
  // Run again over an existing demo: it is replaced, not refused.
  ASSERT_EQ(RunPostoffice({QStringLiteral("demo"), second.path()}), 0);

  Seen seen = WalkDemo(first.path());
  EXPECT_EQ(seen.dump, WalkDemo(second.path()).dump) << "the demo is the same on every run";

  for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 16}) EXPECT_TRUE(seen.folderTypes.contains(type)) << type;
  for (const char* c : {"GW.MESSAGE.MAIL", "GW.MESSAGE.APPOINTMENT", "GW.MESSAGE.TASK", "GW.MESSAGE.NOTE",
                        "GW.MESSAGE.MAIL.NGW.DISCUSS", "GW.MESSAGE.DOCUMENTREFERENCE"})
    EXPECT_TRUE(seen.classes.contains(QString::fromLatin1(c))) << c;
  for (const char* a : {"text.htm", "mime.822", "smime.p7s"}) EXPECT_TRUE(seen.attachments.contains(QString::fromLatin1(a))) << a;
  EXPECT_GE(seen.inlineImages, 1);
  EXPECT_GE(seen.embedded, 1);
  EXPECT_TRUE(seen.boxTypes.contains(4)) << "drafts";
  // Priorities must be exactly these three values: a missing value or an extra one both fail.
  EXPECT_EQ(seen.priorities, (QSet<int>{1, 2, 3}));
  EXPECT_GE(seen.photos, 1);
  EXPECT_GE(seen.fields, 10);
  EXPECT_GE(seen.categories, 1);
  EXPECT_GE(seen.trash, 1);
}

// Each case logs in a different way: online by address and port, through a caching directory, and
// through a remote directory with an empty user id, which opens Bob's mailbox instead of Alice's.
// The root folder's name shows whose mailbox was opened.
TEST(DemoMailbox, EveryLoginModeAndTheProxyRightWork) {
  groupwise::Register();
  QTemporaryDir demo;
  ASSERT_EQ(RunPostoffice({QStringLiteral("demo"), demo.path()}), 0);
  setenv("KELVARA_GW_CONFIG", (demo.path() + QStringLiteral("/client.conf")).toLocal8Bit().constData(), 1);
  const QString password = QStringLiteral("demo");
  struct Case {
    com::DispId member;
    QString userId, switchText, rootName;
  } cases[] = {
      {member::session::kOnlineLogin, "alice", "/ipa-127.0.0.1/ipp-1677", "Alice Archer"},
      {member::session::kLogin, "alice", "/pc-\"" + demo.filePath("caching") + "\"", "Alice Archer"},
      {member::session::kLogin, "", "/pr-\"" + demo.filePath("remote") + "\"", "Bob Baker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switchText.toStdString());
    DispatchDriver account = Login(c.member, c.userId, c.switchText, password);
    DispatchDriver root = Get(account, member::account::kRootFolder);
    EXPECT_EQ(Text(root, member::folder::kName), c.rootName);
  }
  // A fresh online login serves the proxy checks. Opening Bob's mailbox must return an object,
  // while asking for Carol Chen must raise a DispatchException.
  DispatchDriver alice = Login(member::session::kOnlineLogin, QStringLiteral("alice"), QStringLiteral("/ipa-127.0.0.1/ipp-1677"), password);
  DispatchDriver bob(alice.Method(member::account::kOpenProxy, VarType::Dispatch, {Variant::BStr(QStringLiteral("Bob Baker"))}).ToDispatch());
  ASSERT_TRUE(bob);
  EXPECT_THROW(alice.Method(member::account::kOpenProxy, VarType::Dispatch, {Variant::BStr(QStringLiteral("Carol Chen"))}), com::DispatchException);
}

// Both with no arguments and with "build" alone, the command exits with status 2.
TEST(DemoMailbox, CommandRefusesOtherArguments) {
  EXPECT_EQ(RunPostoffice({}), 2);
  EXPECT_EQ(RunPostoffice({QStringLiteral("build")}), 2);
}

}  // namespace
