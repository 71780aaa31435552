// Which commands the main window enables for what the panes hold.
#include <gtest/gtest.h>

#include "app/frame/command_ids.h"
#include "app/frame/command_rules.h"

namespace {

TEST(CommandRulesTest, EachCommandFollowsItsPane) {
  const FrameSelection nothing{};
  // Only the tree pane holds a selection here; the focus flag keeps its default.
  const FrameSelection tree{.treeItemSelected = true};
  const FrameSelection rows{.listHasRows = true};
  // A list row is selected, and focusFlag 1 makes the list the pane that counts for kSaveItem.
  const FrameSelection row{.listRowSelected = true, .listHasRows = true, .focusFlag = 1};
  struct Case {
    int command;
    bool nothing, tree, rows, row;
  };
  // Each row gives the expected state for nothing, tree, rows and row, in that order. For example,
  // kSelectAll reads false, false, true, true, so it is enabled as soon as the list has rows,
  // selected or not. kExportAccountToPst stays disabled in all four selections.
  const Case cases[] = {
      {cmd::kAddGroupWise, true, true, true, true},
      {cmd::kExit, true, true, true, true},
      {cmd::kAbout, true, true, true, true},
      {cmd::kHelpFile, true, true, true, true},
      {cmd::kHomePage, true, true, true, true},
      {cmd::kRefresh, false, true, false, false},
      {cmd::kSaveFolderItems, false, true, false, false},
      {cmd::kSaveFolderAttachments, false, true, false, false},
      {cmd::kExportToPst, false, true, false, false},
      {cmd::kExportToLiveMailbox, false, true, false, false},
      {cmd::kExportToPublicFolder, false, true, false, false},
      {cmd::kExportToArchive, false, true, false, false},
      {cmd::kExportMultipleMailboxes, false, true, false, false},
      {cmd::kSaveListItems, false, false, false, true},
      {cmd::kSaveListAttachments, false, false, false, true},
      {cmd::kSelectAll, false, false, true, true},
      {cmd::kSaveItem, false, true, false, true},
      {cmd::kExportAccountToPst, false, false, false, false},
  };
  for (const Case& c : cases) {
    // The command id is traced so that a failing expectation names the row of the table that
    // broke.
    SCOPED_TRACE(c.command);
    EXPECT_EQ(IsCommandEnabled(c.command, nothing), c.nothing);
    EXPECT_EQ(IsCommandEnabled(c.command, tree), c.tree);
    EXPECT_EQ(IsCommandEnabled(c.command, rows), c.rows);
    EXPECT_EQ(IsCommandEnabled(c.command, row), c.row);
  }
}

// With both panes selected and focusFlag 0, save item is enabled. With only a list row and
// focusFlag 0 it is disabled. With only a tree item and focusFlag 1 it is disabled too. So flag 0
// ties it to the tree and flag 1 to the list.
TEST(CommandRulesTest, SaveItemFollowsThePaneThatHadTheLastAction) {
  // Both panes hold a selection; the focus flag picks the one that counts.
  FrameSelection both{.treeItemSelected = true, .listRowSelected = true, .listHasRows = true};
  both.focusFlag = 0;
  EXPECT_TRUE(IsCommandEnabled(cmd::kSaveItem, both));
  FrameSelection listOnly{.listRowSelected = true, .listHasRows = true, .focusFlag = 0};
  EXPECT_FALSE(IsCommandEnabled(cmd::kSaveItem, listOnly));
  FrameSelection treeOnly{.treeItemSelected = true, .focusFlag = 1};
  EXPECT_FALSE(IsCommandEnabled(cmd::kSaveItem, treeOnly));
}

}  // namespace
