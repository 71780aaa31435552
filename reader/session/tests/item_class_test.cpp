// Item kinds from class names, and which attachments make a message show the attachment marker.
#include "reader/session/gw_calls.h"
#include "reader/session/tests/routines_fixture.h"

namespace reader::testing {
namespace {

// The class name decides the kind, and with some classes the mail flag does too. Substring matches
// count: "X.TASKLIST" gives 14 and "X.NGW.DISCUSS.Y" gives 16. "GW.MESSAGE.CONTACTTASK" gives 17,
// not the 14 of TASK. "GW.MESSAGE.NOTE.OTHER" gives 0 or 1 by flag.
TEST(MapGWItemClass, TheFirstMatchingTestDecides) {
  struct Case {
    const char* className;
    int mailFlag;
    int kind;
  } cases[] = {
      {"gw.message.mail", 0, 0},
      {"GW.MESSAGE.MAIL", 1, 1},
      {"GW.MESSAGE.NOTE", 0, 16},
      {"GW.MESSAGE.NOTE.NGW_MAPI_ASSOCIATED_ITEM", 1, 7},
      {"GW.MESSAGE.APPOINTMENT", 1, 7},
      {"GW.MESSAGE.APPOINTMENT.RECURRING", 1, 7},
      {"GW.MESSAGE.TASK", 1, 14},
      {"GW.MESSAGE.MAIL.NGW.DISCUSS", 1, 16},
      {"GW.MESSAGE.DOCUMENTREFERENCE", 1, 8},
      {"GW.MESSAGE.STICKYNOTE", 0, 11},
      {"GW.MESSAGE.CONTACTTASK", 0, 17},
      {"X.TASKLIST", 0, 14},
      {"X.NGW.DISCUSS.Y", 0, 16},
      {"GW.MESSAGE.SCHEDULE", 0, 7},
      {"GW.MEETING", 0, 7},
      {"GW.ACTIVITY", 0, 10},
      {"GW.DISTLIST", 0, 18},
      {"GW.CALENDAR", 0, 7},
      {"GW.MESSAGE.NOTE.OTHER", 0, 0},
      {"GW.MESSAGE.NOTE.OTHER", 1, 1},
      {"GW.MESSAGE.MAIL.INTERNET", 0, 0},
      {"GW.POSTING", 0, 0},
      {"GW.MESSAGE.PHONE", 0, 1},
      {"GW.MESSAGE.DOCREF", 0, 1},
      {"", 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MapGWItemClass(QString::fromUtf8(c.className), c.mailFlag), c.kind) << c.className << " " << c.mailFlag;
}

class AttachmentMarkerTest : public RoutinesTest {};

TEST_F(AttachmentMarkerTest, BodyFilesAndSignaturesDoNotCountUpToThreeAttachments) {
  LoginAs("ann");
  const PostOffice& po = Build();
  // Only body files give 0, a signature next to a file gives 1, four body files give 1, a plain
  // message gives 0 and an unflagged one gives 1.
  const std::pair<QString, int> cases[] = {{po.bodyFilesOnlyId, 0},
                                           {po.signatureAndFileId, 1},
                                           {po.fourBodyFilesId, 1},
                                           {po.plainId, 0},
                                           {po.unflaggedId, 1}};
  for (const auto& [itemId, marker] : cases) {
    com::DispatchDriver message;
    // Each message is fetched by id from the logged-in account. Guarded returns false if the
    // lookup throws, which fails the assert.
    ASSERT_TRUE(gw::Guarded([&] {
      message.AttachDispatch(
          session.account.Method(member::account::kMessageById, com::VarType::Dispatch, {com::Variant::BStr(itemId)}).ToDispatch());
    }));
    EXPECT_EQ(session.IsMessageAttachment(message), marker) << itemId.toStdString();
  }
  // An empty driver gives no marker and an empty subject.
  com::DispatchDriver none;
  EXPECT_EQ(session.IsMessageAttachment(none), 0);
  EXPECT_EQ(session.GetMessageSubject(none), QString());
}

}  // namespace
}  // namespace reader::testing
