/*
 * Tests for the source folder page and its tree, built over a fake main tree with two mailboxes.
 * Each Wizard fixture copies that tree into a sheet with the folder and filter pages. The tests
 * then check the results through CopyRunFolderTree, as a run would see them: sorting, the starting
 * check, reader, target and source paths, folder mapping, how checks carry down to sub-folders,
 * and the refusals of Next.
 */
#include <QCheckBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "operations/run/run_folder_tree.h"
#include "operations/source/folder_mapping_file.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"
#include "platform/ui/scripted_dialog_service.h"
#include "test_support.h"

namespace {

// The node of a run's copy of the tree, found by its path of texts below the root.
const RunFolderNode* RunNode(const RunFolderNode& root, std::initializer_list<const char*> path) {
  // An empty path returns the root. A level with no matching text returns nullptr, and the first
  // child of a matching text wins.
  const RunFolderNode* node = &root;
  for (const char* text : path) {
    const RunFolderNode* next = nullptr;
    for (const RunFolderNode& child : node->children)
      if (!next && child.text == text) next = &child;
    if (!next) return nullptr;
    node = next;
  }
  return node;
}

// Pre-order, parent before children, so the list follows the tree's sorted order.
void AddCheckedPaths(const RunFolderNode& node, QStringList& paths) {
  if (node.checked) paths << node.folderPath;
  for (const RunFolderNode& child : node.children) AddCheckedPaths(child, paths);
}

// Two mailboxes; Acme's folders arrive unsorted, as a tree without sorting would hold them.
struct MainTree {
  // Members initialise in declaration order, so each item's parent is always built first. Folder
  // kinds default to 3; the explicit numbers here set the message classes checked below.
  FakeMainFolderTree tree;
  QTreeWidgetItem* top = tree.root();
  QTreeWidgetItem* acme = tree.AddMailbox("Acme");
  QTreeWidgetItem* sentItems = tree.AddFolder(acme, "Sent Items", 6);
  QTreeWidgetItem* inbox = tree.AddFolder(acme, "Inbox");
  QTreeWidgetItem* calendar = tree.AddFolder(acme, "calendar", 1);
  QTreeWidgetItem* sub = tree.AddFolder(inbox, "Sub");
  QTreeWidgetItem* deep = tree.AddFolder(sub, "Deep", 8);
  QTreeWidgetItem* archive = tree.AddFolder(sentItems, "Sent Items", 6);
  QTreeWidgetItem* dots = tree.AddFolder(acme, "..");
  QTreeWidgetItem* beta = tree.AddMailbox("Beta");
  QTreeWidgetItem* betaInbox = tree.AddFolder(beta, "Inbox");
};

// The folder and filter pages in a sheet, as every wizard starts.
struct Wizard {
  // Declared first, so the main tree outlives the pages built over it.
  MainTree main;
  ui::ScriptedDialogService dialogs;
  // Installs the scripted dialogs for the Wizard's lifetime, so page messages are recorded rather
  // than shown.
  ui::ScopedDialogService useDialogs{dialogs};
  ui::WizardSheet sheet{"Export PST Files"};
  CSourceFolderPage* page = new CSourceFolderPage;
  CSourceFilterPage* filterPage = new CSourceFilterPage(CSourceFilterPage::kSaveMode);

  // The pointer-to-member picks which main item is current, for example &MainTree::top. It is set
  // before the page gets its links, so the copy can select and check that item's counterpart.
  explicit Wizard(QTreeWidgetItem* (MainTree::*startedFor) = &MainTree::inbox) {
    main.tree.setCurrentItem(main.*startedFor);
    page->SetMainWindow(main.tree.Links());
    filterPage->SetMainTree(&main.tree);
    sheet.AddPage(page);
    sheet.AddPage(filterPage);
    sheet.resize(600, 500);
    sheet.show();
    // Lets the pages finish the work they posted on being shown, before any test looks at the
    // tree.
    HandlePostedMessages();
  }
  CSourceFolderTree& tree() { return page->Tree(); }
  // The copy of a main-tree item, found by its path of texts below the root.
  QTreeWidgetItem* Copy(std::initializer_list<const char*> path) {
    // Same walk as RunNode, over the widget copy: an empty path gives the root. A missing level
    // gives nullptr, and the item guard keeps later levels at nullptr.
    QTreeWidgetItem* item = tree().GetRootItem();
    for (const char* text : path) {
      QTreeWidgetItem* next = nullptr;
      for (int i = 0; item && i < item->childCount() && !next; ++i)
        if (item->child(i)->text(0) == text) next = item->child(i);
      item = next;
    }
    return item;
  }
  // The reader paths of the checked folders, as a run takes them.
  QStringList CheckedTexts() {
    QStringList texts;
    // Reads the checks through a run's copy, so they are the ones a run would take.
    AddCheckedPaths(CopyRunFolderTree(tree()), texts);
    return texts;
  }
  void ClickNext() { sheet.findChild<QPushButton*>(ui::kNextButtonName)->click(); }
  void ToggleSubFolderOption() { page->findChild<QCheckBox*>("ctl1111")->click(); }
  void PressSpace(QTreeWidgetItem* item) {
    tree().setCurrentItem(item);
    QTest::keyClick(&tree(), Qt::Key_Space);
    HandlePostedMessages();
  }
  void ClickCheckBox(QTreeWidgetItem* item) {
    // Builds a style option matching the view's row and asks the style where the check indicator
    // lies. The click then lands on the box under any style.
    QStyleOptionViewItem option;
    option.initFrom(tree().viewport());
    option.rect = tree().visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text(0);
    const QRect box = tree().style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree());
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, box.center());
    HandlePostedMessages();
  }
  void ClickText(QTreeWidgetItem* item) {
    // The centre of the row is its text, beside the box.
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, tree().visualItemRect(item).center());
    HandlePostedMessages();
  }
};

