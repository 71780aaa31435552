// Built items placed into a target folder by each route, each route forced by failures of the
// ones before it: the item lands once, the error text tells the last failure, and no temporary
// file stays behind.
#include "targets/outlook_target_placement.h"

#include "formats/pst/testing/full_disk.h"
#include "platform/outlook/objects.h"
#include "targets/folder_placements.h"
#include "targets/pst_target_session.h"
#include "targets/tests/target_test_support.h"

namespace targets::testing {
namespace {

using outlook::testing::CallLog;
using outlook::testing::Fault;
using outlook::testing::FaultType;
using outlook::testing::InjectFault;
using outlook::testing::ObjectKind;

// True only when the copy's destination is a Folder object. Used as a fault condition, it refuses
// copies into folders but lets a copy onto some other object through, which is what forces the
// copy-onto-a-post route.
bool DestinationIsFolder(const std::vector<Variant>& args) {
  return !args.empty() && std::dynamic_pointer_cast<outlook::Folder>(args[0].ToDispatch()) != nullptr;
}

// A fault condition on the save format, the second argument. For example, SavedAs({9, 3}) refuses
// formats 9 and 3 but lets 1024 through, so the route using the next format in line is taken.
auto SavedAs(std::initializer_list<int32_t> formats) {
  std::vector<int32_t> failing(formats);
  return [failing](const std::vector<Variant>& args) {
    return args.size() > 1 && std::find(failing.begin(), failing.end(), args[1].ToI4()) != failing.end();
  };
}

// Without a condition, every call the fault is attached to fails with this text and the failure
// status.
Fault Refusal(const char* text, std::function<bool(const std::vector<Variant>&)> when = {}) {
  return Fault{FaultType::DispatchError, QString::fromUtf8(text), com::status::kFail, std::move(when)};
}

// A scratch file logged on as a store supplies the unsaved items, as the builder would. The target
// file is opened separately, and its folder "Mail" is the current folder that placements write
// into.
class PlacementTest : public TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    scratch_.CreateDispatch(QString::fromUtf8(outlook::kProgId));
    DispatchDriver store =
        Obj(Call(scratch_, member::session::kLogonPstStore, {S(File("scratch.pst")), Variant::I4(2), S("Temp PST"), S(""), Variant::I4(0)}));
    // Build adds its unsaved items to this collection.
    scratchItems_ = Obj(Get(Obj(Call(store, member::store::kDefaultFolder, {Variant::I4(6)})), member::folder::kItems));
    QString error;
    ASSERT_TRUE(target_.Open(File("target.pst"), QStringLiteral("Target"), error, 0, true, QString(), QString()))
        << error.toStdString();
    ASSERT_TRUE(target_.CreateFolderPath(Chain({"Mail"}), QString(), error));
    // Placements need a current folder. One test releases it to show that nothing is tried without
    // it.
    ASSERT_TRUE(target_.FolderWriter().HasCurrentFolder());
  }

  // An unsaved item of the scratch file, as the builder hands it over.
  DispatchDriver Build(const QString& subject) {
    DispatchDriver item = Obj(Call(scratchItems_, member::items::kAdd, {S("IPM.Note")}));
    Put(item, member::item::kSubject, {S(subject)});
    Put(item, member::item::kBody, {S("Body of " + subject)});
    return item;
  }

  QStringList Finish() {
    // The target is closed before DescribeFile reads it. The listing gives the folder line "Mail
    // [IPF.Note]" and then one line for each item that landed.
    target_.Close();
    return DescribeFile(File("target.pst").toStdString());
  }

  DispatchDriver scratch_, scratchItems_;
  CPstTargetSession target_;
};

