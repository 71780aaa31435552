// Folder chains walked below the top folder of a real PST file: levels opened or created with
// their folder classes, the walk's stops, folders found again whatever their names' case and
// blanks, and the chains of many sibling folders, also while another writer adds folders.
#include "targets/outlook_target_folder_chain.h"

#include "targets/tests/target_test_support.h"
#include "tools/organisation/testing/qt_printing.h"

namespace targets::testing {
namespace {

using outlook::testing::Fault;
using outlook::testing::FaultType;
using outlook::testing::InjectFault;
using outlook::testing::ObjectKind;

TEST(GetFolderClass, TheWholeUpperCasedClassPicksTheFolderClass) {
  const std::pair<const char*, const char*> cases[] = {
      {"IPF.Appointment", "IPF.Appointment"}, {"ipm.appointment", "IPF.Appointment"}, {"IPF.TASK", "IPF.Task"},
      {"IPM.Task", "IPF.Task"},              {"IPF.CONTACT", "IPF.Contact"},        {"IPF.Journal", "IPF.Journal"},
      {"IPM.Activity", "IPF.Journal"},       {"IPM.StickyNote", "IPF.StickyNote"},  {"IPM.Note", "IPF.Note"},
      {"IPM.Document", "IPF.Note"},          {"IPM.Task.Custom", "IPF.Note"},       {"", "IPF.Note"},
  };
  for (const auto& [given, expected] : cases) EXPECT_EQ(GetFolderClass(QString::fromUtf8(given)), expected) << given;
}

class FolderChainTest : public TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    NewFile();
  }

  // Logs on to a new file of its own, as the top of the folders below which the chains go.
  void NewFile() {
    path_ = QStringLiteral("%1/chains-%2.pst").arg(QString::fromStdString(dir_.path().string())).arg(++files_);
    LogOn(2);
  }
  void LogOn(int32_t format) {
    session_.CreateDispatch(QString::fromUtf8(outlook::kProgId));
    DispatchDriver store =
        Obj(Call(session_, member::session::kLogonPstStore, {S(path_), Variant::I4(format), S("Chains"), S(""), Variant::I4(0)}));
    root_ = Obj(Get(store, member::store::kIpmRootFolder));
  }
  const QString& path() const { return path_; }

  void Walk(const QStringList& levels, const QStringList& classes = {}) { WalkText(Chain(levels), Chain(classes)); }
  void WalkText(const QString& folderPath, const QString& classChain) {
    DispatchDriver subFolders = Obj(Get(root_, member::folder::kFolders));
    writer_.OpenFolderPath(folderPath, classChain, subFolders);
    EXPECT_TRUE(subFolders.IsEmpty()) << "the walk releases the collection it was given";
  }

  QString CurrentName() {
    return writer_.HasCurrentFolder() ? Get(writer_.CurrentFolder(), member::folder::kName).ToString() : QStringLiteral("<none>");
  }

  // A saved item in the current folder shows in the file where the walk ended.
  void MarkCurrent(const QString& subject) {
    ASSERT_TRUE(writer_.HasCurrentFolder());
    DispatchDriver item = Obj(Call(Obj(Get(writer_.CurrentFolder(), member::folder::kItems)), member::items::kAdd, {S("IPM.Note")}));
    Put(item, member::item::kSubject, {S(subject)});
    Call(item, member::item::kSave);
  }

  QStringList Finish() {
    writer_.ReleaseCurrentFolder();
    root_.ReleaseDispatch();
    Call(session_, member::session::kLogoff);
    session_.ReleaseDispatch();
    return DescribeFile(path().toStdString());
  }

  DispatchDriver session_, root_;
  COutlookFolderChainWriter writer_;
  QString path_;
  int files_ = 0;
};

