// The multiple-mailbox wizard's target, profile and mapping pages over the fixture organisation:
// what each page refuses, how each listing path fills the mapping page, the automatic mapping,
// the pick list, typed names and Validate Target.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <functional>
#include <iterator>
#include <optional>

#include "app/binding/mail_dll_loader.h"
#include "model/item/item.h"
#include "operations/multi/dlg_map_mailboxes.h"
#include "operations/multi/multi_status_page.h"
#include "operations/run/tests/scripted_run_reader.h"
#include "targets/tests/target_test_support.h"
#include "operations/multi/multi_mapping_page.h"
#include "operations/multi/multi_profile_page.h"
#include "operations/multi/multi_sheet.h"
#include "operations/multi/multi_sheet_pages.h"
#include "operations/multi/multi_target_page.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"
#include "operations/source/tests/test_support.h"
#include "common/file_lock.h"
#include "platform/outlook/register.h"
#include "platform/profman/register.h"
#include "platform/ui/scripted_dialog_service.h"
#include "platform/ui/testing/cut_headers.h"
#include "tools/organisation/testing/fixture_organisation.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using Mapping = CExportMultipleMailboxInLiveMappingPage;
using TargetPage = CExportMultipleMailboxInLiveTargetPage;
using ProfilePage = CExportMultipleMailboxInLiveProfilePage;
using organisation::testing::FixtureOrganisation;

const QString kDomain = QStringLiteral("fixture.kelvara.test");

class MultiWizardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    outlook::Register();
    profman::Register();
    FixtureOrganisation::Shared();
  }

  void SetUp() override {
    for (const char* name : {"Mailbox - Alice Archer", "Bob Baker", "Nobody"}) {
      QTreeWidgetItem* mailbox = main_.AddMailbox(name);
      main_.AddFolder(mailbox, "Inbox");
    }
    main_.setCurrentItem(main_.root()->child(0));
    sheet_ = std::make_unique<CExportMultipleMailboxInLiveSheet>(QStringLiteral(ADSI_LIBRARY));
    sheet_->SetMainWindow(main_.Links());
    sheet_->show();
    HandlePostedMessages();
    Next();
    ASSERT_EQ(sheet_->GetActiveIndex(), kMultiTargetPagePosition);
  }
  void TearDown() override { sheet_.reset(); }

  TargetPage& Target() const { return *sheet_->TargetPage(); }
  ProfilePage& Profile() const { return *sheet_->ProfilePage(); }
  Mapping& Map() const { return *sheet_->MappingPage(); }
  void Next() {
    sheet_->findChild<QPushButton*>(ui::kNextButtonName)->click();
    HandlePostedMessages();
  }
  void Back() {
    sheet_->findChild<QPushButton*>(ui::kBackButtonName)->click();
    HandlePostedMessages();
  }
  QStringList Messages() const { return dialogs_.messageTexts(); }

  // Through the profile path to the mapping page.
  void ListFromProfile(int listing, const QString& profile = QStringLiteral("Alice Online")) {
    Target().ProfileRadio()->click();
    Target().ProfileCombo()->setCurrentText(profile);
    Target().ListingCombo()->setCurrentIndex(listing);
    Next();
  }
  // Through the directory path to the profile page.
  void ListFromDirectory() {
    Target().DirectoryRadio()->click();
    Target().DomainEdit()->setText(kDomain);
    Target().UserNameEdit()->setText(QStringLiteral("alice@") + kDomain);
    Target().PasswordEdit()->setText(QStringLiteral("alice-secret"));
    Next();
  }

  // "source -> target|validation" per row, "*" when the row holds a mailbox record.
  QStringList Rows() const {
    QStringList rows;
    QTreeWidget* grid = Map().Grid();
    for (int index = 0; index < grid->topLevelItemCount(); ++index) {
      const QTreeWidgetItem* row = grid->topLevelItem(index);
      rows << row->text(Mapping::kSourceMailboxColumn) + " -> " + row->text(Mapping::kTargetMailboxColumn) +
                  (Mapping::TargetMailbox(row) ? "*" : "") + "|" + row->text(Mapping::kValidationColumn);
    }
    return rows;
  }
  QTreeWidgetItem* Row(int index) const { return Map().Grid()->topLevelItem(index); }

  FakeMainFolderTree main_;
  ui::ScriptedDialogService dialogs_;
  ui::ScopedDialogService useDialogs_{dialogs_};
  std::unique_ptr<CExportMultipleMailboxInLiveSheet> sheet_;
};

struct TargetCheck {
  bool directory;
  const char* domain;
  const char* user;
  const char* password;
  const char* message;
};