QStringList ChildTexts(const QTreeWidgetItem* item) {
  QStringList texts;
  for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
  return texts;
}

TEST(SourceFolderTree, CopiesTheWholeTreeSortedExpandedWithTheStartedForFolderChecked) {
  Wizard w;
  QTreeWidgetItem* root = w.tree().GetRootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0), "GroupWise Mailbox");
  // Children come back in a case-insensitive order: ".." first and "calendar" before "Inbox",
  // although the main tree added them unsorted.
  EXPECT_EQ(ChildTexts(root), (QStringList{"Acme", "Beta"}));
  EXPECT_EQ(ChildTexts(w.Copy({"Acme"})), (QStringList{"..", "calendar", "Inbox", "Sent Items"}));
  for (QTreeWidgetItemIterator it(&w.tree()); *it; ++it)
    if ((*it)->childCount() > 0) {
      EXPECT_TRUE((*it)->isExpanded()) << (*it)->text(0).toStdString();
    }
  EXPECT_EQ(w.tree().GetSelectedItem(), w.Copy({"Acme", "Inbox"}));
  // The sub-folder option starts on, so the folders below follow.
  EXPECT_TRUE(w.page->SelectSubFolders());
  // Inbox and every folder below it are checked, in pre-order, and Beta is left untouched.
  EXPECT_EQ(w.CheckedTexts(), (QStringList{"Acme<<GWTAG>>Inbox", "Acme<<GWTAG>>Inbox<<GWTAG>>Sub",
                                           "Acme<<GWTAG>>Inbox<<GWTAG>>Sub<<GWTAG>>Deep"}));
  // The copied root keeps the main root's kind, 19.
  EXPECT_EQ(w.tree().GetItemKind(root), 19);
  EXPECT_EQ(w.tree().GetItemKind(w.Copy({"Acme"})), folder_display::kAccountRoot);
  EXPECT_EQ(w.tree().GetItemKind(w.Copy({"Acme", "Inbox"})), folder_display::kFolder);
}

TEST(SourceFolderTree, StartedForTheTopItemChecksItsCopy) {
  Wizard top(&MainTree::top);
  EXPECT_EQ(top.tree().GetSelectedItem(), top.tree().GetRootItem());
  // Started for the top item, the root itself is both selected and checked.
  EXPECT_TRUE(CSourceFolderTree::IsChecked(top.tree().GetRootItem()));
}

TEST(SourceFolderTree, ReaderPathsKeepTheMailboxTargetPathsDoNot) {
  Wizard w;
  CSourceFolderTree& tree = w.tree();
  struct Case {
    std::initializer_list<const char*> path;
    // The reader path starts with the mailbox; the target and source paths start below it. The
    // class chain takes one default message class per level, for example kinds 3, 3, 8 give
    // IPM.NOTE, IPM.NOTE, IPM.TASK.
    const char *readerPath, *targetPath, *sourcePath, *classChain;
  } cases[] = {
      {{"Acme", "Inbox"}, "Acme<<GWTAG>>Inbox", "Inbox", "Inbox", "IPM.NOTE"},
      {{"Acme", "calendar"}, "Acme<<GWTAG>>calendar", "calendar", "calendar", "IPM.Appointment"},
      {{"Acme", "Inbox", "Sub", "Deep"}, "Acme<<GWTAG>>Inbox<<GWTAG>>Sub<<GWTAG>>Deep", "Inbox<<GWTAG>>Sub<<GWTAG>>Deep",
       "Inbox<<GWTAG>>Sub<<GWTAG>>Deep", "IPM.NOTE<<GWTAG>>IPM.NOTE<<GWTAG>>IPM.TASK"},
      {{"Acme"}, "Acme", "", "", ""},
  };
  const RunFolderNode run = CopyRunFolderTree(tree);
  for (const Case& c : cases) {
    const RunFolderNode* node = RunNode(run, c.path);
    ASSERT_NE(node, nullptr) << c.readerPath;
    EXPECT_EQ(node->folderPath, c.readerPath);
    const TargetFolderPath& target = node->paths;
    EXPECT_EQ(target.targetPath, c.targetPath) << c.readerPath;
    EXPECT_EQ(target.sourcePath, c.sourcePath) << c.readerPath;
    EXPECT_EQ(target.classChain, c.classChain) << c.readerPath;
  }
}