TEST_F(FolderChainTest, ChainsOfOneTwoAndThreeLevelsGetTheirClassesAndEndAtTheLastLevel) {
  struct Case {
    QStringList levels;
    QStringList classes;
    QStringList expected;
  };
  const Case cases[] = {
      {{"Inbox"}, {}, {"Inbox [IPF.Note]", "Inbox: mark"}},
      {{"Mail", "Sent"}, {}, {"Mail [IPF.Note]", "Mail/Sent [IPF.Note]", "Mail/Sent: mark"}},
      {{"Home", "Calendar", "Chores"},
       {"IPM.Appointment", "IPF.TASK"},
       {"Home [IPF.Appointment]", "Home/Calendar [IPF.Task]", "Home/Calendar/Chores [IPF.Note]",
        "Home/Calendar/Chores: mark"}},
      {{"People", "Notes", "Log"},
       {"ipm.contact", "IPM.StickyNote", "IPF.Activity"},
       {"People [IPF.Contact]", "People/Notes [IPF.StickyNote]", "People/Notes/Log [IPF.Journal]",
        "People/Notes/Log: mark"}},
  };
  for (const Case& c : cases) {
    if (session_.IsEmpty()) NewFile();
    Walk(c.levels, c.classes);
    EXPECT_EQ(CurrentName(), c.levels.back());
    MarkCurrent(QStringLiteral("mark"));
    EXPECT_EQ(Finish(), c.expected) << c.levels.join(u'/').toStdString();
  }
}

TEST_F(FolderChainTest, PathsThatNameNoLevelLeaveTheWriterAsItWas) {
  Walk({"Kept"});
  for (const char* path : {"", "Loose", "<<GWTAG>>Loose<<GWTAG>>"}) {
    WalkText(QString::fromUtf8(path), QString());
    EXPECT_EQ(CurrentName(), "Kept") << path;
  }
  EXPECT_EQ(Finish(), QStringList{"Kept [IPF.Note]"});
}

TEST_F(FolderChainTest, AnEmptyLevelStopsTheWalkAtTheLevelBeforeIt) {
  WalkText(QStringLiteral("Top<<GWTAG>><<GWTAG>>Below<<GWTAG>>"), QString());
  EXPECT_EQ(CurrentName(), "Top");
  EXPECT_EQ(Finish(), QStringList{"Top [IPF.Note]"});
}

TEST_F(FolderChainTest, NamesThatDifferOnlyInCaseOrBlanksReuseTheFolder) {
  Walk({"Reports", "Q1"});
  // A folder whose stored name carries blanks, as another program may have written it.
  Call(Obj(Get(root_, member::folder::kFolders)), member::folders::kAdd, {S(" Old Mail "), S("IPF.Note")});
  const QStringList walks[] = {{"reports"}, {"  REPORTS  "}, {"Reports ", "q1 "}, {"old mail"}, {"OLD MAIL  "}};
  const char* expectedCurrent[] = {"Reports", "Reports", "Q1", " Old Mail ", " Old Mail "};
  for (size_t i = 0; i < std::size(walks); ++i) {
    Walk(walks[i]);
    EXPECT_EQ(CurrentName(), expectedCurrent[i]) << walks[i].join(u'/').toStdString();
  }
  MarkCurrent(QStringLiteral("found"));
  EXPECT_EQ(Finish(), (QStringList{"Reports [IPF.Note]", "Reports/Q1 [IPF.Note]", " Old Mail  [IPF.Note]",
                                   " Old Mail : found"}));
}

TEST_F(FolderChainTest, ABlankLevelIsUnknownAndIsFoundAgainByTheNextRun) {
  Walk({"   ", "Child"});
  EXPECT_EQ(CurrentName(), "Child");
  EXPECT_EQ(Finish(), (QStringList{"Unknown [IPF.Note]", "Unknown/Child [IPF.Note]"}));

  LogOn(1);  // a second export into the same file
  Walk({"", "Child"});
  EXPECT_EQ(CurrentName(), "<none>") << "an empty level still ends the walk";
  Walk({" ", "Child"});
  EXPECT_EQ(CurrentName(), "Child");
  MarkCurrent(QStringLiteral("again"));
  EXPECT_EQ(Finish(), (QStringList{"Unknown [IPF.Note]", "Unknown/Child [IPF.Note]", "Unknown/Child: again"}));
}

TEST_F(FolderChainTest, WithoutCreationAMissingLevelLeavesNoCurrentFolder) {
  Walk({"Present"});
  writer_.SetCreateMissingFolders(false);
  Walk({"present"});
  EXPECT_EQ(CurrentName(), "Present");
  Walk({"Present", "Missing", "Deeper"});
  EXPECT_EQ(CurrentName(), "<none>");
  EXPECT_EQ(Finish(), QStringList{"Present [IPF.Note]"});
}

