/*
 * Drives a WizardSheet through pages that record each call the sheet makes to them, then checks
 * the order of those calls and which page is active. Button flags set the Back, Next and Finish
 * buttons at once, while posted flags wait for the event loop. Buttons are found by their object
 * names and clicked as a user would click them. The last test places the sheet over an owner
 * window and widens a page to check that the sheet stays on the screen.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/ui/wizard_sheet.h"

namespace ui {
namespace {

// A page that records what the sheet asks of it and answers Next as told.
class RecordingPage : public WizardPage {
 public:
  // Both the log and the name are held by the page, and the log is shared, so several pages write
  // one sequence.
  RecordingPage(QStringList& log, QString name) : log_(log), name_(std::move(name)) {}
  void OnInitDialog() override { log_ << name_ + ":init"; }
  void OnSetActive() override { log_ << name_ + ":active"; }
  // Returns nextResult, so a test picks the answer to Next; the tests use kWizardStay to keep the
  // sheet on the page and 0 to move on.
  int OnWizardNext() override {
    log_ << name_ + ":next";
    return nextResult;
  }
  int OnWizardBack() override {
    log_ << name_ + ":back";
    return 0;
  }
  bool OnWizardFinish() override {
    log_ << name_ + ":finish";
    return true;
  }
  int nextResult = 0;

 private:
  QStringList& log_;
  QString name_;
};

// The log is declared before the sheet, so it is destroyed after the sheet and outlives anything
// the sheet destroys that writes to it.
struct Sheet {
  QStringList log;
  WizardSheet sheet{QStringLiteral("Caption")};
  RecordingPage* first = new RecordingPage(log, "first");
  RecordingPage* second = new RecordingPage(log, "second");

  Sheet() {
    sheet.AddPage(first);
    sheet.AddPage(second);
  }
  QPushButton* Button(const char* name) { return sheet.findChild<QPushButton*>(name); }
  // A real mouse click, which a disabled button ignores.
  void Click(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }
};

// Back only ever follows its flag. Next shows unless a finish flag is set and is enabled only with
// kWizardNext; the finish flags show Finish, and only kWizardFinish enables it.
TEST(WizardSheet, ButtonFlagsShowAndEnableTheButtons) {
  Sheet s;
  s.sheet.show();
  struct Case {
    int flags;
    bool backEnabled, nextShown, nextEnabled, finishShown, finishEnabled;
  } cases[] = {
      {kWizardNext, false, true, true, false, false},
      {kWizardBack | kWizardNext, true, true, true, false, false},
      {kWizardBack, true, true, false, false, false},
      {kWizardDisabledFinish, false, false, false, true, false},
      {kWizardFinish, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    s.sheet.SetWizardButtons(c.flags);
    EXPECT_EQ(s.Button(kBackButtonName)->isEnabled(), c.backEnabled);
    EXPECT_EQ(s.Button(kNextButtonName)->isVisible(), c.nextShown);
    EXPECT_EQ(s.Button(kNextButtonName)->isEnabled(), c.nextEnabled);
    EXPECT_EQ(s.Button(kFinishButtonName)->isVisible(), c.finishShown);
    EXPECT_EQ(s.Button(kFinishButtonName)->isEnabled(), c.finishEnabled);
  }
}

// Nothing changes until the event loop runs, and then the last posted flags win.
TEST(WizardSheet, PostedButtonsWaitForTheEventLoop) {
  Sheet s;
  s.sheet.SetWizardButtons(kWizardNext);
  s.sheet.PostWizardButtons(kWizardBack | kWizardNext);
  s.sheet.PostWizardButtons(kWizardDisabledFinish);
  EXPECT_EQ(s.sheet.GetWizardButtons(), kWizardNext);
  QCoreApplication::processEvents();
  EXPECT_EQ(s.sheet.GetWizardButtons(), kWizardDisabledFinish);
}

TEST(WizardSheet, PagesInitialiseOnceAndMoveByPosition) {
  Sheet s;
  s.sheet.show();
  EXPECT_EQ(s.sheet.GetActiveIndex(), 0);
  EXPECT_EQ(s.sheet.GetPageAs<RecordingPage>(1), s.second);
  EXPECT_EQ(s.sheet.GetPage(2), nullptr);
  EXPECT_EQ(s.first->Sheet(), &s.sheet);

  s.sheet.SetWizardButtons(kWizardBack | kWizardNext);
  s.first->nextResult = kWizardStay;
  s.Click(kNextButtonName);
  EXPECT_EQ(s.sheet.GetActiveIndex(), 0);
  s.first->nextResult = 0;
  s.Click(kNextButtonName);
  EXPECT_EQ(s.sheet.GetActiveIndex(), 1);
  s.Click(kBackButtonName);
  s.Click(kNextButtonName);
  // Stay logs a "first:next" and moves nowhere. Each page is initialised only the first time it
  // shows, so going back to the first page logs only "first:active", and showing the second page
  // again logs no second init.
  EXPECT_EQ(s.log, (QStringList{"first:init", "first:active", "first:next", "first:next", "second:init",
                                "second:active", "second:back", "first:active", "first:next", "second:active"}));
}

// A sheet of its own type, as pages reach the sheet's other pages through it.
class TypedSheet : public WizardSheet {
 public:
  using WizardSheet::WizardSheet;
};

// SheetAs gives null when the sheet is of another type, and also when the page is in no sheet.
TEST(WizardSheet, PagesReachTheirSheetAndEachOtherByType) {
  Sheet s;
  QStringList otherLog;
  TypedSheet typed{QStringLiteral("Typed")};
  auto* stranger = new RecordingPage(otherLog, "stranger");
  typed.AddPage(stranger);
  EXPECT_EQ(s.first->SheetAs<WizardSheet>(), &s.sheet);
  EXPECT_EQ(s.first->SheetAs<TypedSheet>(), nullptr);
  EXPECT_EQ(stranger->SheetAs<TypedSheet>(), &typed);
  EXPECT_EQ(RecordingPage(otherLog, "loose").SheetAs<WizardSheet>(), nullptr);

  s.sheet.show();
  s.log.clear();
  EXPECT_TRUE(s.sheet.SetActivePage(s.second));
  EXPECT_EQ(s.sheet.GetActiveIndex(), 1);
  // A page the sheet does not hold, or none, leaves the sheet where it is.
  EXPECT_FALSE(s.sheet.SetActivePage(stranger));
  EXPECT_FALSE(s.sheet.SetActivePage(static_cast<WizardPage*>(nullptr)));
  EXPECT_EQ(s.sheet.GetActiveIndex(), 1);
  // Only the move to the second page is logged; the refused moves call no page.
  EXPECT_EQ(s.log, (QStringList{"second:init", "second:active"}));
  EXPECT_TRUE(otherLog.isEmpty());
}

TEST(WizardSheet, DisabledButtonsDoNothingAndFinishAccepts) {
  Sheet s;
  s.sheet.show();
  s.sheet.SetWizardButtons(0);
  // click() does nothing on a disabled button, so the sheet stays on page 0.
  s.sheet.findChild<QPushButton*>(kNextButtonName)->click();
  EXPECT_EQ(s.sheet.GetActiveIndex(), 0);
  s.sheet.SetWizardButtons(kWizardFinish);
  // Finish asks the page, then accepts and hides the dialog.
  s.Click(kFinishButtonName);
  EXPECT_EQ(s.sheet.result(), QDialog::Accepted);
  EXPECT_TRUE(s.log.contains("first:finish"));
  EXPECT_FALSE(s.sheet.isVisible());
}

// A page whose content is wider than an empty sheet, and may widen later (a long path, say).
class WidePage : public WizardPage {
 public:
  // The content is made only when the sheet initialises the page, so content stays null until the
  // sheet has shown it.
  void OnInitDialog() override {
    content = new QLabel(QStringLiteral("Content"), this);
    content->setMinimumWidth(500);
    (new QVBoxLayout(this))->addWidget(content);
  }
  QLabel* content = nullptr;
};

// The sheet opens centred over the window it belongs to (the one it is told, else the window in
// use), at the size its first page needs; however far a page widens it later, it stays on the
// screen with its buttons in view.
TEST(WizardSheet, OpensCentredOverItsOwnerAndStaysOnTheScreenAsItWidens) {
  // The owner is made the active window, so the run without OpenOver still has a window to centre
  // over.
  for (const bool toldItsOwner : {true, false}) {
    SCOPED_TRACE(toldItsOwner ? "told its owner" : "over the window in use");
    QWidget owner;
    const QRect room = owner.screen()->availableGeometry();
    // On a 1024x768 room at the origin the owner is 768x576 at (40,40).
    owner.setGeometry(room.left() + 40, room.top() + 40, room.width() * 3 / 4, room.height() * 3 / 4);
    owner.show();
    QApplication::setActiveWindow(&owner);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    WizardSheet sheet{QStringLiteral("Caption")};
    auto* page = new WidePage;
    sheet.AddPage(page);
    if (toldItsOwner) sheet.OpenOver(&owner);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_GE(page->width(), 500);
    const QPoint offCentre = sheet.frameGeometry().center() - owner.frameGeometry().center();
    // Within two pixels, which allows for rounding when halving the sizes.
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << ", " << offCentre.y();

    // Past the screen's right edge where it stands, not wider than the screen.
    page->content->setMinimumWidth(room.width() * 7 / 8);
    // Gives the layout and the window manager time to answer the resize.
    QTest::qWait(50);
    EXPECT_TRUE(room.contains(sheet.frameGeometry()))
        << sheet.frameGeometry().x() << " " << sheet.frameGeometry().width() << " of " << room.width();
    QPushButton* cancel = sheet.CancelButton();
    // The Cancel button's rectangle, taken in screen coordinates, must lie inside the room too.
    EXPECT_TRUE(room.contains(QRect(cancel->mapToGlobal(QPoint(0, 0)), cancel->size())));
  }
}

}  // namespace
}  // namespace ui