TEST(SourceFolderTree, DefaultMessageClassByFolderKind) {
  const std::pair<int, const char*> cases[] = {{1, "IPM.Appointment"}, {4, "IPM.Journal"}, {5, "IPM.StickyNote"},
                                               {8, "IPM.TASK"},         {11, "IPM.CONTACT"}, {0, "IPM.NOTE"},
                                               {2, "IPM.NOTE"},         {9, "IPM.NOTE"},     {12, "IPM.NOTE"},
                                               {-1, "IPM.NOTE"}};
  // Kinds 1, 4, 5, 8 and 11 have their own classes; every other kind shown, negative ones
  // included, falls back to IPM.NOTE.
  for (const auto& [kind, messageClass] : cases) EXPECT_EQ(GetDefaultMessageClass(kind), messageClass) << kind;
}

TEST(SourceFolderTree, MappingRenamesEveryLevelOfThatNameInTheTargetOnly) {
  Wizard w;
  QTemporaryDir dir;
  const QString file = dir.filePath("FolderMapping.dat");
  QString error;
  // The first name has odd case and padding, to show that lookups trim and ignore case.
  ASSERT_TRUE(WriteFolderMappingFile(file, {{"  SENT items ", "Sent"}, {"Inbox", "Posteingang"}}, &error));
  CSourceFolderTree& tree = w.tree();
  tree.LoadFolderMapping(file);
  tree.LoadFolderMapping(file);  // appends, so the first pair of a name still wins
  // Two pairs loaded twice gives four entries.
  EXPECT_EQ(tree.GroupWiseFolders().size(), 4);
  EXPECT_EQ(tree.FindMappedFolder(" sent ITEMS\t"), "Sent");
  // Lookup goes from the source name only, so a target name finds nothing.
  EXPECT_EQ(tree.FindMappedFolder("Sent"), "");

  const RunFolderNode mapped = CopyRunFolderTree(tree);
  const RunFolderNode* archive = RunNode(mapped, {"Acme", "Sent Items", "Sent Items"});
  ASSERT_NE(archive, nullptr);
  // Both nested "Sent Items" levels are renamed, while the source and reader paths keep the
  // original names.
  EXPECT_EQ(archive->paths.targetPath, "Sent<<GWTAG>>Sent");
  EXPECT_EQ(archive->paths.sourcePath, "Sent Items<<GWTAG>>Sent Items");
  EXPECT_EQ(archive->folderPath, "Acme<<GWTAG>>Sent Items<<GWTAG>>Sent Items");
  EXPECT_EQ(RunNode(mapped, {"Beta", "Inbox"})->paths.targetPath, "Posteingang");

  tree.ClearFolderMapping();
  EXPECT_EQ(RunNode(CopyRunFolderTree(tree), {"Beta", "Inbox"})->paths.targetPath, "Inbox");
  tree.LoadFolderMapping(dir.filePath("missing.dat"));
  // ClearFolderMapping emptied the list, and loading a file that does not exist adds nothing to
  // it.
  EXPECT_TRUE(tree.GroupWiseFolders().isEmpty());
}

TEST(SourceFolderTree, DotLevelsNeverClimbOutOfTheTarget) {
  Wizard w;
  CSourceFolderTree& tree = w.tree();
  const RunFolderNode run = CopyRunFolderTree(tree);
  const RunFolderNode* dots = RunNode(run, {"Acme", ".."});
  ASSERT_NE(dots, nullptr);
  EXPECT_EQ(dots->folderPath, "Acme<<GWTAG>>..");  // the reader still finds it by its name
  // The level ".." becomes "_" in the target only.
  EXPECT_EQ(dots->paths.targetPath, "_");
  EXPECT_EQ(dots->paths.sourcePath, "..");

  QTemporaryDir dir;
  const QString file = dir.filePath("FolderMapping.dat");
  QString error;
  ASSERT_TRUE(WriteFolderMappingFile(file, {{"Inbox", " . "}}, &error));
  tree.LoadFolderMapping(file);
  const RunFolderNode mapped = CopyRunFolderTree(tree);
  // The mapped name " . " is trimmed to a dot level, which is also replaced by "_".
  EXPECT_EQ(RunNode(mapped, {"Beta", "Inbox"})->paths.targetPath, "_");
  // Beside "..", which takes "_" in the target, the mapped Inbox is told apart from it.
  EXPECT_EQ(RunNode(mapped, {"Acme", "Inbox", "Sub"})->paths.targetPath, "_1<<GWTAG>>Sub");
}

