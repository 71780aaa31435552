// The profile list of the wizard pages and the profile-name dialog, on the fixture
// organisation's profiles.
#include <QComboBox>
#include <QLineEdit>

#include "operations/live/dlg_new_profile_name.h"
#include "operations/live/profile_list.h"
#include "operations/live/tests/live_test_support.h"

namespace live_testing {
namespace {

// The combo's texts in row order, so a whole list can be compared in one check.
QStringList Entries(const QComboBox& combo) {
  QStringList entries;
  for (int i = 0; i < combo.count(); ++i) entries << combo.itemText(i);
  return entries;
}

class ProfileListTest : public LiveWizardTest {
 protected:
  // Types the text into the name dialog and presses OK; a refused name leaves the dialog open,
  // which Cancel then closes.
  int RunNameDialog(const QString& text, QString& name) {
    CDlgNewProfileName dialog;
    WhenDialogOpens<CDlgNewProfileName>([text](CDlgNewProfileName& open) {
      open.findChild<QLineEdit*>(CDlgNewProfileName::kNameEditName)->setText(text);
      open.accept();
      if (open.isVisible()) open.reject();
    });
    // exec runs the callback queued above once the dialog shows. The name is read after exec
    // returns, whether it accepted or was rejected.
    const int result = dialog.exec();
    name = dialog.ProfileName();
    return result;
  }

  // "New" on a list, with the name typed into the dialog and the settings the configuration asks
  // for.
  void NewProfile(QComboBox& combo, QWidget& page, const QString& name) {
    // The settings answer is queued first because creating the profile asks for them while
    // NewProfileInCombo runs.
    dialogs_.AnswerExchangeSettings(ui::ExchangeSettings{QStringLiteral("EXCH01"), QStringLiteral("bob")});
    WhenDialogOpens<CDlgNewProfileName>([name](CDlgNewProfileName& open) {
      open.findChild<QLineEdit*>(CDlgNewProfileName::kNameEditName)->setText(name);
      open.accept();
    });
    NewProfileInCombo(combo, page);
  }
};

TEST_F(ProfileListTest, FillSelectsTheNamedProfileElseTheFirst) {
  struct Case {
    QStringList names;
    QString select;
    QStringList entries;
    QString selected;
  } cases[] = {
      {{"Alice Online", "", "Bob Cached"}, "Bob Cached", {"Alice Online", "Bob Cached"}, "Bob Cached"},
      {{"Alice Online", "Bob Cached"}, "bob cached", {"Alice Online", "Bob Cached"}, "Alice Online"},
      {{"Alice Online", "Bob Cached"}, "", {"Alice Online", "Bob Cached"}, "Alice Online"},
      {{}, "Alice Online", {}, ""},
  };
  QComboBox combo;
  // The combo is reused across the cases, and this stale entry checks that each fill replaces what
  // was there.
  combo.addItem(QStringLiteral("left over"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select.toStdString());
    FillProfileCombo(c.names, combo, c.select);
    EXPECT_EQ(Entries(combo), c.entries);
    EXPECT_EQ(combo.currentText(), c.selected);
  }
}

TEST_F(ProfileListTest, ReloadListsTheProfilesWithTheDefaultSelected) {
  const ProfileNames profiles = ListProfileNames();
  EXPECT_EQ(profiles.names, QStringList({"Alice Online", "Bob Cached"}));
  EXPECT_EQ(profiles.defaultName, "Alice Online");
  QComboBox combo;
  ReloadProfileCombo(combo);
  EXPECT_EQ(Entries(combo), profiles.names);
  EXPECT_EQ(combo.currentText(), "Alice Online");
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(ProfileListTest, TheNameDialogTrimsAndRefusesEmptyAndExistingNames) {
  struct Case {
    const char* typed;
    const char* message;  // none: accepted
    const char* name;     // the name handed back
  } cases[] = {
      {"", "Please Enter Profile Name", ""},
      {"   ", "Please Enter Profile Name", ""},
      {"alice online", "Profile Name Exist", "alice online"},
      {"  BOB CACHED ", "Profile Name Exist", "BOB CACHED"},
      {"  Migration  ", nullptr, "Migration"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const qsizetype before = Messages().size();
    QString name;
    const int result = RunNameDialog(QString::fromUtf8(c.typed), name);
    EXPECT_EQ(name, c.name);
    if (c.message) {
      EXPECT_EQ(result, QDialog::Rejected);
      // mid(before) keeps only the messages this case raised, so earlier cases do not count.
      EXPECT_EQ(Messages().mid(before), QStringList({c.message}));
    } else {
      EXPECT_EQ(result, QDialog::Accepted);
      EXPECT_EQ(Messages().size(), before);
    }
  }
}

TEST_F(ProfileListTest, NewSelectsTheNewProfileAndRemoveAsksThenSelectsTheFirst) {
  QWidget page;
  QComboBox combo(&page);
  ReloadProfileCombo(combo);
  // The blanks around " Migration " are trimmed before the profile is created and listed.
  NewProfile(combo, page, QStringLiteral(" Migration "));
  EXPECT_EQ(Entries(combo), QStringList({"Alice Online", "Bob Cached", "Migration"}));
  EXPECT_EQ(combo.currentText(), "Migration");
  EXPECT_EQ(dialogs_.exchangeSettingsRequests().size(), 1);

  // No keeps the profile.
  dialogs_.AnswerMessage(ui::IDNO);
  RemoveProfileInCombo(combo, page);
  ASSERT_EQ(dialogs_.messages().size(), 1);
  EXPECT_EQ(dialogs_.messages()[0].text, "Are you sure you want to remove \"Migration\" Profile?");
  EXPECT_EQ(dialogs_.messages()[0].caption, "Confirmation");
  EXPECT_EQ(dialogs_.messages()[0].buttons, ui::MessageButtons::YesNo);
  EXPECT_TRUE(ListProfileNames().names.contains("Migration"));
  EXPECT_EQ(combo.currentText(), "Migration");

  dialogs_.AnswerMessage(ui::IDYES);
  RemoveProfileInCombo(combo, page);
  EXPECT_EQ(ListProfileNames().names, QStringList({"Alice Online", "Bob Cached"}));
  EXPECT_EQ(Entries(combo), QStringList({"Alice Online", "Bob Cached"}));
  EXPECT_EQ(combo.currentText(), "Alice Online");
}

TEST_F(ProfileListTest, NewCancelledOrRemoveOnAnEmptyListChangesNothing) {
  QWidget page;
  QComboBox combo(&page);
  ReloadProfileCombo(combo);
  // Selecting the second profile first lets the test see that a cancelled New leaves the selection
  // alone.
  combo.setCurrentIndex(1);
  WhenDialogOpens<CDlgNewProfileName>([](CDlgNewProfileName& open) {
    open.findChild<QLineEdit*>(CDlgNewProfileName::kNameEditName)->setText(QStringLiteral("Never"));
    open.reject();
  });
  NewProfileInCombo(combo, page);
  EXPECT_EQ(ListProfileNames().names, QStringList({"Alice Online", "Bob Cached"}));
  EXPECT_EQ(combo.currentText(), "Bob Cached");
  EXPECT_TRUE(dialogs_.exchangeSettingsRequests().isEmpty());

  QComboBox empty(&page);
  // An empty combo has nothing selected, so Remove does not ask.
  RemoveProfileInCombo(empty, page);
  EXPECT_TRUE(dialogs_.messages().isEmpty());
}

}  // namespace
}  // namespace live_testing