TEST_F(PlacementTest, EachRouteLandsTheItemOnceAndLeavesNoTemporaryFile) {
  struct Case {
    const char* route;
    std::function<void(const com::DispatchObject* item)> refuse;
    QString expectedError;
    QStringList expectedFormats;  // of the item's saves as a file
  };
  // Routes in the order they are tried. Each case refuses every route before the one it names. The
  // expected error is the last refusal met, empty when the first route works. The expected formats
  // are those of the item's saves as a file, each reaching a temporary file.
  const Case cases[] = {
      {"copy into the folder", [](const com::DispatchObject*) {}, QString(), {}},
      {"copy onto a post",
       [](const com::DispatchObject* item) { InjectFault(item, member::item::kCopyTo, Refusal("no copy into folders", DestinationIsFolder)); },
       QStringLiteral("no copy into folders"), {}},
      {"message file opened by the session",
       [](const com::DispatchObject* item) { InjectFault(item, member::item::kCopyTo, Refusal("no copies")); },
       QStringLiteral("no copies"), {"9"}},
      {"Unicode message file imported",
       [](const com::DispatchObject* item) {
         InjectFault(item, member::item::kCopyTo, Refusal("no copies"));
         InjectFault(ObjectKind::Session, member::session::kOpenMessageFile, Refusal("cannot open message files"));
       },
       QStringLiteral("cannot open message files"), {"9"}},
      {"ANSI message file imported",
       [](const com::DispatchObject* item) {
         InjectFault(item, member::item::kCopyTo, Refusal("no copies"));
         InjectFault(item, member::item::kSaveAs, Refusal("no Unicode files", SavedAs({9})));
         InjectFault(ObjectKind::Session, member::session::kOpenMessageFile, Refusal("cannot open message files"));
       },
       QStringLiteral("cannot open message files"), {"9", "3"}},
      {"MIME file imported",
       [](const com::DispatchObject* item) {
         InjectFault(item, member::item::kCopyTo, Refusal("no copies"));
         InjectFault(item, member::item::kSaveAs, Refusal("no message files", SavedAs({9, 3})));
         InjectFault(ObjectKind::Session, member::session::kOpenMessageFile, Refusal("cannot open message files"));
       },
       QStringLiteral("cannot open message files"), {"9", "3", "1024"}},
  };
  // Numbering gives each item its own subject, so the final listing shows whether any item landed
  // twice or not at all.
  int number = 0;
  QStringList expected{"Mail [IPF.Note]"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    const QString subject = QStringLiteral("Item %1").arg(++number);
    DispatchDriver item = Build(subject);
    // Faults are set before the log is cleared, so only calls made by PlaceItemInFolder are
    // counted.
    c.refuse(item.object().get());
    outlook::testing::ClearCallLog();
    outlook::testing::SetCallLogEnabled(true);
    QString error;
    EXPECT_TRUE(PlaceItemInFolder(error, item, target_.FolderWriter()));
    outlook::testing::SetCallLogEnabled(false);
    // Cleared after each case so that session-wide refusals do not carry into the next case.
    outlook::testing::ClearFaults();
    EXPECT_EQ(error, c.expectedError);

    QStringList formats;
    for (const auto& call : CallLog()) {
      if (call.kind != ObjectKind::Item || call.member != member::item::kSaveAs) continue;
      // The first argument is the temporary path and the second is the format, so both are
      // checked. Format 1024 must get ".msg.eml", and the others ".msg".
      formats << call.arguments.value(1);
      const QString saved = call.arguments.value(0);
      EXPECT_TRUE(saved.startsWith(GetTempFolder() + u'/')) << saved.toStdString();
      EXPECT_TRUE(saved.endsWith(formats.last() == "1024" ? QStringLiteral(".msg.eml") : QStringLiteral(".msg")));
    }
    EXPECT_EQ(formats, c.expectedFormats);
    // Every temporary file written is removed again, including files from formats whose import was
    // refused.
    EXPECT_EQ(TempFiles(), QStringList());
    expected << "Mail: " + subject;
  }
  EXPECT_EQ(Finish(), expected);
}

TEST_F(PlacementTest, APostThatCannotBeSavedIsNoPlacement) {
  DispatchDriver item = Build(QStringLiteral("Kept once"));
  InjectFault(item.object().get(), member::item::kCopyTo, Refusal("no copy into folders", DestinationIsFolder));
  // Attached to every item, so the post's save fails, and a later route has to land the item once.
  InjectFault(ObjectKind::Item, member::item::kSave, Refusal("the post cannot be saved"));
  QString error;
  EXPECT_TRUE(PlaceItemInFolder(error, item, target_.FolderWriter()));
  // PlaceItemInFolder succeeds, yet the error still carries the text of the earlier failure.
  EXPECT_EQ(error, "the post cannot be saved") << "the earlier failure's text stays when a later route works";
  outlook::testing::ClearFaults();
  EXPECT_EQ(TempFiles(), QStringList());
  EXPECT_EQ(Finish(), (QStringList{"Mail [IPF.Note]", "Mail: Kept once"}));
}