TEST(SourceFolderTree, SpaceAndClicksCarryTheCheckDownWhileTheOptionIsOn) {
  Wizard w;
  QTreeWidgetItem* inbox = w.Copy({"Acme", "Inbox"});
  w.PressSpace(inbox);  // toggled off, and the folders below follow
  // Inbox started checked, so Space turns it off, and Sub and Deep go off with it.
  EXPECT_EQ(w.CheckedTexts(), QStringList{});

  QTreeWidgetItem* acme = w.Copy({"Acme"});
  w.ClickCheckBox(acme);  // the new state goes down once the box has toggled
  // 8 is Acme plus its seven folders: Sent Items twice, Inbox, Sub, Deep, calendar and "..".
  EXPECT_EQ(w.CheckedTexts().size(), 8);
  // Set directly on the item, so no key or click carries it down.
  w.Copy({"Acme", "Inbox"})->setCheckState(0, Qt::Unchecked);
  w.ClickText(acme);  // a click beside the box writes the unchanged state down
  // The count is back to 8 because Acme's still-checked state was written over Inbox again.
  EXPECT_EQ(w.CheckedTexts().size(), 8);
  EXPECT_FALSE(CSourceFolderTree::IsChecked(w.Copy({"Beta", "Inbox"})));
}

TEST(SourceFolderTree, WithTheOptionOffChecksStayWhereTheyAre) {
  Wizard w;
  w.ToggleSubFolderOption();
  EXPECT_FALSE(w.page->SelectSubFolders());
  EXPECT_FALSE(w.page->findChild<QCheckBox*>("ctl1111")->isChecked());
  QTreeWidgetItem* inbox = w.Copy({"Acme", "Inbox"});
  w.PressSpace(inbox);
  // With the option off, Space unchecks Inbox alone, and Sub and Deep stay checked.
  EXPECT_EQ(w.CheckedTexts(), (QStringList{"Acme<<GWTAG>>Inbox<<GWTAG>>Sub", "Acme<<GWTAG>>Inbox<<GWTAG>>Sub<<GWTAG>>Deep"}));
  w.ClickText(inbox);
  EXPECT_EQ(w.CheckedTexts().size(), 2);

  w.ToggleSubFolderOption();
  w.PressSpace(inbox);
  // Back on, Space checks Inbox again and carries the check down: Inbox, Sub and Deep.
  EXPECT_EQ(w.CheckedTexts().size(), 3);
}

TEST(SourceFolderPage, NextRefusesWithoutACheckedFolderAndSetsTheButtons) {
  Wizard w;
  // On the first page only Next is offered.
  EXPECT_EQ(w.sheet.GetWizardButtons(), ui::kWizardNext);
  w.ToggleSubFolderOption();
  for (QTreeWidgetItemIterator it(&w.tree()); *it; ++it) (*it)->setCheckState(0, Qt::Unchecked);

  w.ClickNext();
  w.Copy({"Beta"})->setCheckState(0, Qt::Checked);
  // A checked mailbox with no checked folder is refused with its own message.
  w.ClickNext();
  const QList<ui::MessageRequest> messages = w.dialogs.messages();
  ASSERT_EQ(messages.size(), 2);
  EXPECT_EQ(messages[0].text, "Please select at least one folder from folder list.");
  EXPECT_EQ(messages[1].text, "Please select at least one folder from folder list. you are selecting Store Name");
  // Both refusals keep the sheet on the folder page.
  EXPECT_EQ(w.sheet.GetActiveIndex(), 0);

  w.Copy({"Beta", "Inbox"})->setCheckState(0, Qt::Checked);
  w.ClickNext();
  HandlePostedMessages();
  EXPECT_EQ(w.sheet.GetActiveIndex(), 1);
  EXPECT_EQ(w.sheet.GetWizardButtons(), ui::kWizardBack | ui::kWizardNext);
  // The accepted Next adds no third message.
  EXPECT_EQ(w.dialogs.messages().size(), 2);
}

TEST(SourceFolderPage, WithoutAMainTreeTheTreeStaysEmptyAndNextRefuses) {
  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService useDialogs(dialogs);
  ui::WizardSheet sheet("Save");
  auto* page = new CSourceFolderPage;
  sheet.AddPage(page);
  sheet.show();
  HandlePostedMessages();
  // With no main window links set, there is nothing to copy, so the root stays null.
  EXPECT_EQ(page->Tree().GetRootItem(), nullptr);
  EXPECT_EQ(page->OnWizardNext(), ui::kWizardStay);
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.messages()[0].text, "Please select at least one folder from folder list.");
}

}  // namespace