TEST_F(MultiWizardTest, TargetPageRefusesIncompleteInput) {
  const TargetCheck checks[] = {
      {true, "", "alice", "x", "Please Enter Domain Name"},
      {true, "fixture.kelvara.test", "", "x",
       "Please enter user logon name.(for examlple: administrator@example.com)"},
      {true, "fixture.kelvara.test", "alice", "", "Please Enter Password"},
      {false, "", "", "", "Please Select a profile"},
  };
  for (const TargetCheck& check : checks) {
    (check.directory ? Target().DirectoryRadio() : Target().ProfileRadio())->click();
    Target().DomainEdit()->setText(check.domain);
    Target().UserNameEdit()->setText(check.user);
    Target().PasswordEdit()->setText(check.password);
    if (!check.directory) Target().ProfileCombo()->clear();
    Next();
    EXPECT_EQ(Messages().value(Messages().size() - 1), check.message);
    EXPECT_EQ(sheet_->GetActiveIndex(), kMultiTargetPagePosition) << check.message;
  }
  EXPECT_EQ(Messages().size(), 4);
}

TEST_F(MultiWizardTest, AProfileThatIsNotOnlineOrAFailedDirectoryLogonKeepsThePage) {
  Target().ProfileCombo()->addItem(QStringLiteral("Ghost"));
  ListFromProfile(0, QStringLiteral("Ghost"));
  EXPECT_EQ(Messages().value(0), "Selected Profile \"Ghost\" is not a online profile. Please select anather Profile");
  Target().PasswordEdit()->setText(QStringLiteral("wrong"));
  Target().DirectoryRadio()->click();
  Target().DomainEdit()->setText(kDomain);
  Target().UserNameEdit()->setText(QStringLiteral("alice@") + kDomain);
  Next();
  ASSERT_EQ(Messages().size(), 2);
  EXPECT_FALSE(Messages()[1].isEmpty());
  EXPECT_EQ(sheet_->GetActiveIndex(), kMultiTargetPagePosition);
}

struct ListingCase {
  int listing;
  QStringList rows;
};

TEST_F(MultiWizardTest, EachProfileListingFillsTheMappingPageAndMapsByName) {
  const ListingCase cases[] = {
      {TargetPage::kAddressBookListing,
       {"Bob Baker -> Bob Baker*|", "Mailbox - Alice Archer -> Alice Archer*|", "Nobody -> |"}},
      {TargetPage::kServerListing, {"Bob Baker -> Bob Baker*|", "Mailbox - Alice Archer -> Alice Archer*|", "Nobody -> |"}},
      // The profile's own stores, by their display names, which keep their "Mailbox - ": a source
      // of the same name maps to its store, a source named without it does not.
      {TargetPage::kStoresListing,
       {"Bob Baker -> |", "Mailbox - Alice Archer -> Mailbox - Alice Archer*|", "Nobody -> |"}},
  };
  for (const ListingCase& c : cases) {
    ListFromProfile(c.listing);
    ASSERT_EQ(sheet_->GetActiveIndex(), kMultiMappingPagePosition) << c.listing << " " << Messages().join('/').toStdString();
    EXPECT_EQ(Rows(), c.rows) << "listing " << c.listing;
    ASSERT_NE(Map().TargetServer(), nullptr);
    EXPECT_EQ(Map().TargetServer()->name, "EXCH01");
    Back();
    ASSERT_EQ(sheet_->GetActiveIndex(), kMultiTargetPagePosition);
  }
}

TEST_F(MultiWizardTest, TheDirectoryPathLogsOnThroughTheProfilePageAndFillsTheMappingPage) {
  ListFromDirectory();
  ASSERT_EQ(sheet_->GetActiveIndex(), kMultiProfilePagePosition) << Messages().join('/').toStdString();
  QStringList servers;
  for (int i = 0; i < Profile().ServerCombo()->count(); ++i) servers << Profile().ServerCombo()->itemText(i);
  EXPECT_EQ(servers, QStringList({"EXCH01", "EXCH02"}));
  // Back and forward again lists each server once.
  Back();
  Next();
  ASSERT_EQ(sheet_->GetActiveIndex(), kMultiProfilePagePosition);
  EXPECT_EQ(Profile().ServerCombo()->count(), 2);
  Profile().ServerCombo()->setCurrentIndex(1);
  Profile().FillMailboxCombo();
  QStringList mailboxes;
  for (int i = 0; i < Profile().MailboxCombo()->count(); ++i) mailboxes << Profile().MailboxCombo()->itemText(i);
  mailboxes.sort();
  EXPECT_EQ(mailboxes, QStringList({"Carol Chen", "Star (*) Gazer", "Starling Bird"}));

  Profile().ExistingProfileRadio()->click();
  Profile().ProfileCombo()->setCurrentText(QStringLiteral("Alice Online"));
  Next();
  ASSERT_EQ(sheet_->GetActiveIndex(), kMultiMappingPagePosition) << Messages().join('/').toStdString();
  EXPECT_EQ(Rows(), QStringList({"Bob Baker -> Bob Baker*|", "Mailbox - Alice Archer -> Alice Archer*|", "Nobody -> |"}));
  // Back from the mapping page goes to the profile page on this path.
  Back();
  EXPECT_EQ(sheet_->GetActiveIndex(), kMultiProfilePagePosition);
}

