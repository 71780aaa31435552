// Injected failures hit exactly the member and object they are aimed at, and the live-object
// count follows the references callers hold.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/com/prog_id_registry.h"
#include "platform/groupwise/testing.h"
#include "platform/groupwise/tests/fixture.h"
#include "platform/members/groupwise.h"

namespace groupwise {
namespace {

using com::Variant;
using testing::Fault;
using testing::FaultType;

// SetUp takes the shared post office from fixture::Build, which builds it once and returns the
// same static afterwards, so names_ stays valid for the whole program.
class FaultInjection : public ::testing::Test {
 protected:
  void SetUp() override { names_ = &fixture::Build(); }
  // Faults are global, not tied to one driver, so they are cleared after each test; a test that
  // fails before its own ClearFaults would otherwise pass its fault on.
  void TearDown() override { testing::ClearFaults(); }
  const fixture::Names* names_ = nullptr;
};

// What a call did: "value", "no object", "dispatch:<text>", "ole:<code>" or "other".
std::string Outcome(const std::function<Variant()>& call) {
  // Catch clauses are tried in order, so both COM exception types are matched before
  // std::exception; any other std::exception becomes "other", and an exception of an unrelated
  // type escapes and fails the test.
  try {
    Variant v = call();
    // Only a returned variant whose IsNoObject is true counts as "no object"; every other returned
    // value, whatever its type, is "value".
    return v.IsNoObject() ? "no object" : "value";
  } catch (const com::DispatchException& e) {
    return "dispatch:" + e.ErrorMessage().toStdString();
  } catch (const com::OleException& e) {
    return "ole:" + std::to_string(e.status());
  } catch (const std::exception&) {
    return "other";
  }
}

TEST_F(FaultInjection, EachTypeOnAKindAndMember) {
  struct Case {
    const char* label;
    Fault fault;
    std::string outcome;
  } cases[] = {
      {"dispatch exception with text", {FaultType::DispatchError, QStringLiteral("Server busy")}, "dispatch:Server busy"},
      {"dispatch exception without text", {FaultType::DispatchError, {}}, "dispatch:"},
      {"OLE exception", {FaultType::OleError, {}, com::status::kAccessDenied}, "ole:" + std::to_string(com::status::kAccessDenied)},
      {"other exception", {FaultType::OtherError}, "other"},
      {"no object", {FaultType::NoObject}, "no object"},
  };
  // Each case injects, checks and clears inside the loop, so the next case starts with no fault.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The fault is injected before the message is fetched and covers every Message-kind object, so
    // the freshly fetched message is already affected.
    testing::InjectFault(ObjectKind::Message, member::message::kSubject, c.fault);
    com::DispatchDriver message = fixture::AnnMessage(names_->mailId);
    EXPECT_EQ(Outcome([&] { return message.GetProperty(member::message::kSubject); }), c.outcome);
    // The other members of the object, and the same ID on another kind, still answer.
    EXPECT_EQ(Outcome([&] { return message.GetProperty(member::message::kSender); }), "value");
    com::DispatchDriver attachments = fixture::GetObject(message, member::message::kAttachments);
    EXPECT_EQ(Outcome([&] { return attachments.Method(member::attachments::kItem, com::VarType::Dispatch, {Variant::I4(1)}); }), "value");
    // The same driver answers once the fault is cleared, so faults are looked up on each call, not
    // fixed into the object when it is made.
    testing::ClearFaults();
    EXPECT_EQ(Outcome([&] { return message.GetProperty(member::message::kSubject); }), "value");
  }
}

// The trailing item ID narrows a kind-wide fault to objects carrying that ID: mail and task are
// both Message kind, yet only mail fails.
TEST_F(FaultInjection, AimedAtOneIdentity) {
  testing::InjectFault(ObjectKind::Message, member::message::kClassName, {FaultType::DispatchError, QStringLiteral("bad class")}, names_->mailId);
  com::DispatchDriver mail = fixture::AnnMessage(names_->mailId);
  com::DispatchDriver task = fixture::AnnMessage(names_->taskId);
  EXPECT_EQ(Outcome([&] { return mail.GetProperty(member::message::kClassName); }), "dispatch:bad class");
  EXPECT_EQ(Outcome([&] { return task.GetProperty(member::message::kClassName); }), "value");

  // Parts of a message carry its item ID, so its subject alone can be made to fail.
  testing::InjectFault(ObjectKind::Subject, member::subject::kText, {FaultType::OleError, {}, com::status::kFail}, names_->taskId);
  com::DispatchDriver mailSubject = fixture::GetObject(mail, member::message::kSubject);
  com::DispatchDriver taskSubject = fixture::GetObject(task, member::message::kSubject);
  // Both subjects are Subject kind, and only the task's fails, so a subject answers under its
  // parent message's item ID.
  EXPECT_EQ(Outcome([&] { return mailSubject.GetProperty(member::subject::kText); }), "value");
  EXPECT_EQ(Outcome([&] { return taskSubject.GetProperty(member::subject::kText); }), "ole:" + std::to_string(com::status::kFail));
}

TEST_F(FaultInjection, AimedAtOneObject) {
  com::DispatchDriver first(com::CreateObject(QStringLiteral("NovellGroupwareSession")));
  com::DispatchDriver second(com::CreateObject(QStringLiteral("NovellGroupwareSession")));
  // The fault is tied to the first session's raw object pointer, not to a kind or an ID, so the
  // second session from the same ProgID is unaffected.
  testing::InjectFault(first.object().get(), member::session::kLogin, {FaultType::DispatchError, {}});
  std::vector<Variant> defaultLogin{Variant::BStr({}), Variant::BStr({}), Variant::BStr({}), Variant::I4(0), Variant::I4(0)};
  EXPECT_EQ(Outcome([&] { return first.Method(member::session::kLogin, com::VarType::Dispatch, defaultLogin); }), "dispatch:");
  // The same empty arguments succeed here, so the first session's failure comes only from the
  // fault aimed at it.
  EXPECT_EQ(Outcome([&] { return second.Method(member::session::kLogin, com::VarType::Dispatch, defaultLogin); }), "value");
}

TEST_F(FaultInjection, SaveWithoutFileReturnsAndWritesNothing) {
  QTemporaryDir out;
  QString path = out.filePath(QStringLiteral("message.eml"));
  testing::InjectFault(ObjectKind::Message, member::message::kSaveMime, {FaultType::SaveWithoutFile});
  com::DispatchDriver message = fixture::AnnMessage(names_->mailId);
  // The variant that comes back is read as "no object", so the call returned normally instead of
  // raising; the next check shows it wrote no file.
  EXPECT_EQ(Outcome([&] { return message.Method(member::message::kSaveMime, com::VarType::Empty, {Variant::BStr(path)}); }), "no object");
  EXPECT_FALSE(QFile::exists(path));

  // The document's first save can be made to leave no file while the second still writes.
  testing::InjectFault(ObjectKind::DocumentFile, member::document_file::kSave, {FaultType::SaveWithoutFile});
  com::DispatchDriver reference = fixture::AnnMessage(names_->documentId);
  com::DispatchDriver document = fixture::GetObject(reference, member::document_reference::kDocument);
  com::DispatchDriver file = fixture::GetObject(document, member::document::kFile);
  QString target = out.filePath(QStringLiteral("Budget.txt"));
  file.Method(member::document_file::kSave, com::VarType::Empty, {Variant::BStr(target)});
  EXPECT_FALSE(QFile::exists(target));
  // The fault names kSave alone, so the alternate save member of the same file object still writes
  // the target.
  file.Method(member::document_file::kSaveAlternate, com::VarType::Empty, {Variant::BStr(target)});
  EXPECT_TRUE(QFile::exists(target));
}

TEST_F(FaultInjection, LiveObjectCountFollowsHeldReferences) {
  long before = testing::LiveObjectCount();
  {
    com::DispatchDriver message = fixture::AnnMessage(names_->mailId);
    // The session and account of the login are gone; the message is held.
    EXPECT_EQ(testing::LiveObjectCount(), before + 1);
    com::DispatchDriver attachments = fixture::GetObject(message, member::message::kAttachments);
    com::DispatchDriver first = fixture::ItemOf(attachments, 1);
    EXPECT_EQ(testing::LiveObjectCount(), before + 3);
    // Releasing the collection lowers the count by one while its item is still held: 3 becomes 2,
    // so the item does not keep its collection counted.
    attachments.ReleaseDispatch();
    EXPECT_EQ(testing::LiveObjectCount(), before + 2);
  }
  // Leaving the block destroys the message and attachment drivers, and the released collection
  // driver holds nothing, so the count is back to the start.
  EXPECT_EQ(testing::LiveObjectCount(), before);
}

}  // namespace
}  // namespace groupwise