// When no route works, PlaceItemInFolder returns false, nothing lands, and no temporary file is
// left.
TEST_F(PlacementTest, WhenEveryRouteFailsNothingLandsAndNoFileStays) {
  struct Case {
    const char* what;
    std::function<void(const com::DispatchObject* item)> refuse;
    QString expectedError;
  };
  const Case cases[] = {
      {"no item takes the file",
       [](const com::DispatchObject* item) {
         InjectFault(item, member::item::kCopyTo, Refusal("no copies"));
         InjectFault(ObjectKind::Session, member::session::kOpenMessageFile, Refusal("cannot open message files"));
         InjectFault(ObjectKind::Item, member::item::kImport, Refusal("cannot import"));
       },
       QStringLiteral("cannot import")},
      {"no file can be written",
       [](const com::DispatchObject* item) {
         InjectFault(item, member::item::kCopyTo, Refusal("no copies"));
         InjectFault(item, member::item::kSaveAs, Refusal("disk full"));
       },
       QStringLiteral("no copies")},
      {"the item raises what is no automation failure",
       [](const com::DispatchObject* item) {
         InjectFault(item, member::item::kCopyTo, Fault{FaultType::OleError});
         InjectFault(ObjectKind::Items, member::items::kAdd, Fault{FaultType::NoObject});
         InjectFault(ObjectKind::Session, member::session::kOpenMessageFile, Fault{FaultType::NoObject});
       },
       QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DispatchDriver item = Build(QStringLiteral("Lost"));
    c.refuse(item.object().get());
    QString error;
    EXPECT_FALSE(PlaceItemInFolder(error, item, target_.FolderWriter()));
    outlook::testing::ClearFaults();
    EXPECT_EQ(error, c.expectedError);
    EXPECT_EQ(TempFiles(), QStringList());
  }
  EXPECT_EQ(Finish(), QStringList{"Mail [IPF.Note]"});
}

TEST_F(PlacementTest, WithoutACurrentFolderOrAnItemNothingIsTried) {
  DispatchDriver item = Build(QStringLiteral("Nowhere"));
  QString error = QStringLiteral("earlier text");
  DispatchDriver none;
  // An item holding no object is refused at once, while the folder is still current.
  EXPECT_FALSE(PlaceItemInFolder(error, none, target_.FolderWriter()));
  target_.FolderWriter().ReleaseCurrentFolder();
  outlook::testing::SetCallLogEnabled(true);
  // With no current folder, not a single automation call is logged and the error keeps its earlier
  // text.
  EXPECT_FALSE(PlaceItemInFolder(error, item, target_.FolderWriter()));
  EXPECT_TRUE(CallLog().empty());
  EXPECT_EQ(error, "earlier text");
  EXPECT_EQ(Finish(), QStringList{"Mail [IPF.Note]"});
}

// Both items go by the post route, since copies into folders are refused. Across both placements
// into the same folder, the folder's items are expected to be read only once.
TEST_F(PlacementTest, TheFolderItemsAreReadOncePerFolder) {
  DispatchDriver first = Build(QStringLiteral("One"));
  DispatchDriver second = Build(QStringLiteral("Two"));
  for (DispatchDriver* item : {&first, &second}) {
    InjectFault(item->object().get(), member::item::kCopyTo, Refusal("no copy into folders", DestinationIsFolder));
  }
  outlook::testing::SetCallLogEnabled(true);
  QString error;
  EXPECT_TRUE(PlaceItemInFolder(error, first, target_.FolderWriter()));
  EXPECT_TRUE(PlaceItemInFolder(error, second, target_.FolderWriter()));
  const auto log = CallLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const auto& call) { return call.kind == ObjectKind::Folder && call.member == member::folder::kItems; }),
            1);
  outlook::testing::ClearFaults();
  EXPECT_EQ(Finish(), (QStringList{"Mail [IPF.Note]", "Mail: One", "Mail: Two"}));
}

// A full disk under the target: the save that fails counts only the placed items the file lacks,
// as the store wrote the first one with a commit of its own; the others are taken back, and
// once there is room the next placements go in without them.
TEST_F(PlacementTest, AFailedSaveCountsOnlyThePlacedItemsTheFileLacks) {
  // Placements made through this object are counted when they are saved, and a failed save reports
  // how many placed items the file lacks.
  FolderPlacements placements;
  QString error;
  // The first copy of a session is committed at once, the next ones wait for a later commit.
  DispatchDriver first = Build(QStringLiteral("First"));
  ASSERT_TRUE(placements.Place(error, first, target_.FolderWriter()));
  {
    // Caps the target file at the size it uses now, until this block ends, so nothing more can be
    // written to it.
    const pst::testing::FileSizeLimit full(pst::testing::UsedEnd(File("target.pst").toStdString()));
    for (const char* subject : {"Second", "Third"}) {
      DispatchDriver item = Build(QString::fromUtf8(subject));
      ASSERT_TRUE(placements.Place(error, item, target_.FolderWriter())) << error.toStdString();
    }
    // Traced: Second and Third were placed but not committed, so the failed save counts 2. First
    // is not counted, since it was committed when placed.
    EXPECT_EQ(placements.Save(target_.FolderWriter(), error), 2);
    EXPECT_FALSE(error.isEmpty());
  }
  DispatchDriver fourth = Build(QStringLiteral("Fourth"));
  ASSERT_TRUE(placements.Place(error, fourth, target_.FolderWriter()));
  // With room again, the only pending placement is Fourth, and none is missing. The listing shows
  // that Second and Third were taken back and not written later.
  EXPECT_EQ(placements.Save(target_.FolderWriter(), error), 0);
  EXPECT_EQ(Finish(), (QStringList{"Mail [IPF.Note]", "Mail: First", "Mail: Fourth"}));
}

}  // namespace
}  // namespace targets::testing