TEST_F(MultiWizardTest, TheDirectoryPathLogsOnAsAListedMailbox) {
  ListFromDirectory();
  ASSERT_EQ(sheet_->GetActiveIndex(), kMultiProfilePagePosition) << Messages().join('/').toStdString();
  Profile().NewProfileRadio()->click();
  Profile().ServerCombo()->setCurrentIndex(0);
  Profile().FillMailboxCombo();
  Profile().MailboxCombo()->setCurrentText(QStringLiteral("Bob Baker"));
  Next();
  ASSERT_EQ(sheet_->GetActiveIndex(), kMultiMappingPagePosition) << Messages().join('/').toStdString();
  EXPECT_EQ(Rows(), QStringList({"Bob Baker -> Bob Baker*|", "Mailbox - Alice Archer -> Alice Archer*|", "Nobody -> |"}));
}

struct ProfileCheck {
  bool existing;
  QStringList servers;
  QStringList mailboxes;
  const char* message;
};

TEST_F(MultiWizardTest, ProfilePageRefusesIncompleteInput) {
  ListFromDirectory();
  ASSERT_EQ(sheet_->GetActiveIndex(), kMultiProfilePagePosition);
  const ProfileCheck checks[] = {
      {false, {}, {}, "Please Select a Mailbox Name"},
      {false, {}, {"Alice Archer"}, "Please Select a Exchange Name"},
      {false, {"EXCH01"}, {}, "Please Select a Mailbox Name"},
      {true, {}, {}, "Please Select a profile"},
  };
  for (const ProfileCheck& check : checks) {
    (check.existing ? Profile().ExistingProfileRadio() : Profile().NewProfileRadio())->click();
    Profile().ServerCombo()->clear();
    Profile().ServerCombo()->addItems(check.servers);
    Profile().MailboxCombo()->clear();
    Profile().MailboxCombo()->addItems(check.mailboxes);
    if (check.existing) Profile().ProfileCombo()->clear();
    Next();
    EXPECT_EQ(Messages().value(Messages().size() - 1), check.message);
    EXPECT_EQ(sheet_->GetActiveIndex(), kMultiProfilePagePosition);
  }
}

TEST_F(MultiWizardTest, MapMailboxPicksFromTheTargetServersMailboxes) {
  ListFromProfile(TargetPage::kAddressBookListing);
  ASSERT_EQ(sheet_->GetActiveIndex(), kMultiMappingPagePosition);
  Map().OnMapMailbox();
  EXPECT_EQ(Messages().value(0), "Please select at lease one mailboxe");

  Map().Grid()->setCurrentItem(Row(2));
  QStringList listed;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<CDlgMapMailboxes*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < dialog->Grid()->topLevelItemCount(); ++i)
      listed << dialog->Grid()->topLevelItem(i)->text(0) + "|" + dialog->Grid()->topLevelItem(i)->text(1);
    // Every name and address whole, and every column in view.
    const QStringList cut = ui::testing::CutCells(*dialog->Grid());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
    EXPECT_EQ(dialog->Grid()->horizontalScrollBar()->maximum(), 0);
    dialog->Grid()->clearSelection();
    dialog->OnOK();
    for (int i = 0; i < dialog->Grid()->topLevelItemCount(); ++i)
      if (dialog->Grid()->topLevelItem(i)->text(0) == QString::fromUtf8("Zoë Ølund"))
        dialog->Grid()->setCurrentItem(dialog->Grid()->topLevelItem(i));
    dialog->OnOK();
  });
  Map().OnMapMailbox();
  EXPECT_EQ(Messages().value(1), "Please select at least one mailbox.");
  listed.sort();
  EXPECT_EQ(listed, QStringList({"Alice Archer|alice@fixture.kelvara.test", "Bob Baker|bob@fixture.kelvara.test",
                                 "Carol Chen|carol@fixture.kelvara.test", "Star (*) Gazer|star@fixture.kelvara.test",
                                 "Starling Bird|starling@fixture.kelvara.test",
                                 QString::fromUtf8("Zoë Ølund|zoe@fixture.kelvara.test")}));
  EXPECT_EQ(Rows().value(2), QString::fromUtf8("Nobody -> Zoë Ølund*|"));
}

struct TypedCase {
  const char* typed;
  bool onValidate;  // else on Next
  const char* row;  // the row's mapping afterwards
};

