// The live-export sheet and its target page on the fixture organisation: the titles, the control
// states of each choice, the target kinds, every validation message, the three logons succeeding
// and failing with their texts, and no session left logged on once the sheet has closed.
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "operations/live/live_export_sheet.h"
#include "operations/live/live_target_kind.h"
#include "operations/live/live_target_page.h"
#include "operations/live/tests/live_test_support.h"
#include "platform/members/outlook.h"
#include "targets/live_exchange_session.h"

namespace live_testing {
namespace {

const QString kExample = QStringLiteral(".(for examlple: user@example.com)");

// The sheet shown at its target page, as a command opens it for a kind.
struct TargetWizard {
  // Sets the kind before showing so the page's lists and preselection follow it, then jumps
  // straight to the target page at index 2. Kind 1 with this caption is the mailbox case of the
  // first test.
  explicit TargetWizard(int kind = 1, const QString& caption = QStringLiteral("Export In Live Exchange")) : sheet(caption) {
    sheet.SetTargetKind(kind);
    sheet.show();
    sheet.SetActivePage(2);
  }
  template <typename Widget>
  Widget* Control(int id) {
    // Finds a page child by the object name "ctl" plus the id, so 1173 looks for "ctl1173". The
    // result is null when no child of that type carries the name.
    return page->findChild<Widget*>(QStringLiteral("ctl%1").arg(id));
  }
  bool Enabled(int id) { return Control<QWidget>(id)->isEnabled(); }
  // isVisible is true only when the widget and every ancestor are shown, so this relies on the
  // constructor having shown the sheet.
  bool Shown(int id) { return Control<QWidget>(id)->isVisible(); }
  void Type(int id, const QString& text) { Control<QLineEdit>(id)->setText(text); }
  // setCurrentIndex emits currentIndexChanged when the index changes, so the page reacts as it
  // would to a user's choice. The type test relies on that for the swapped export-in list.
  void Choose(int id, int position) { Control<QComboBox>(id)->setCurrentIndex(position); }
  // Collects every item text in order, so a whole list compares at once against kLiveEntries or
  // kHostedEntries.
  QStringList Entries(int id) {
    QStringList entries;
    for (int i = 0; i < Control<QComboBox>(id)->count(); ++i) entries << Control<QComboBox>(id)->itemText(i);
    return entries;
  }
  // Fills the server (1173) and user (1175) fields and leaves the type combo alone. It targets
  // Live Exchange only while that is still selected, as on a fresh wizard.
  void LiveMailbox(const QString& server, const QString& user) {
    Type(1173, server);
    Type(1175, user);
  }
  // Switches the type first, which brings in the hosted group, and only then types the user and
  // password into 1177 and 1179.
  void Hosted(const QString& user, const QString& password) {
    Choose(1172, CExportInLiveExchangeTargetPage::kHostedExchange);
    Type(1177, user);
    Type(1179, password);
  }

