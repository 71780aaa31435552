// The item kind that Tidemark shows as an item's icon and filters on, from its class name.
#include <array>

#include "reader/session/gw_session.h"

namespace reader {
namespace {

constexpr int kMailRule = -1;  // 1 when the mail flag is TRUE, else 0

struct ClassTest {
  const char* keyword;
  bool wholeText;
  int kind;
};

// In order: the first test that matches decides.
constexpr std::array kClassTests = {
    ClassTest{"GW.MESSAGE.NOTE.NGW_MAPI_ASSOCIATED_ITEM", true, 7},
    ClassTest{"GW.MESSAGE.APPOINTMENT", true, 7},
    ClassTest{"GW.MESSAGE.NOTE", true, 16},
    ClassTest{"GW.MESSAGE.MAIL", true, kMailRule},
    ClassTest{"GW.MESSAGE.TASK", true, 14},
    ClassTest{"GW.MESSAGE.MAIL.NGW.DISCUSS", true, 16},
    ClassTest{"GW.MESSAGE.DOCUMENTREFERENCE", true, 8},
    ClassTest{"STICK", false, 11},
    ClassTest{"CONTACT", false, 17},
    ClassTest{"TASK", false, 14},
    ClassTest{"NGW.DISCUSS", false, 16},
    ClassTest{"APPO", false, 7},
    ClassTest{"SCHEDULE", false, 7},
    ClassTest{"MEETING", false, 7},
    ClassTest{"ACTIVITY", false, 10},
    ClassTest{"DIST", false, 18},
    ClassTest{"CALENDAR", false, 7},
    ClassTest{"NOTE", false, kMailRule},
    ClassTest{"MAIL", false, kMailRule},
    ClassTest{"POST", false, kMailRule},
};

constexpr int kOtherClassKind = 1;

}  // namespace

int MapGWItemClass(QString className, int mailFlag) {
  className = className.toUpper();
  for (const ClassTest& test : kClassTests) {
    const QString keyword = QString::fromLatin1(test.keyword);
    if (test.wholeText ? className == keyword : className.contains(keyword))
      return test.kind == kMailRule ? (mailFlag ? 1 : 0) : test.kind;
  }
  return kOtherClassKind;
}

}  // namespace reader