// Validate Target and Next go by one rule: a name with the "Mailbox - " that stores show before
// their owner's name maps on both, and so does the bare name.
TEST_F(MultiWizardTest, TypedNamesAreMappedAlikeOnValidateAndOnNext) {
  const TypedCase cases[] = {
      {"  bob BAKER ", false, "Nobody -> Bob Baker*|"},
      {"  bob BAKER ", true, "Nobody -> Bob Baker*|Valid"},
      {"Mailbox - Bob Baker", true, "Nobody -> Bob Baker*|Valid"},
      {"Mailbox - Bob Baker", false, "Nobody -> Bob Baker*|"},
      {"mailbox -bob baker", false, "Nobody -> Bob Baker*|"},
      {"Nobody Known", false, "Nobody -> Nobody Known|"},
      {"Nobody Known", true, "Nobody -> Nobody Known|Invalid: no target mailbox is named \"Nobody Known\"."},
      {"Mailbox - ", true, "Nobody -> Mailbox - |Invalid: no target mailbox is named \"Mailbox -\"."},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.onValidate ? " on Validate" : " on Next"));
    ListFromProfile(TargetPage::kAddressBookListing);
    ASSERT_EQ(sheet_->GetActiveIndex(), kMultiMappingPagePosition);
    Row(2)->setText(Mapping::kTargetMailboxColumn, c.typed);
    if (c.onValidate) {
      Map().OnValidateTarget();
      EXPECT_EQ(Rows().value(2), c.row);
    } else {
      Next();
      EXPECT_EQ(sheet_->GetActiveIndex(), kMultiFilterPagePosition);
      EXPECT_EQ(Rows().value(2), c.row);
      Back();
    }
    Back();
    ASSERT_EQ(sheet_->GetActiveIndex(), kMultiTargetPagePosition);
  }
}