  // Members initialise in declaration order, so page is read from an already constructed sheet;
  // declaring page first would call TargetPage() on an unconstructed one.
  CExportInLiveExchangeSheet sheet;
  CExportInLiveExchangeTargetPage* page = sheet.TargetPage();
};

// Row and column of a widget in a grid layout.
std::pair<int, int> Cell(QGridLayout& grid, QWidget* widget) {
  // Starts at -1, so a widget that is not in this grid yields (-1, -1). The spans are read but not
  // returned.
  int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
  const int index = grid.indexOf(widget);
  if (index >= 0) grid.getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
  return {row, column};
}

// Listed in the order the export-in combo (1180) shows them. The position picks the kind: position
// 1 on the hosted list is kind 5 in the kinds test.
const QStringList kLiveEntries = {"Live Exchange Mailbox", "Live Exchange Public Folder", "Live Exchange Archive Mailbox"};
const QStringList kHostedEntries = {"Office 365 Mailbox", "Office 365 Public Folder", "Office 365 Archive mailbox"};

class LiveTargetPageTest : public LiveWizardTest {
 protected:
  // Fills a new wizard's target page and presses Next, which must refuse; the messages it showed.
  QStringList RefusedNext(const std::function<void(TargetWizard&)>& fill) {
    // Counts the messages first, so only those this wizard showed are returned. A refusal must
    // also leave no session logged on.
    const qsizetype before = Messages().size();
    TargetWizard w;
    fill(w);
    EXPECT_EQ(w.page->OnWizardNext(), ui::kWizardStay);
    EXPECT_FALSE(w.page->Session().IsLoggedOn());
    return Messages().mid(before);
  }
};

// Kinds 1 to 3 each give their own title. Every one preselects the selected-mailbox radio (1169)
// and the Live Exchange type, with the export-in position at kind minus one; kind 3, for example,
// preselects position 2.
TEST_F(LiveTargetPageTest, EachCommandKindNamesTheSheetAndPreselectsItsStore) {
  struct Case {
    int kind;
    const char* caption;
    const char* title;
  } cases[] = {
      {1, "Export In Live Exchange", "Export Item in Live Exchange Mailbox"},
      {2, "Export In Live Exchange Public Folde", "Export Item in Live Exchange Public Folder"},
      {3, "Export In Live Exchange Archive", "Export Item in Live Exchange Archive Mailbox"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TargetWizard w(c.kind, c.caption);
    EXPECT_EQ(w.sheet.windowTitle(), c.title);
    EXPECT_TRUE(w.Control<QRadioButton>(1169)->isChecked());
    EXPECT_EQ(w.Control<QComboBox>(1172)->currentText(), "Live Exchange");
    EXPECT_EQ(w.Entries(1172), QStringList({"Live Exchange", "Hosted Exchange\\Office 365"}));
    EXPECT_EQ(w.Entries(1180), kLiveEntries);
    EXPECT_EQ(w.Control<QComboBox>(1180)->currentIndex(), c.kind - 1);
  }
  // A kind no command gives keeps its caption, and the hosted kinds start on the hosted list.
  TargetWizard hosted(5, QStringLiteral("Caption"));
  // Kind 5 keeps the given caption, switches the type to hosted and sits at position 1, "Office
  // 365 Public Folder".
  EXPECT_EQ(hosted.sheet.windowTitle(), "Caption");
  EXPECT_EQ(hosted.Control<QComboBox>(1172)->currentText(), "Hosted Exchange\\Office 365");
  EXPECT_EQ(hosted.Entries(1180), kHostedEntries);
  EXPECT_EQ(hosted.Control<QComboBox>(1180)->currentIndex(), 1);
  TargetWizard other(7, QStringLiteral("Other"));
  EXPECT_EQ(other.sheet.windowTitle(), "Other");
  // Kind 7 leaves the export-in list empty.
  EXPECT_TRUE(other.Entries(1180).isEmpty());
}

// Choosing the profile radio (1168) enables the profile group and disables the type group and both
// logon groups. The group matching the type stays visible, and the export-in combo stays enabled
// in every case.
TEST_F(LiveTargetPageTest, ControlStatesFollowTheLogonChoiceAndExchangeType) {
  const QList<int> profileGroup = {1181, 1159, 1170, 1171};
  const QList<int> typeGroup = {1182, 1172};
  const QList<int> liveGroup = {1183, 1173, 1174, 1175};
  const QList<int> hostedGroup = {1176, 1177, 1178, 1179};
  struct Case {
    const char* what;
    int choiceRadio;
    bool hosted;
    bool profileEnabled, typeEnabled, liveEnabled, liveShown, hostedEnabled, hostedShown;
  } cases[] = {
      {"selected mailbox, Live", 1169, false, false, true, true, true, false, false},
      {"selected mailbox, hosted", 1169, true, false, true, false, false, true, true},
      {"profile store, Live", 1168, false, true, false, false, true, false, false},
      {"profile store, hosted", 1168, true, true, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh wizard per case, so no earlier choice carries over.
    TargetWizard w;
    // The type is chosen before the radio is clicked, so the state is checked after the radio's
    // handling has run last.
    if (c.hosted) w.Choose(1172, CExportInLiveExchangeTargetPage::kHostedExchange);
    w.Control<QRadioButton>(c.choiceRadio)->click();
    for (int id : profileGroup) EXPECT_EQ(w.Enabled(id), c.profileEnabled) << id;
    for (int id : typeGroup) EXPECT_EQ(w.Enabled(id), c.typeEnabled) << id;
    for (int id : liveGroup) {
      EXPECT_EQ(w.Enabled(id), c.liveEnabled) << id;
      EXPECT_EQ(w.Shown(id), c.liveShown) << id;
    }
    for (int id : hostedGroup) {
      EXPECT_EQ(w.Enabled(id), c.hostedEnabled) << id;
      EXPECT_EQ(w.Shown(id), c.hostedShown) << id;
    }
    EXPECT_TRUE(w.Enabled(1180));
  }
}

TEST_F(LiveTargetPageTest, TheExchangeTypeSwapsTheGroupsInPlaceAndResetsExportIn) {
  // Starts at kind 3 to show the reset. Switching to hosted returns to position 0 instead of
  // keeping the archive, and so does switching back after position 2 was chosen.
  TargetWizard w(3);
  w.Choose(1172, CExportInLiveExchangeTargetPage::kHostedExchange);
  EXPECT_EQ(w.Entries(1180), kHostedEntries);
  EXPECT_EQ(w.Control<QComboBox>(1180)->currentText(), "Office 365 Mailbox");
  EXPECT_TRUE(w.Shown(1177));
  EXPECT_FALSE(w.Shown(1173));
  // Each hosted control sits in the cell of its live counterpart.
  for (auto [hosted, live] : {std::pair{1176, 1183}, {1177, 1173}, {1178, 1174}, {1179, 1175}}) {
    // The grid is taken as the item at index 1 of the parent widget's layout. ASSERT_NE stops the
    // loop if that item is not a grid layout.
    auto* grid = qobject_cast<QGridLayout*>(w.Control<QWidget>(hosted)->parentWidget()->layout()->itemAt(1)->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Cell(*grid, w.Control<QWidget>(hosted)), Cell(*grid, w.Control<QWidget>(live))) << hosted;
  }
  w.Choose(1180, 2);
  w.Choose(1172, CExportInLiveExchangeTargetPage::kLiveExchange);
  EXPECT_EQ(w.Entries(1180), kLiveEntries);
  EXPECT_EQ(w.Control<QComboBox>(1180)->currentText(), "Live Exchange Mailbox");
  EXPECT_TRUE(w.Shown(1173));
  EXPECT_FALSE(w.Shown(1177));
}

// The cases fix the mapping. Choice 1 with Live gives position plus 1, and with hosted position
// plus 4 (1 gives 5). Position -1 falls back to 1 either way. Choice 0 gives position plus 1
// whatever the type, so (0, true, 2) is 3.
TEST_F(LiveTargetPageTest, TheTargetKindComesFromTheChoices) {
  struct Case {
    int logonChoice;
    bool hosted;
    int position;
    int kind;
  } cases[] = {
      {1, false, 0, 1}, {1, false, 1, 2}, {1, false, 2, 3}, {1, false, -1, 1},
      {1, true, 0, 4},  {1, true, 1, 5},  {1, true, 2, 6},  {1, true, -1, 1},
      {0, false, 1, 2}, {0, true, 0, 1},  {0, true, 1, 2},  {0, true, 2, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LiveTargetKind(c.logonChoice, c.hosted, c.position), c.kind)
        << c.logonChoice << " " << c.hosted << " " << c.position;

  // On the page: the profile's default store takes the Exchange kinds whatever the type shows.
  TargetWizard w;
  // Hosted type, profile radio and position 1 still give Exchange public folders. With the profile
  // list cleared, Next refuses, yet the session already holds that kind.
  w.Choose(1172, CExportInLiveExchangeTargetPage::kHostedExchange);
  w.Control<QRadioButton>(1168)->click();
  w.Choose(1180, 1);
  w.Control<QComboBox>(1159)->clear();
  EXPECT_EQ(w.page->OnWizardNext(), ui::kWizardStay);
  EXPECT_EQ(w.page->Session().TargetKind(), CLiveExchangeSession::kExchangePublicFolders);
}

// Each case puts one gap into a fresh wizard and expects exactly one message, the first check that
// fails.
TEST_F(LiveTargetPageTest, NextShowsTheFirstValidationMessageAndStays) {
  struct Case {
    const char* what;
    std::function<void(TargetWizard&)> fill;
    QString message;
  };
  const std::vector<Case> cases = {
      {"no profile", [](TargetWizard& w) {
         w.Control<QRadioButton>(1168)->click();
         w.Control<QComboBox>(1159)->clear();
       }, "Please select a profile name from combo box."},
      {"no hosted user", [](TargetWizard& w) { w.Hosted("", ""); }, "Please enter hosted user name"},
      // The address is checked before the password.
      {"hosted user without @", [](TargetWizard& w) { w.Hosted("alice", ""); }, "Please enter hosted user name" + kExample},
      {"no password", [](TargetWizard& w) { w.Hosted(kAliceAddress, ""); }, "Please enter user password"},
      {"no Exchange name", [](TargetWizard& w) { w.LiveMailbox("", kAliceAddress); }, "Please enter exchange name"},
      {"no mailbox user", [](TargetWizard& w) { w.LiveMailbox("EXCH01", ""); }, "Please enter user logon name" + kExample},
      {"mailbox user without @", [](TargetWizard& w) { w.LiveMailbox("EXCH01", "alice"); }, "Please enter user name" + kExample},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RefusedNext(c.fill), QStringList({c.message}));
  }
}

// Next returns 0 when it moves on. Each logon must leave the root open and the session at the kind
// of its choices. The store name is Alice's mailbox name even for the archive and public-folder
// kinds.
TEST_F(LiveTargetPageTest, EachLogonOpensTheStoreOfItsKind) {
  struct Case {
    const char* what;
    std::function<void(TargetWizard&)> fill;
    int kind;
    const char* storeName;
  };
  const std::vector<Case> cases = {
      {"profile", [](TargetWizard& w) {
         w.Control<QRadioButton>(1168)->click();
         w.Control<QComboBox>(1159)->setCurrentText("Alice Online");
       }, 1, "Mailbox - Alice Archer"},
      {"Live mailbox, archive", [](TargetWizard& w) {
         w.LiveMailbox("EXCH01", kAliceAddress);
         w.Choose(1180, 2);
       }, 3, "Mailbox - Alice Archer"},
      {"hosted, public folders", [](TargetWizard& w) {
         w.Hosted(kAliceAddress, kAlicePassword);
         w.Choose(1180, 1);
       }, 5, "Mailbox - Alice Archer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TargetWizard w;
    c.fill(w);
    EXPECT_EQ(w.page->OnWizardNext(), 0) << Messages().join(" / ").toStdString();
    EXPECT_TRUE(w.page->Session().IsRootOpen());
    EXPECT_EQ(w.page->Session().TargetKind(), c.kind);
    EXPECT_EQ(w.page->Session().GetStoreName(), c.storeName);
  }
  // Checked once after the loop: no case may have shown a message box.
  EXPECT_TRUE(Messages().isEmpty());
}

// Each refusal names what it concerns (the profile, the server, or the word "password") and never
// the password that was typed.
TEST_F(LiveTargetPageTest, AFailedLogonShowsWhyWithoutThePasswordAndStays) {
  struct Case {
    const char* what;
    std::function<void(TargetWizard&)> fill;
    QString shown;  // part of the message
  };
  const QString wrongPassword = QStringLiteral("not-alices-Pa55");
  const std::vector<Case> cases = {
      {"unknown profile", [](TargetWizard& w) {
         w.Control<QRadioButton>(1168)->click();
         w.Control<QComboBox>(1159)->addItem("No Such Profile");
         w.Control<QComboBox>(1159)->setCurrentText("No Such Profile");
       }, "No Such Profile"},
      {"mailbox on another server", [](TargetWizard& w) { w.LiveMailbox("EXCH02", kAliceAddress); }, "EXCH02"},
      {"wrong password", [&](TargetWizard& w) { w.Hosted(kAliceAddress, wrongPassword); }, "password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QStringList shown = RefusedNext(c.fill);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(c.shown)) << shown[0].toStdString();
    EXPECT_FALSE(shown[0].contains(wrongPassword));
  }
}

// The password's letters may occur anywhere in what the logon says: the text is shown whole.
TEST_F(LiveTargetPageTest, AHostedLogonTextIsShownWholeWhereverThePasswordsLettersOccur) {
  // Every password below occurs inside the expected text, which is compared whole. Removing or
  // masking the password's letters from what the logon says would therefore fail.
  const QString unknownUser =
      QStringLiteral("There is no mailbox user \"nobody@fixture.kelvara.test\" in the directory: check the user name.");
  const QString refused = QStringLiteral("The directory refused the user name or password: check both and try again.");
  struct Case {
    const char* where;
    const char* user;
    const char* password;
    QString shown;
  };
  const Case cases[] = {
      {"in the user name", "nobody@fixture.kelvara.test", "nobody", unknownUser},
      {"in the server name", "nobody@fixture.kelvara.test", "kelvara", unknownUser},
      {"in the message", "nobody@fixture.kelvara.test", "mailbox", unknownUser},
      {"a single letter", "nobody@fixture.kelvara.test", "e", unknownUser},
      {"in the user name, known user", kAliceAddress, "alice", refused},
      {"in the message, known user", kAliceAddress, "password", refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const QStringList shown = RefusedNext([&](TargetWizard& w) { w.Hosted(c.user, c.password); });
    EXPECT_EQ(shown, QStringList{c.shown});
  }
}

// Bob has no archive: the page says so, in the organisation's words, and his logon given up
// leaves no store file behind.
TEST_F(LiveTargetPageTest, AnArchiveLogonForAUserWithoutOneSaysWhyAndMakesNoStore) {
  struct Case {
    const char* logon;
    int kind;
    std::function<void(TargetWizard&)> fill;
  };
  const std::vector<Case> cases = {
      {"Live mailbox", 3, [](TargetWizard& w) { w.LiveMailbox("EXCH01", "bob@fixture.kelvara.test"); }},
      {"hosted", 6, [](TargetWizard& w) { w.Hosted("bob@fixture.kelvara.test", "bob-secret"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logon);
    // A fresh organisation per case. Its store folder is listed afterwards for .pst files, and an
    // empty list means the refused logon created none.
    FixtureOrganisation own;
    const qsizetype before = Messages().size();
    // Kinds 3 and 6 are the archive kinds. The position is chosen again after filling, because
    // Hosted switches the type and that resets export-in to position 0.
    TargetWizard w(c.kind);
    c.fill(w);
    w.Choose(1180, 2);
    EXPECT_EQ(w.page->OnWizardNext(), ui::kWizardStay);
    EXPECT_FALSE(w.page->Session().IsLoggedOn());
    EXPECT_EQ(Messages().mid(before), QStringList{"Bob Baker has no archive mailbox."});
    EXPECT_EQ(QDir(own.File().storeFolder).entryList({QStringLiteral("*.pst")}, QDir::Files), QStringList());
  }
}

// A refused Next leaves no session logged on, even after an earlier Next had logged one on. A
// later good Next logs on again, and rejecting the sheet closes it and logs off.
TEST_F(LiveTargetPageTest, ANewNextReplacesTheSessionAndTheClosedSheetKeepsNoneLoggedOn) {
  TargetWizard w;
  w.LiveMailbox("EXCH01", kAliceAddress);
  ASSERT_EQ(w.page->OnWizardNext(), 0);
  const CLiveExchangeSession* first = &w.page->Session();
  EXPECT_TRUE(first->IsLoggedOn());
  w.LiveMailbox("EXCH02", kAliceAddress);
  EXPECT_EQ(w.page->OnWizardNext(), ui::kWizardStay);
  EXPECT_FALSE(w.page->Session().IsLoggedOn());
  w.LiveMailbox("EXCH01", kAliceAddress);
  ASSERT_EQ(w.page->OnWizardNext(), 0);
  EXPECT_TRUE(w.page->Session().IsLoggedOn());
  w.sheet.reject();
  EXPECT_FALSE(w.sheet.isVisible());
  EXPECT_FALSE(w.page->Session().IsLoggedOn());
}

}  // namespace
}  // namespace live_testing
