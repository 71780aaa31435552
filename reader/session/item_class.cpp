// The item kind that Tidemark shows as an item's icon and filters on, from its class name.
#include <array>

#include "model/item/item_info.h"
#include "reader/session/gw_session.h"

namespace reader {
namespace {

constexpr int kMailRule = -1;  // kMail when the mail flag is TRUE, else kMailUnflagged

struct ClassTest {
  const char* keyword;
  bool wholeText;
  int kind;
};

// In order: the first test that matches decides.
constexpr std::array kClassTests = {
    ClassTest{"GW.MESSAGE.NOTE.NGW_MAPI_ASSOCIATED_ITEM", true, item_kind::kAppointment},
    ClassTest{"GW.MESSAGE.APPOINTMENT", true, item_kind::kAppointment},
    ClassTest{"GW.MESSAGE.NOTE", true, item_kind::kNote},
    ClassTest{"GW.MESSAGE.MAIL", true, kMailRule},
    ClassTest{"GW.MESSAGE.TASK", true, item_kind::kTask},
    ClassTest{"GW.MESSAGE.MAIL.NGW.DISCUSS", true, item_kind::kNote},
    ClassTest{"GW.MESSAGE.DOCUMENTREFERENCE", true, item_kind::kDocumentReference},
    ClassTest{"STICK", false, item_kind::kStickyNote},
    ClassTest{"CONTACT", false, item_kind::kContact},
    ClassTest{"TASK", false, item_kind::kTask},
    ClassTest{"NGW.DISCUSS", false, item_kind::kNote},
    ClassTest{"APPO", false, item_kind::kAppointment},
    ClassTest{"SCHEDULE", false, item_kind::kAppointment},
    ClassTest{"MEETING", false, item_kind::kAppointment},
    ClassTest{"ACTIVITY", false, item_kind::kActivity},
    ClassTest{"DIST", false, item_kind::kDistributionList},
    ClassTest{"CALENDAR", false, item_kind::kAppointment},
    ClassTest{"NOTE", false, kMailRule},
    ClassTest{"MAIL", false, kMailRule},
    ClassTest{"POST", false, kMailRule},
};

}  // namespace

int MapGWItemClass(QString className, int mailFlag) {
  className = className.toUpper();
  for (const ClassTest& test : kClassTests) {
    const QString keyword = QString::fromLatin1(test.keyword);
    if (test.wholeText ? className == keyword : className.contains(keyword))
      return test.kind == kMailRule ? (mailFlag ? item_kind::kMail : item_kind::kMailUnflagged) : test.kind;
  }
  return item_kind::kMail;
}

}  // namespace reader