// A validated row whose target name is then edited no longer says "Valid" nor holds the mailbox
// it was validated with; an edit that leaves the name as it was keeps both.
TEST_F(MultiWizardTest, EditingAValidatedTargetNameClearsItsStatusAtOnce) {
  const struct {
    const char* edited;
    const char* row;          // at once after the edit
    const char* revalidated;  // after Validate Target again
  } cases[] = {
      {"Nobody Here", "Bob Baker -> Nobody Here|", "Bob Baker -> Nobody Here|Invalid: no target mailbox is named \"Nobody Here\"."},
      {"Carol Chen", "Bob Baker -> Carol Chen|", "Bob Baker -> Carol Chen*|Valid"},
      {"", "Bob Baker -> |", "Bob Baker -> |Invalid"},
      {"Bob Baker", "Bob Baker -> Bob Baker*|Valid", "Bob Baker -> Bob Baker*|Valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edited);
    ListFromProfile(TargetPage::kAddressBookListing);
    ASSERT_EQ(sheet_->GetActiveIndex(), kMultiMappingPagePosition);
    Map().OnValidateTarget();
    ASSERT_EQ(Rows().value(0), "Bob Baker -> Bob Baker*|Valid");
    Row(0)->setText(Mapping::kTargetMailboxColumn, c.edited);
    EXPECT_EQ(Rows().value(0), c.row);
    EXPECT_EQ(Row(0)->toolTip(Mapping::kValidationColumn).isEmpty(), QString(c.row).endsWith('|'));
    Map().OnValidateTarget();
    EXPECT_EQ(Rows().value(0), c.revalidated);
    Back();
    ASSERT_EQ(sheet_->GetActiveIndex(), kMultiTargetPagePosition);
  }
}

TEST_F(MultiWizardTest, NextMapsEveryRowAsItNowReadsNotOnlyTheFirstMappedOne) {
  ListFromProfile(TargetPage::kAddressBookListing);
  ASSERT_EQ(sheet_->GetActiveIndex(), kMultiMappingPagePosition);
  Row(1)->setText(Mapping::kTargetMailboxColumn, QString::fromUtf8("Zoë Ølund"));
  Next();
  ASSERT_EQ(sheet_->GetActiveIndex(), kMultiFilterPagePosition);
  ASSERT_NE(Mapping::TargetMailbox(Row(1)), nullptr);
  EXPECT_EQ(Mapping::TargetMailbox(Row(1))->field[ST_MAILBOX_DETAIL::kDisplayName], QString::fromUtf8("Zoë Ølund"));
}

// Next without a single row that has a target keeps the page and says why: no target at all, or
// a typed name (the first one) that matches no mailbox of the target server.
TEST_F(MultiWizardTest, NextWithoutAnyMappedRowSaysWhyItStays) {
  const struct {
    QStringList typed;
    QString said;
  } cases[] = {
      {{"", "", ""}, "No source mailbox has a target mailbox yet."},
      {{"", "  Nobody Known ", "Mailbox - Nobody Else"}, "The target server has no mailbox named \"Nobody Known\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.join('|').toStdString());
    ListFromProfile(TargetPage::kAddressBookListing);
    ASSERT_EQ(sheet_->GetActiveIndex(), kMultiMappingPagePosition);
    for (int index = 0; index < 3; ++index) Row(index)->setText(Mapping::kTargetMailboxColumn, c.typed[index]);
    const int before = Messages().size();
    Next();
    EXPECT_EQ(sheet_->GetActiveIndex(), kMultiMappingPagePosition);
    ASSERT_EQ(Messages().size(), before + 1);
    EXPECT_TRUE(Messages().last().startsWith(c.said)) << Messages().last().toStdString();
    Back();
    ASSERT_EQ(sheet_->GetActiveIndex(), kMultiTargetPagePosition);
  }
}

// A checked source whose target name, edited after Validate Target, names no mailbox keeps the page
// at Next and says why, though other rows are mapped; the same name on an unchecked source, which
// the run leaves out, does not.
TEST_F(MultiWizardTest, NextStaysForACheckedSourceWhoseTypedTargetNamesNoMailbox) {
  const struct {
    const char* name;
    int row;  // Bob (unchecked), Alice (checked), Nobody (unchecked)
    bool stays;
  } cases[] = {{"the checked source", 1, true}, {"an unchecked source", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListFromProfile(TargetPage::kAddressBookListing);
    ASSERT_EQ(sheet_->GetActiveIndex(), kMultiMappingPagePosition);
    Map().OnValidateTarget();
    Row(c.row)->setText(Mapping::kTargetMailboxColumn, QStringLiteral("Nobody Here"));
    ASSERT_TRUE(Row(c.row)->text(Mapping::kValidationColumn).isEmpty());
    const int before = Messages().size();
    Next();
    if (c.stays) {
      EXPECT_EQ(sheet_->GetActiveIndex(), kMultiMappingPagePosition);
      ASSERT_EQ(Messages().size(), before + 1);
      EXPECT_TRUE(Messages().last().startsWith("The target server has no mailbox named \"Nobody Here\"."))
          << Messages().last().toStdString();
    } else {
      EXPECT_EQ(sheet_->GetActiveIndex(), kMultiFilterPagePosition);
      EXPECT_EQ(Messages().size(), before);
      Back();
    }
    Back();
    ASSERT_EQ(sheet_->GetActiveIndex(), kMultiTargetPagePosition);
  }
}

TEST_F(MultiWizardTest, ValidateTargetShowsValidInvalidOrTheSessionsError) {
  ListFromProfile(TargetPage::kAddressBookListing);
  ASSERT_EQ(sheet_->GetActiveIndex(), kMultiMappingPagePosition);
  // A mailbox the directory lists but whose store cannot be opened.
  auto ghost = std::make_unique<ST_MAILBOX_DETAIL>();
  ghost->field[ST_MAILBOX_DETAIL::kDisplayName] = QStringLiteral("Ghost");
  ghost->field[ST_MAILBOX_DETAIL::kAddress] = QStringLiteral("/o=Nowhere/cn=ghost");
  ST_MAILBOX_DETAIL* ghostRecord = ghost.get();
  Map().TargetServer()->mailboxes->push_back(std::move(ghost));
  Row(0)->setText(Mapping::kTargetMailboxColumn, QStringLiteral("Ghost"));

  Map().OnValidateTarget();
  // What the session says of that mailbox when asked again.
  QString expected;
  ASSERT_FALSE(Target().Session()->OpenTargetMailbox(ghostRecord, expected));
  if (expected.isEmpty()) expected = QStringLiteral("Invalid");
  EXPECT_EQ(Rows(), QStringList({"Bob Baker -> Ghost*|" + expected, "Mailbox - Alice Archer -> Alice Archer*|Valid",
                                 "Nobody -> |Invalid"}));
  const QStringList cut = ui::testing::CutCells(*Map().Grid());
  EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
  EXPECT_EQ(Row(0)->toolTip(Mapping::kValidationColumn), expected);
}

// A typed name that matches no mailbox is invalid, with the reason, and the row no longer holds
// the mailbox it was mapped to before.
TEST_F(MultiWizardTest, ValidateTargetCallsATypedNameThatMatchesNoMailboxInvalid) {
  ListFromProfile(TargetPage::kAddressBookListing);
  ASSERT_EQ(sheet_->GetActiveIndex(), kMultiMappingPagePosition);
  ASSERT_NE(Mapping::TargetMailbox(Row(0)), nullptr);
  Row(0)->setText(Mapping::kTargetMailboxColumn, QStringLiteral("Nobody Here"));
  Map().OnValidateTarget();
  EXPECT_EQ(Rows().value(0), "Bob Baker -> Nobody Here|Invalid: no target mailbox is named \"Nobody Here\".");
}

TEST_F(MultiWizardTest, ANewListingLeavesNoMappingPointingIntoTheDirectoryItFreed) {
  ListFromProfile(TargetPage::kAddressBookListing);
  ASSERT_EQ(sheet_->GetActiveIndex(), kMultiMappingPagePosition);
  ASSERT_NE(Mapping::TargetMailbox(Row(0)), nullptr);
  Back();
  // The listing frees the profile directory, then the logon fails.
  Target().ProfileCombo()->addItem(QStringLiteral("Ghost"));
  ListFromProfile(TargetPage::kAddressBookListing, QStringLiteral("Ghost"));
  ASSERT_EQ(sheet_->GetActiveIndex(), kMultiTargetPagePosition);
  EXPECT_EQ(Map().TargetServer(), nullptr);
  for (int index = 0; index < 3; ++index) EXPECT_EQ(Mapping::TargetMailbox(Row(index)), nullptr) << index;
  // Validating what is left opens nothing freed.
  Map().OnValidateTarget();
  EXPECT_EQ(Rows().value(0), "Bob Baker -> Bob Baker|Invalid");
}

// The run: Bob Baker's and Alice's Inboxes into their own mailboxes, and Nobody's into a mailbox
// that cannot be opened, in tree order Bob, Alice, Nobody; Mailwright builds each item as a mail
// whose subject names it.
class MultiRunTest : public MultiWizardTest {
 protected:
  void SetUp() override {
    MultiWizardTest::SetUp();
    ASSERT_TRUE(temp_.isValid());
    QString errorText;
    ASSERT_TRUE(builder_.OpenPSTSession(errorText)) << errorText.toStdString();
    reader_.fetch = [](const QString& id, bool, CQvGWItem* item, QString&) {
      item->propertySet->AddProperty(0x001A, mapi::PropType::Unicode, QStringLiteral("IPM.Note"), {});
      item->propertySet->AddProperty(0x0037, mapi::PropType::Unicode, QStringLiteral("run-m ") + id, {});
      item->propertySet->AddProperty(0x1000, mapi::PropType::Unicode, QStringLiteral("Body of ") + id, {});
      // A sender, so that readers that export mail see a mail message.
      item->propertySet->AddProperty(0x0C1A, mapi::PropType::Unicode, QStringLiteral("Gill Wise"), {});
      item->propertySet->AddProperty(0x0042, mapi::PropType::Unicode, QStringLiteral("Gill Wise"), {});
      return true;
    };
    reader_.folders = {{"Bob Baker<<GWTAG>>Inbox", {"b1", "b2"}},
                       {"Mailbox - Alice Archer<<GWTAG>>Inbox", {"a1"}},
                       {"Nobody<<GWTAG>>Inbox", {"n1"}}};
    QTreeWidgetItem* root = sheet_->FolderPage()->Tree().GetRootItem();
    for (int i = 0; i < root->childCount(); ++i) root->child(i)->child(0)->setCheckState(0, Qt::Checked);
    sheet_->StatusPage()->SetReader(&reader_);
    sheet_->StatusPage()->SetBuilder(&builder_);
  }

  // Nobody's row names a mailbox the directory lists but whose store cannot be opened.
  void MapNobodyToGhost() {
    auto ghost = std::make_unique<ST_MAILBOX_DETAIL>();
    ghost->field[ST_MAILBOX_DETAIL::kDisplayName] = QStringLiteral("Ghost");
    ghost->field[ST_MAILBOX_DETAIL::kAddress] = QStringLiteral("/o=Nowhere/cn=ghost");
    Map().TargetServer()->mailboxes->push_back(std::move(ghost));
    Row(2)->setText(Mapping::kTargetMailboxColumn, QStringLiteral("Ghost"));
  }

  void Run(const std::function<void()>& mapRows) {
    ListFromProfile(TargetPage::kAddressBookListing);
    ASSERT_EQ(sheet_->GetActiveIndex(), kMultiMappingPagePosition) << Messages().join('/').toStdString();
    mapRows();
    Next();
    ASSERT_EQ(sheet_->GetActiveIndex(), kMultiFilterPagePosition);
    // No folder mapping: this run would not apply one.
    sheet_->FilterPage()->findChild<QAbstractButton*>(QStringLiteral("ctl1170"))->click();
    Next();
    ASSERT_EQ(sheet_->GetActiveIndex(), kMultiStatusPagePosition) << Messages().join('/').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet_->StatusPage()->IsCompleted(); }, 60000));
    HandlePostedMessages();
    grid_ = Grid();
    // The run's grid keeps its width: what it cuts, its tooltips hold.
    cutCells_ = ui::testing::CutCells(*sheet_->StatusPage()->Grid(), true);
    seen_ = sheet_->StatusPage()->ItemsSeen();
    // The stores as a crash of Tidemark right after the result would leave them.
    for (const char* account : {"bob", "alice"}) {
      QFile::remove(AtResult(account));
      if (QFile::exists(StoreFile(account))) QFile::copy(StoreFile(account), AtResult(account));
    }
    // The stores are written out once the wizard's session is gone.
    sheet_->findChild<QPushButton*>(ui::kFinishButtonName)->click();
    sheet_.reset();
  }

  // Each group's text, then its rows indented.
  QStringList Grid() const {
    QStringList lines;
    QTreeWidget* grid = sheet_->StatusPage()->Grid();
    for (int g = 0; g < grid->topLevelItemCount(); ++g) {
      const QTreeWidgetItem* group = grid->topLevelItem(g);
      lines << group->text(0);
      for (int r = 0; r < group->childCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c) cells << group->child(r)->text(c);
        lines << "  " + cells.join('|');
      }
    }
    return lines;
  }

  static QString StoreFile(const QString& account) {
    return FixtureOrganisation::Shared().File().storeFolder + QStringLiteral("/mailbox-%1.pst").arg(account);
  }
  QString AtResult(const QString& account) const { return temp_.filePath(QStringLiteral("at-result-%1.pst").arg(account)); }
  static QString AllText(const QString& folder) {
    QString text;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      QFile file(it.next());
      if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
    }
    return text;
  }

  QTemporaryDir temp_;
  CMailDllLoader builder_{qEnvironmentVariable("TIDEMARK_BIN_DIR") + QStringLiteral("/Mailwright.Dll"), temp_.path()};
  ScriptedRunReader reader_;
  QStringList grid_;
  QStringList cutCells_;
  int seen_ = -1;
};