TEST_F(FolderChainTest, ALevelThatCannotBeOpenedLeavesNoCurrentFolder) {
  Walk({"Outer"});
  DispatchDriver collections[] = {Obj(Get(root_, member::folder::kFolders)), Obj(Get(root_, member::folder::kFolders))};
  // Every folder's own sub-folder collection fails from now on.
  InjectFault(ObjectKind::Folder, member::folder::kFolders, Fault{FaultType::DispatchError, QStringLiteral("no sub-folders")});
  const QStringList walks[] = {{"Outer", "Inner"}, {"Fresh", "Inner"}};
  for (size_t i = 0; i < std::size(walks); ++i) {
    writer_.OpenFolderPath(Chain(walks[i]), QString(), collections[i]);
    EXPECT_EQ(CurrentName(), "<none>") << "items must not go to " << walks[i].front().toStdString();
  }
  outlook::testing::ClearFaults();
  EXPECT_EQ(Finish(), (QStringList{"Outer [IPF.Note]", "Fresh [IPF.Note]"}));
}

// Sub-folders read from folder collections.
int SubFolderReads() {
  int reads = 0;
  for (const outlook::testing::CallRecord& call : outlook::testing::CallLog())
    if (call.kind == ObjectKind::Folders && call.member == member::folders::kItem) ++reads;
  return reads;
}

// An export of n sibling folders must not look through n²/2 of them: below one root, each
// collection is walked once and each later chain goes to its level at once, or knows it missing.
TEST_F(FolderChainTest, SiblingChainsBelowOneRootLookAtEachFolderOnce) {
  constexpr int kSiblings = 40;
  QStringList expected;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "made" : "found again");
    outlook::testing::ClearCallLog();
    outlook::testing::SetCallLogEnabled(true);
    for (int i = 1; i <= kSiblings; ++i) {
      const QString name = i % 4 ? QStringLiteral("Project %1").arg(i) : QString::fromUtf8("Projet n°%1 – Zoë's, \"ÉTÉ\"").arg(i);
      QString errorText;
      OpenFolderBelowRoot(writer_, root_, QStringLiteral("Chains"), Chain({"Projects", name}), QString(), errorText);
      ASSERT_EQ(CurrentName(), name);
      if (pass == 0) expected << "Projects/" + name + " [IPF.Note]";
    }
    outlook::testing::SetCallLogEnabled(false);
    EXPECT_LE(SubFolderReads(), 3 * kSiblings);
  }
  expected.sort();
  QStringList found = Finish();
  found.removeOne(QStringLiteral("Projects [IPF.Note]"));
  found.sort();
  EXPECT_EQ(found, expected);
}

// What another writer adds below the root shows in the next chain: a folder it added is found,
// not made a second time; and nothing of one file's folders holds for the next file.
TEST_F(FolderChainTest, FoldersAddedBesideTheChainsAreFoundAndNotMadeTwice) {
  auto chain = [&](const char* level) {
    QString errorText;
    OpenFolderBelowRoot(writer_, root_, QStringLiteral("Chains"), Chain({level}), QString(), errorText);
    return CurrentName();
  };
  auto addBeside = [&](const char* name) {
    Call(Obj(Get(root_, member::folder::kFolders)), member::folders::kAdd, {S(name), S("IPF.Note")});
  };
  EXPECT_EQ(chain("Inbox"), "Inbox");
  EXPECT_EQ(chain("Sent"), "Sent");
  addBeside(" Old Mail ");
  EXPECT_EQ(chain("old mail"), " Old Mail ");
  EXPECT_EQ(chain("inbox"), "Inbox");
  EXPECT_EQ(Finish(), (QStringList{"Inbox [IPF.Note]", "Sent [IPF.Note]", " Old Mail  [IPF.Note]"}));

  // As many folders below the root as the first file had, but others.
  NewFile();
  for (const char* name : {"Drafts", "Outbox", "Archive"}) addBeside(name);
  EXPECT_EQ(chain("outbox"), "Outbox");
  EXPECT_EQ(Finish(), (QStringList{"Drafts [IPF.Note]", "Outbox [IPF.Note]", "Archive [IPF.Note]"}));
}

}  // namespace
}  // namespace targets::testing