TEST_F(MultiRunTest, EachMappedMailboxGoesIntoItsTargetAndATargetThatCannotBeOpenedHasItsOwnRow) {
  Run([this] {
    MapNobodyToGhost();
    // Typed as Bob's store shows its name.
    Row(0)->setText(Mapping::kTargetMailboxColumn, QStringLiteral("Mailbox - Bob Baker"));
  });
  const QStringList& grid = grid_;
  ASSERT_EQ(grid.size(), 7) << grid.join('\n').toStdString();
  EXPECT_TRUE(grid[0].startsWith("From Source \"Bob Baker\" To Target\"")) << grid[0].toStdString();
  EXPECT_EQ(grid[1], "  Inbox|Inbox|2|2|0|0|Completed");
  EXPECT_TRUE(grid[2].startsWith("From Source \"Mailbox - Alice Archer\" To Target\"")) << grid[2].toStdString();
  EXPECT_EQ(grid[3], "  Inbox|Inbox|1|1|0|0|Completed");
  EXPECT_EQ(grid[4], "From Source \"Nobody\" To Target\"Ghost\" ");
  EXPECT_TRUE(grid[5].startsWith("  |Nobody|0|0|0|0|")) << grid[5].toStdString();
  EXPECT_NE(grid[5], "  |Nobody|0|0|0|0|") << "the reason is shown";
  EXPECT_EQ(grid[6], "  Inbox|Inbox|0|0|0|0|Not exported");
  EXPECT_TRUE(cutCells_.isEmpty()) << cutCells_.join(", ").toStdString();
  EXPECT_EQ(reader_.fetches(), QStringList({"b1", "b2", "a1"}));
  EXPECT_EQ(seen_, 3);
  EXPECT_EQ(Messages().value(Messages().size() - 1), "Process completed with 1 mailbox failed; 1 folder not exported.");

  // Each mailbox holds its own items, in its Inbox, for our reader and two independent ones:
  // already when the result was shown, and once the session is gone.
  const struct {
    const char* account;
    QStringList items;
  } stores[] = {{"bob", {"Inbox: run-m b1", "Inbox: run-m b2"}}, {"alice", {"Inbox: run-m a1"}}};
  for (const auto& store : stores) {
    QStringList atResult = targets::testing::DescribeFile(AtResult(store.account).toStdString()).filter("run-m ");
    atResult.sort();
    EXPECT_EQ(atResult, store.items) << store.account << " when the result was shown";
    const QString file = StoreFile(store.account);
    QStringList found = targets::testing::DescribeFile(file.toStdString()).filter("run-m ");
    found.sort();
    EXPECT_EQ(found, store.items) << store.account;
    // The independent readers read the store as it was when the result was shown.
    const QString atResultFile = AtResult(store.account);
    const QString pff = temp_.filePath(QStringLiteral("pff-") + store.account);
    ASSERT_EQ(targets::testing::RunQuietly(QStringLiteral("pffexport -q -t '%1' '%2'").arg(pff, atResultFile).toStdString()), 0);
    const QString readpst = temp_.filePath(QStringLiteral("readpst-") + store.account);
    QDir().mkpath(readpst);
    ASSERT_EQ(targets::testing::RunQuietly(
                  QStringLiteral("readpst -j 0 -S -D -b -o '%1' '%2'").arg(readpst, atResultFile).toStdString()),
              0);
    const QString pffText = AllText(pff + QStringLiteral(".export"));
    const QString readpstText = AllText(readpst);
    for (const QString& item : store.items) {
      const QString subject = item.mid(item.indexOf(": ") + 2);
      EXPECT_TRUE(pffText.contains(subject)) << "pffexport, " << store.account << ": " << subject.toStdString();
      EXPECT_TRUE(readpstText.contains("Subject: " + subject)) << "readpst, " << store.account << ": " << subject.toStdString();
    }
    for (const char* other : {"run-m b", "run-m a", "run-m n"}) {
      const bool own = !store.items.filter(other).isEmpty();
      EXPECT_EQ(readpstText.contains(other), own) << store.account << " and " << other;
    }
  }
}

// Sources whose target is missing or cannot be opened each get a row with the reason, a row per
// folder not exported, and count in the end; the other sources still run. Bob's store is held by
// another session and Nobody has no target.
TEST_F(MultiRunTest, ALockedOrUnmappedTargetGetsItsOwnRowAndTheOthersStillRun) {
  reader_.folders = {{"Bob Baker<<GWTAG>>Inbox", {"u1"}},
                     {"Mailbox - Alice Archer<<GWTAG>>Inbox", {"u2", "u3"}},
                     {"Nobody<<GWTAG>>Inbox", {"u4"}}};
  // Subjects of their own: the stores are shared with the other runs of this program.
  reader_.fetch = [](const QString& id, bool, CQvGWItem* item, QString&) {
    item->propertySet->AddProperty(0x001A, mapi::PropType::Unicode, QStringLiteral("IPM.Note"), {});
    item->propertySet->AddProperty(0x0037, mapi::PropType::Unicode, QStringLiteral("locked-or-unknown ") + id, {});
    return true;
  };
  std::optional<common::FileLock> otherSession;
  Run([&] {
    otherSession = common::FileLock::Acquire(QFile::encodeName(StoreFile("bob") + QStringLiteral(".lock")).toStdString());
    Row(2)->setText(Mapping::kTargetMailboxColumn, QString());
  });
  otherSession.reset();
  const struct {
    const char* line;
    bool whole;  // else the line begins so
  } expected[] = {
      {"From Source \"Bob Baker\" To Target\"Bob Baker\" ", true},
      {"  |Bob Baker|0|0|0|0|The store ", false},
      {"  Inbox|Inbox|0|0|0|0|Not exported", true},
      {"From Source \"Mailbox - Alice Archer\" To Target\"", false},
      {"  Inbox|Inbox|2|2|0|0|Completed", true},
      {"From Source \"Nobody\" To Target\"\" ", true},
      {"  |Nobody|0|0|0|0|No target mailbox is mapped.", true},
      {"  Inbox|Inbox|0|0|0|0|Not exported", true},
  };
  ASSERT_EQ(grid_.size(), std::size(expected)) << grid_.join('\n').toStdString();
  for (size_t i = 0; i < std::size(expected); ++i) {
    if (expected[i].whole)
      EXPECT_EQ(grid_[i], expected[i].line);
    else
      EXPECT_TRUE(grid_[i].startsWith(expected[i].line)) << grid_[i].toStdString();
  }
  EXPECT_EQ(reader_.fetches(), QStringList({"u2", "u3"}));
  EXPECT_EQ(Messages().value(Messages().size() - 1), "Process completed with 2 mailboxes failed; 2 folders not exported.");
  QStringList placed = targets::testing::DescribeFile(AtResult("alice").toStdString()).filter("locked-or-unknown");
  placed.sort();
  EXPECT_EQ(placed, QStringList({"Inbox: locked-or-unknown u2", "Inbox: locked-or-unknown u3"}));
}

// Once Wellhead is gone, the mailboxes not yet reached are not opened: each gets its group, with
// its checked folders reported not exported, and the end counts them.
TEST_F(MultiRunTest, AReaderGoneLeavesEveryLaterMailboxReportedNotExported) {
  // Subjects of their own: the stores are shared with the other runs of this program.
  reader_.fetch = [](const QString& id, bool, CQvGWItem* item, QString&) {
    item->propertySet->AddProperty(0x001A, mapi::PropType::Unicode, QStringLiteral("IPM.Note"), {});
    item->propertySet->AddProperty(0x0037, mapi::PropType::Unicode, QStringLiteral("reader-gone ") + id, {});
    return true;
  };
  reader_.goneIn = "Bob Baker<<GWTAG>>Inbox";
  Run([this] { MapNobodyToGhost(); });
  ASSERT_EQ(grid_.size(), 6) << grid_.join('\n').toStdString();
  EXPECT_TRUE(grid_[0].startsWith("From Source \"Bob Baker\" To Target\"")) << grid_[0].toStdString();
  EXPECT_EQ(grid_[1], "  Inbox|Inbox|1|1|0|0|Failed");
  EXPECT_TRUE(grid_[2].startsWith("From Source \"Mailbox - Alice Archer\" To Target\"")) << grid_[2].toStdString();
  EXPECT_EQ(grid_[3], "  Inbox|Inbox|0|0|0|0|Not exported");
  EXPECT_EQ(grid_[4], "From Source \"Nobody\" To Target\"Ghost\" ");
  EXPECT_EQ(grid_[5], "  Inbox|Inbox|0|0|0|0|Not exported");
  EXPECT_EQ(reader_.transfers(), QStringList({"Bob Baker<<GWTAG>>Inbox"}));
  EXPECT_EQ(Messages().value(Messages().size() - 1),
            "Process could not be completed. 1 folder failed; 1 item of a failed folder not exported; 2 folders not "
            "exported.");
}

}  // namespace
