// The main window offscreen: caption, menus and toolbar with their command numbers, the
// enable rules, start-up, the close question and the saved layout.
#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "app/application/tidemark_app.h"
#include "app/binding/mail_dll_loader.h"
#include "app/frame/about_dialog.h"
#include "app/frame/command_ids.h"
#include "app/frame/main_frame.h"
#include "app/tests/tidemark_fixture.h"
#include "app/tests/test_mailwright.h"
#include "model/helpers/folders.h"
#include "app/views/folder_view.h"
#include "app/views/item_view.h"
#include "app/views/operation_registry.h"
#include "app/views/preview_view.h"
#include "platform/ui/scripted_dialog_service.h"

namespace {

// Menu entries as "cmd<ID> text", "-" for a separator and "> title" for a sub-menu.
QStringList Entries(const QList<QAction*>& actions) {
  QStringList entries;
  for (QAction* a : actions) {
    if (a->isSeparator()) entries << "-";
    else if (a->menu()) entries << "> " + a->text();
    else entries << a->objectName() + " " + a->text();
  }
  return entries;
}

// Adds the test mail library to the fixture so that each test can script the library's results
// through a shared state struct and read back the calls the library recorded.
class MainFrameTest : public TidemarkFixture {
 protected:
  void SetUp() override {
    TidemarkFixture::SetUp();
    // RTLD_NOW resolves every symbol at load time, so a library missing an export fails here with
    // dlerror's text instead of failing later in the middle of a test.
    library_ = dlopen(TEST_MAILWRIGHT_FULL, RTLD_NOW);
    ASSERT_TRUE(library_) << dlerror();
    // The library hands out a pointer to its own state. Resetting it to a default-constructed
    // value keeps one test's scripted results and recorded calls out of the next, since dlopen may
    // return an image that is already loaded and whose state outlived the last test.
    state_ = reinterpret_cast<TestMailwrightStateFn>(dlsym(library_, kTestMailwrightStateExport))();
    *state_ = TestMailwrightState{};
  }
  // The fixture's teardown runs first, while the library's code is still mapped; only after that
  // is the handle released.
  void TearDown() override {
    TidemarkFixture::TearDown();
    dlclose(library_);
  }
  // Answers the close question and says whether the window went.
  bool CloseAnswering(int answer) {
    // The answer is queued before close() so that the confirmation the frame raises while closing
    // is answered at once; close() returns false when the window stayed open.
    dialogs_.AnswerMessage(answer);
    return frame().close();
  }

  // Handle from dlopen in SetUp, released by dlclose in TearDown.
  void* library_ = nullptr;
  // Points into the library's memory, so it is only valid between SetUp's dlopen and TearDown's
  // dlclose.
  TestMailwrightState* state_ = nullptr;
};

// A successful start opens exactly one scratch session, at a path inside the fixture's directory,
// and raises no message box.
TEST_F(MainFrameTest, StartsWithTheTitleTheDefaultPreviewAndTheScratchSession) {
  CMainFrame& frame = Start();
  EXPECT_EQ(frame.windowTitle(), "Kelvara Tidemark");
  EXPECT_TRUE(frame.isVisible());
  EXPECT_TRUE(frame.previewView().showingDefault());
  EXPECT_EQ(state_->calls, QStringList({"OpenPSTSession " + dir_.path() + "/GroupWise.Pst"}));
  EXPECT_TRUE(Messages().isEmpty());
}

// The window opens at its size where the screen has room for it, and within the screen where it
// has not (this test's screen is smaller than that size).
TEST_F(MainFrameTest, OpensWithinTheScreen) {
  CMainFrame& frame = Start();
  const QRect room = frame.screen()->availableGeometry();
  // Guards the test's premise: the screen must be narrower than 1100, or the window would fit
  // anyway and the shrinking case would go unchecked.
  ASSERT_LT(room.width(), 1100);
  // frameGeometry includes the window decoration, so the whole outer rectangle must fit, not only
  // the client area.
  EXPECT_TRUE(room.contains(frame.frameGeometry()))
      << frame.frameGeometry().width() << "x" << frame.frameGeometry().height() << " on " << room.width() << "x"
      << room.height();
}

// Each case is a full start with the library's open scripted to fail: a non-empty library error is
// shown word for word, and an empty one gives way to the fixed text.
TEST_F(MainFrameTest, FailedScratchSessionShowsTheLibrarysTextOrTheFallback) {
  const struct {
    QString libraryText;
    QString shown;
  } cases[] = {{"The PST cannot be created", "The PST cannot be created"},
               {"", "Can Not Logon Temp PST File."}};
  for (const auto& c : cases) {
    // Scripted before Start because the session is opened during start-up.
    state_->openResult = false;
    state_->error = c.libraryText;
    Start();
    ASSERT_FALSE(Messages().isEmpty());
    EXPECT_EQ(Messages().last().text, c.shown);
    // Ends this frame so that the next case's Start builds a new one, which opens the session
    // again under the new scripted result.
    Stop();
  }
}

// Command numbers are read from object names of the form "cmd<ID>", so this pins both the text the
// user sees and the number each entry routes to.
TEST_F(MainFrameTest, MenusAndToolbarCarryTheirTextsAndCommandNumbers) {
  CMainFrame& frame = Start();
  QList<QMenu*> menus;
  QStringList titles;
  // Titles and menus are collected in the same order, so menus[0] is File, menus[1] View and
  // menus[2] Help, as asserted next.
  for (QAction* a : frame.menuBar()->actions()) {
    titles << a->text();
    menus << a->menu();
  }
  EXPECT_EQ(titles, QStringList({"File", "View", "Help"}));
  EXPECT_EQ(Entries(menus[0]->actions()),
            QStringList({"cmd32850 Add GroupWise", "cmd32873 Refresh", "-", "> Save Item", "> Save Attachments",
                         "cmd32865 Export in Outlook PST ", "-", "cmd32870 Export Item in Live Exchange Mailbox",
                         "cmd32871 Export Item in Live Exchange Public Folder",
                         "cmd32872 Export Item in Live Exchange Archive Mailbox",
                         "cmd32887 Export Multiple Mailbox in Live Exchange", "-", "cmd57665 Exit"}));
  // In File, index 3 and index 4 are the two sub-menus: the expected list above has Add at 0,
  // Refresh at 1 and a separator at 2.
  EXPECT_EQ(Entries(menus[0]->actions()[3]->menu()->actions()),
            QStringList({"cmd32863 Folder Items", "cmd32857 List Items"}));
  EXPECT_EQ(Entries(menus[0]->actions()[4]->menu()->actions()),
            QStringList({"cmd32864 Folder Attachments", "cmd32858 List Attachments"}));
  EXPECT_EQ(Entries(menus[1]->actions()), QStringList({"cmd59393 &Status Bar", "cmd32859 Select All Item"}));
  EXPECT_EQ(Entries(menus[2]->actions()),
            QStringList({"cmd32882 About", "cmd32881 Help CHM", "cmd32883 Home Page"}));

  QStringList buttons;
  // Buttons are read through their QToolButton widgets. "v " marks a button that carries a
  // drop-down menu, and the button's own text is used when its action has none.
  for (QAction* a : frame.toolBar().actions()) {
    if (a->isSeparator()) buttons << "-";
    else if (auto* button = qobject_cast<QToolButton*>(frame.toolBar().widgetForAction(a)))
      buttons << (button->menu() ? "v " : "") + (a->text().isEmpty() ? button->text() : a->text());
  }
  EXPECT_EQ(buttons, QStringList({"Add GroupWise", "-", "v Save Item", "Export in Outlook PST", "-",
                                  "About", "Help"}));
  EXPECT_EQ(frame.toolBar().windowTitle(), "Standard");
  // Every routed command is reachable by its number, the toolbar's Save Item included.
  for (int command : {cmd::kSaveFolderAttachments, cmd::kExportToLiveMailbox, cmd::kExportToPublicFolder,
                      cmd::kExportToArchive, cmd::kSaveListAttachments, cmd::kSaveItem})
    EXPECT_NE(frame.action(command), nullptr) << command;
}

// Command states follow the pane that last had a selection. With both panes empty, only Add is
// enabled.
TEST_F(MainFrameTest, CommandsFollowTheSelectionOfTheirPanes) {
  CMainFrame& frame = Start();
  CQvFoldersTree& tree = frame.folderView().tree();
  CQvItemList& grid = frame.itemView().grid();
  EXPECT_FALSE(frame.action(cmd::kRefresh)->isEnabled());
  EXPECT_FALSE(frame.action(cmd::kSelectAll)->isEnabled());
  EXPECT_FALSE(frame.action(cmd::kSaveItem)->isEnabled());
  EXPECT_TRUE(frame.action(cmd::kAddGroupWise)->isEnabled());

  // Selecting the tree's root turns on the folder commands. Save Item follows the pane that acted
  // last, which here is the tree.
  QTreeWidgetItem* root = tree.InsertSorted(nullptr, "GroupWise Mailbox", 0, 19);
  tree.setCurrentItem(root);
  EXPECT_TRUE(frame.action(cmd::kRefresh)->isEnabled());
  EXPECT_TRUE(frame.action(cmd::kExportToPst)->isEnabled());
  EXPECT_TRUE(frame.action(cmd::kSaveItem)->isEnabled()) << "the tree had the last action";

  // A row appended to the grid shows only after ShowAppendedRows. Select All is then possible, but
  // with no row selected Save List Items stays off.
  QTreeWidgetItem* row = CQvItemList::NewRow();
  grid.AppendRow(row);
  grid.ShowAppendedRows();
  EXPECT_TRUE(frame.action(cmd::kSelectAll)->isEnabled());
  EXPECT_FALSE(frame.action(cmd::kSaveListItems)->isEnabled());
  row->setSelected(true);
  // Called directly after setSelected so the frame learns of the list's selection before the
  // checks. It then reports focus flag 1 and enables both list saves.
  grid.OnSelectionChange();
  EXPECT_EQ(frame.focusFlag(), 1);
  EXPECT_TRUE(frame.action(cmd::kSaveListItems)->isEnabled());
  EXPECT_TRUE(frame.action(cmd::kSaveItem)->isEnabled());
}

// The command of every entry of a menu and its sub-menus, keyed by the command number: the
// frame's actions carry it in their name, the context menus' entries in their data.
QHash<int, QAction*> MenuCommands(const QMenu& menu) {
  // Flattens a menu and its sub-menus by recursion into one hash. QHash::insert replaces an
  // existing key, so if two entries share a number, the one found last wins.
  QHash<int, QAction*> commands;
  for (QAction* a : menu.actions()) {
    if (a->menu()) commands.insert(MenuCommands(*a->menu()));
    else if (a->data().isValid()) commands.insert(a->data().toInt(), a);
    else if (a->objectName().startsWith("cmd")) commands.insert(a->objectName().mid(3).toInt(), a);
  }
  // Data is tried before the object name: context-menu entries carry their number in data, while
  // the frame's actions carry "cmd<ID>", and mid(3) drops the "cmd" prefix.
  return commands;
}

// Opens a pane's context menu as a right click does and closes it unchosen once it shows (after
// whatever the click's selection waits for).
void RightClick(QAbstractScrollArea& pane, const QPoint& viewportPos) {
  // If the press opens the menu in a nested event loop, sendEvent does not return until that loop
  // ends. This timer fires every 10 ms inside the loop and closes the popup unchosen; it is
  // destroyed when the function returns.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  });
  closer.start(10);
  // The event carries both the viewport-local point and its global equivalent, and is sent to the
  // viewport, which is where item views take their mouse input.
  QMouseEvent press(QEvent::MouseButtonPress, viewportPos, pane.viewport()->mapToGlobal(viewportPos),
                    Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(pane.viewport(), &press);
}

// For each menu and each wizard command, the entry must be present, and enabled exactly when its
// rule holds: folder commands need a selected tree folder, row commands a selected list row.
TEST_F(MainFrameTest, EveryMenuOffersTheWizardsEnabledByTheirRules) {
  CMainFrame& frame = Start();
  CQvFoldersTree& tree = frame.folderView().tree();
  CQvItemList& grid = frame.itemView().grid();
  // The root: selecting it lists nothing.
  QTreeWidgetItem* root = tree.InsertSorted(nullptr, "GroupWise Mailbox", 0, 19);
  enum Needs { kFolder, kRow };
  const struct {
    const char* menu;
    int command;
    Needs needs;
  } cases[] = {
      {"File", cmd::kSaveFolderAttachments, kFolder}, {"File", cmd::kSaveListAttachments, kRow},
      {"File", cmd::kExportToLiveMailbox, kFolder},   {"File", cmd::kExportToPublicFolder, kFolder},
      {"File", cmd::kExportToArchive, kFolder},       {"File", cmd::kExportMultipleMailboxes, kFolder},
      {"tree", cmd::kSaveFolderAttachments, kFolder}, {"tree", cmd::kExportToLiveMailbox, kFolder},
      {"tree", cmd::kExportToPublicFolder, kFolder},  {"tree", cmd::kExportToArchive, kFolder},
      {"tree", cmd::kExportMultipleMailboxes, kFolder}, {"list", cmd::kSaveListItems, kRow},
      {"list", cmd::kSaveListAttachments, kRow},
  };
  const auto check = [&](bool folderSelected, bool rowSelected) {
    SCOPED_TRACE(QString("folder %1, row %2").arg(folderSelected).arg(rowSelected).toStdString());
    // The context menus set their entries' states as they open.
    RightClick(tree, QPoint(-10, -10));
    // Both points lie outside their viewports, so the clicks open the menus without selecting any
    // item and leave the selections under test unchanged.
    RightClick(grid, QPoint(-10, -10));
    // Collected after the clicks so the context entries hold the states they were just given; File
    // is the menubar's first action.
    const QHash<QString, QHash<int, QAction*>> menus = {
        {"File", MenuCommands(*frame.menuBar()->actions()[0]->menu())},
        {"tree", MenuCommands(tree.contextMenu())},
        {"list", MenuCommands(grid.contextMenu())}};
    for (const auto& c : cases) {
      SCOPED_TRACE(QString("%1 menu, command %2").arg(c.menu).arg(c.command).toStdString());
      // value() yields nullptr for a command the menu lacks, which the next assertion reports as
      // not offered.
      QAction* entry = menus[c.menu].value(c.command);
      ASSERT_NE(entry, nullptr) << "not offered";
      EXPECT_EQ(entry->isEnabled(), c.needs == kFolder ? folderSelected : rowSelected);
    }
  };
  // Nothing selected in either pane: every listed entry must be disabled.
  check(false, false);
  tree.setCurrentItem(root);  // empties the item list
  // A row is shown but not selected, so folder commands turn on while row commands stay off.
  QTreeWidgetItem* row = CQvItemList::NewRow();
  grid.AppendRow(row);
  grid.ShowAppendedRows();
  check(true, false);
  // Only setSelected is called, without OnSelectionChange. The context menus work out their
  // entries' states as they open, so check still sees the row as selected.
  row->setSelected(true);
  check(true, true);
}

// A right click on an item selects it first; a right click on empty space leaves the selection as
// it was.
TEST_F(MainFrameTest, RightClickSelectsWhatIsUnderThePointer) {
  CMainFrame& frame = Start();
  CQvFoldersTree& tree = frame.folderView().tree();
  QTreeWidgetItem* root = tree.InsertSorted(nullptr, "GroupWise Mailbox", 0, 19);
  RightClick(tree, tree.visualItemRect(root).center());
  EXPECT_EQ(tree.selectedItem(), root);
  // Five pixels above the viewport's bottom edge lies below the lone root row, in empty space.
  RightClick(tree, QPoint(5, tree.viewport()->height() - 5));
  EXPECT_EQ(tree.selectedItem(), root) << "empty space keeps the selection";

  CQvItemList& grid = frame.itemView().grid();
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < 3; ++i) {
    rows << CQvItemList::NewRow();
    rows.last()->setText(itemgrid::kSubject, QString("Item %1").arg(i));
    grid.AppendRow(rows.last());
  }
  grid.ShowAppendedRows();
  const auto selected = [&] {
    QList<bool> states;
    for (QTreeWidgetItem* row : rows) states << row->isSelected();
    return states;
  };
  // Rows 0 and 1 are selected. A right click on row 1, already selected, keeps both rows; a right
  // click on row 2, unselected, makes it the only selection.
  rows[0]->setSelected(true);
  rows[1]->setSelected(true);
  RightClick(grid, grid.visualItemRect(rows[1]).center());
  EXPECT_EQ(selected(), QList<bool>({true, true, false})) << "a selected row keeps the selection";
  RightClick(grid, grid.visualItemRect(rows[2]).center());
  EXPECT_EQ(selected(), QList<bool>({false, false, true})) << "another row is selected alone";
  // A right click in the list also moves the frame's focus flag to the list's value, 1.
  EXPECT_EQ(frame.focusFlag(), 1);
}

// Rows come in faster than the list could lay itself out for each: they show in batches, in the
// order they came, on their own shortly after; those not shown yet go with the list they came for.
TEST_F(MainFrameTest, AppendedRowsShowInOrderOnTheirOwnAndGoWithTheirList) {
  // Rows are appended without a ShowAppendedRows call, so the list shows them only through its own
  // deferred flush.
  CMainFrame& frame = Start();
  CQvItemList& grid = frame.itemView().grid();
  const auto subjects = [&] {
    QStringList shown;
    for (int r = 0; r < grid.topLevelItemCount(); ++r) shown << grid.topLevelItem(r)->text(itemgrid::kSubject);
    return shown;
  };
  const auto append = [&](const QString& subject) {
    QTreeWidgetItem* row = CQvItemList::NewRow();
    row->setText(itemgrid::kSubject, subject);
    grid.AppendRow(row);
  };
  // "stale" is still pending when RemoveAllRows runs, so it is dropped with its list and must
  // never show.
  append("stale");
  grid.RemoveAllRows();
  for (const char* subject : {"one", "two", "three"}) append(subject);
  // WaitUntil runs the event loop, which lets the list's own flush put the three rows in, in the
  // order they came.
  EXPECT_TRUE(WaitUntil([&] { return grid.topLevelItemCount() == 3; })) << "the rows did not show on their own";
  EXPECT_EQ(subjects(), QStringList({"one", "two", "three"}));
  EXPECT_TRUE(frame.action(cmd::kSelectAll)->isEnabled());

  append("four");
  // ShowAppendedRows flushes what is pending at once, so "four" shows without any wait.
  grid.ShowAppendedRows();
  EXPECT_EQ(subjects(), QStringList({"one", "two", "three", "four"}));
}

// A left click on a column's header, as the user makes it.
void ClickHeader(QTreeWidget& grid, int column) {
  // Aims at the middle of the section in viewport coordinates; sectionViewportPosition allows for
  // any horizontal scroll of the header.
  QHeaderView& header = *grid.header();
  const QPoint at(header.sectionViewportPosition(column) + header.sectionSize(column) / 2, header.height() / 2);
  // A click is sent as a press followed by a release. The press reports the left button held; the
  // release reports no button held.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, at, header.viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header.viewport(), &click);
  }
}

// A click on a column's header sorts by it ascending, the next one descending, and so on; another
// column starts ascending, and so does the list of the next listing.
TEST_F(MainFrameTest, HeaderClicksSortAscendingThenDescending) {
  // Each call to list() replaces every row, which counts as a new listing. The rows are From b, c,
  // a with Subjects 1, 2, 3.
  CMainFrame& frame = Start();
  CQvItemList& grid = frame.itemView().grid();
  const auto list = [&] {
    grid.RemoveAllRows();
    for (const auto& [from, subject] : {std::pair{"b", "1"}, {"c", "2"}, {"a", "3"}}) {
      QTreeWidgetItem* row = CQvItemList::NewRow();
      row->setText(itemgrid::kFrom, from);
      row->setText(itemgrid::kSubject, subject);
      grid.AppendRow(row);
    }
    grid.ShowAppendedRows();
  };
  const auto subjects = [&] {
    QString shown;
    for (int r = 0; r < grid.topLevelItemCount(); ++r) shown += grid.topLevelItem(r)->text(itemgrid::kSubject);
    return shown;
  };
  list();
  const struct {
    int column;
    const char* subjects;
    Qt::SortOrder order;
  } clicks[] = {
      {itemgrid::kSubject, "123", Qt::AscendingOrder}, {itemgrid::kSubject, "321", Qt::DescendingOrder},
      {itemgrid::kSubject, "123", Qt::AscendingOrder}, {itemgrid::kFrom, "312", Qt::AscendingOrder},
      {itemgrid::kFrom, "213", Qt::DescendingOrder},   {itemgrid::kSubject, "123", Qt::AscendingOrder},
      {itemgrid::kFrom, "312", Qt::AscendingOrder},
  };
  for (const auto& c : clicks) {
    ClickHeader(grid, c.column);
    EXPECT_EQ(subjects(), c.subjects) << "column " << c.column;
    EXPECT_EQ(grid.header()->sortIndicatorSection(), c.column);
    EXPECT_EQ(grid.header()->sortIndicatorOrder(), c.order);
  }
  // The new listing keeps its listing order "123" and clears the sort indicator to -1, so the next
  // From click starts ascending, giving "312".
  list();
  EXPECT_EQ(subjects(), "123") << "listing order";
  EXPECT_EQ(grid.header()->sortIndicatorSection(), -1);
  ClickHeader(grid, itemgrid::kFrom);
  EXPECT_EQ(subjects(), "312");
}

// Dates sort by the moment they name, whatever their weekday, year or half of the day, with the
// rows without a date first; From and Subject as the user's locale orders words, letter case and
// accents aside from their place, and as the root collation does without a language (the C
// locale, where a program started under C.UTF-8 runs). Descending is the reverse.
TEST_F(MainFrameTest, ColumnsSortDatesByMomentAndTextsAsTheLocaleDoes) {
  // The cases run under US English and under the C locale. Sorting by moment is what puts 12:30 AM
  // before 11:00 AM and 12:15 PM before 01:00 PM, and Fri 07/09/2021 before Mon 01/06/2025, where
  // the text would order them differently.
  CMainFrame& frame = Start();
  CQvItemList& grid = frame.itemView().grid();
  for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
  SCOPED_TRACE(locale.name().toStdString());
  // setDefault is process-wide, which is why it is reset to C after the loop, so that later tests
  // see the usual default.
  QLocale::setDefault(locale);
  const struct {
    const char* name;
    int column;
    QStringList texts;  // in ascending order; listed in another order
    QList<int> listing;
  } cases[] = {
      {"weekday and year",
       itemgrid::kDate,
       {"Fri 07/09/2021 10:00 AM", "Mon 01/06/2025 10:00 AM", "Fri 05/15/2026 10:00 AM"},
       {2, 0, 1}},
      {"the days of one month",
       itemgrid::kDate,
       {"Mon 03/10/2025 09:00 AM", "Tue 03/11/2025 09:00 AM", "Thu 03/13/2025 09:00 AM", "Thu 03/20/2025 09:00 AM"},
       {0, 2, 3, 1}},
      {"the hours of one day, and no date",
       itemgrid::kDate,
       {"", "Mon 01/06/2025 12:30 AM", "Mon 01/06/2025 11:00 AM", "Mon 01/06/2025 12:15 PM",
        "Mon 01/06/2025 01:00 PM"},
       {4, 3, 0, 2, 1}},
      {"senders", itemgrid::kFrom, {"alice", "Bob", "carol", "Dave", "\u00c9mile", "zed"}, {3, 5, 1, 4, 0, 2}},
      {"senders with letters beyond ASCII",
       itemgrid::kFrom,
       {"\u00c4rla", "\u00c5sa", "Bob", "\u00c7elik", "\u00c9mile", "\u0141ukasz", "Mona", "\u00d6zil", "Zoe"},
       {8, 4, 0, 6, 2, 7, 1, 5, 3}},
      {"subjects", itemgrid::kSubject, {"apple", "Banana", "\u00e9clair", "Fig", "grape"}, {4, 2, 3, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    grid.RemoveAllRows();
    // Rows are appended in the order that listing gives as indexes into texts. For example, {2, 0,
    // 1} lists 2026 first, then 2021, then 2025, so only a real sort yields the ascending list.
    for (int i : c.listing) {
      QTreeWidgetItem* row = CQvItemList::NewRow();
      row->setText(c.column, c.texts[i]);
      grid.AppendRow(row);
    }
    grid.ShowAppendedRows();
    const auto shown = [&] {
      QStringList texts;
      for (int r = 0; r < grid.topLevelItemCount(); ++r) texts << grid.topLevelItem(r)->text(c.column);
      return texts;
    };
    ClickHeader(grid, c.column);
    EXPECT_EQ(shown(), c.texts);
    ClickHeader(grid, c.column);
    // Descending must be the exact reverse, so a row with no date, first when ascending, comes
    // last.
    QStringList descending(c.texts.rbegin(), c.texts.rend());
    EXPECT_EQ(shown(), descending);
  }
  }
  QLocale::setDefault(QLocale::c());
}

// The first selected row in row order, read off the selection.
TEST_F(MainFrameTest, TheFirstSelectedRowIsTheTopmostOfTheSelection) {
  // The order in which rows are selected does not matter: selecting 4 and then 2 still yields row
  // 2. Save List Items can run exactly when some row is selected.
  CMainFrame& frame = Start();
  CQvItemList& grid = frame.itemView().grid();
  for (int i = 0; i < 6; ++i) {
    QTreeWidgetItem* row = CQvItemList::NewRow();
    row->setText(itemgrid::kSubject, QString::number(i));
    grid.AppendRow(row);
  }
  grid.ShowAppendedRows();
  const struct {
    const char* name;
    QList<int> selected, deselected;
    int first;  // -1 none
  } cases[] = {
      {"nothing", {}, {}, -1},
      {"two apart, the lower first", {4, 2}, {}, 2},
      {"every row", {0, 1, 2, 3, 4, 5}, {}, 0},
      {"a run with its top taken out", {1, 2, 3, 4}, {1}, 2},
      {"the last row", {5}, {}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty selection, so no case inherits the rows of the one before.
    grid.clearSelection();
    for (int row : c.selected) grid.topLevelItem(row)->setSelected(true);
    for (int row : c.deselected) grid.topLevelItem(row)->setSelected(false);
    EXPECT_EQ(GetFirstSelectedGridRow(grid), c.first < 0 ? nullptr : grid.topLevelItem(c.first));
    EXPECT_EQ(frame.CanRunCommand(cmd::kSaveListItems), c.first >= 0);
  }
  grid.clearSelection();
  // Select All, run through the grid's own method, makes row 0 the first selected row.
  grid.SelectAllRows();
  EXPECT_EQ(GetFirstSelectedGridRow(grid), grid.topLevelItem(0)) << "Select All";
}

TEST(AboutBoxTest, LinksToTheSiteSupportAndSalesAndItsRulesCrossNoText) {
  // A plain TEST without the fixture, so the Qt application object is created here.
  QtTestApp();
  CDlgAbout about("Kelvara Tidemark", "file:///opt/tidemark/README.md");
  about.show();
  QApplication::processEvents();
  QStringList targets;
  for (const char* name : {"ctl1091", "ctl1047", "ctl1048"}) {
    auto* link = about.findChild<QLabel*>(name);
    ASSERT_NE(link, nullptr) << name;
    const QString html = link->text();
    // Takes the text after href=" up to the next quote, which is each label's link target.
    targets << html.mid(html.indexOf("href=\"") + 6).section('"', 0, 0);
  }
  ASSERT_EQ(targets.size(), 3);
  EXPECT_EQ(targets[0], "file:///opt/tidemark/README.md");
  EXPECT_TRUE(targets[1].startsWith("mailto:")) << targets[1].toStdString();
  EXPECT_TRUE(targets[2].startsWith("mailto:")) << targets[2].toStdString();
  // The two rule positions are y values in the dialog's coordinates. Each visible label or button
  // is mapped into those coordinates, and no rule may fall within its top-to-bottom span, both
  // ends included.
  const QList<int> rules = about.RuleHeights();
  ASSERT_EQ(rules.size(), 2);
  for (QWidget* child : about.findChildren<QWidget*>()) {
    if (!child->isVisible() || (!qobject_cast<QLabel*>(child) && !qobject_cast<QAbstractButton*>(child))) continue;
    const QRect area(child->mapTo(&about, QPoint(0, 0)), child->size());
    for (int y : rules)
      EXPECT_FALSE(y >= area.top() && y <= area.bottom()) << child->objectName().toStdString() << " at " << y;
  }
}

// Stands for the desktop's program for one kind of link.
class LinkReceiver : public QObject {
  Q_OBJECT

 public:
  // URLs handed to the receiver, in the order they arrived.
  QList<QUrl> opened;

 public slots:
  // The slot's name must match the name passed to setUrlHandler, which calls it by that name with
  // the URL.
  void Open(const QUrl& url) { opened << url; }
};

// Presses and releases at 2 px from the left edge, at half the label's height, so the click lands
// on the text of a left-aligned link.
void ClickLink(QLabel& link) {
  const QPoint onText(2, link.height() / 2);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, onText, link.mapToGlobal(onText), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&link, &event);
  }
}

// Nothing opens links on the tests' screen, as on a computer without a desktop: Home Page and
// the About box's links then say where they lead. A link that a program opens says nothing.
TEST_F(MainFrameTest, LinksThatNothingOpensSayWhereTheyLead) {
  CMainFrame& frame = Start();
  // With nothing to open links, Home Page raises a message whose last line is the README path
  // under the program folder.
  frame.SendCommand(cmd::kHomePage);
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages()[0].text.endsWith("\n" + GetProgramFolder() + "/README.md")) << Messages()[0].text.toStdString();

  CDlgAbout about("Kelvara Tidemark", "file:///opt/tidemark/README.md");
  about.show();
  QApplication::processEvents();
  for (const char* name : {"ctl1091", "ctl1047", "ctl1048"}) {
    auto* link = about.findChild<QLabel*>(name);
    ASSERT_NE(link, nullptr) << name;
    ClickLink(*link);
  }
  // The three link clicks each add a message after the Home Page one: the file link shows as a
  // local path, and the mailto links show as bare addresses.
  ASSERT_EQ(Messages().size(), 4);
  EXPECT_TRUE(Messages()[1].text.endsWith("\n/opt/tidemark/README.md")) << Messages()[1].text.toStdString();
  EXPECT_TRUE(Messages()[2].text.endsWith("\nsupport@kelvara.test")) << Messages()[2].text.toStdString();
  EXPECT_TRUE(Messages()[3].text.endsWith("\nsales@kelvara.test")) << Messages()[3].text.toStdString();

  LinkReceiver mail;
  // With a mailto handler registered, QDesktopServices passes such URLs to the receiver, so the
  // sales link opens and adds no message. The handler is removed at once so later tests have none.
  QDesktopServices::setUrlHandler("mailto", &mail, "Open");
  ClickLink(*about.findChild<QLabel*>("ctl1048"));
  QDesktopServices::unsetUrlHandler("mailto");
  EXPECT_EQ(mail.opened, QList<QUrl>{QUrl("mailto:sales@kelvara.test")});
  EXPECT_EQ(Messages().size(), 4);
}

// Wellhead opens its dialogs over the native window that Tidemark publishes under its title. The
// first web page in the preview makes that window anew under another id, as done here: the
// published id follows it.
TEST_F(MainFrameTest, PublishedNativeWindowFollowsTheWindowMadeAnew) {
  // Destroying and re-creating the native window gives it a new id, and the lookup by the window's
  // title must return the new id, not the old one.
  CMainFrame& frame = Start();
  const auto published = [] { return win::NativeWindowId(win::FindWindow("Kelvara Tidemark")); };
  const WId before = frame.winId();
  EXPECT_EQ(published(), before);
  frame.windowHandle()->destroy();
  frame.windowHandle()->create();
  ASSERT_NE(frame.winId(), before);
  EXPECT_EQ(published(), frame.winId());
}

TEST_F(MainFrameTest, FolderCommandsRunTheirRegisteredWizardOnlyWithASelectedFolder) {
  CMainFrame& frame = Start();
  QList<int> ran;
  for (int command : {cmd::kSaveFolderAttachments, cmd::kExportToArchive})
    RegisterOperation(command, [&ran, command](CMainFrame&) { ran << command; });
  // A context command with no folder selected runs nothing, even though an operation is registered
  // for it.
  frame.folderView().tree().OnContextCommand(cmd::kSaveFolderAttachments);
  EXPECT_TRUE(ran.isEmpty());
  CQvFoldersTree& tree = frame.folderView().tree();
  tree.setCurrentItem(tree.InsertSorted(nullptr, "GroupWise Mailbox", 0, 19));
  frame.SendCommand(cmd::kSaveFolderAttachments);
  frame.SendCommand(cmd::kExportToArchive);
  frame.SendCommand(cmd::kExportToPst);  // nothing registered: nothing happens
  EXPECT_EQ(ran, QList<int>({cmd::kSaveFolderAttachments, cmd::kExportToArchive}));
  UnregisterOperation(cmd::kSaveFolderAttachments);
  UnregisterOperation(cmd::kExportToArchive);
}

// With no row selected, both list saves only raise their messages, in the order they were called.
TEST_F(MainFrameTest, ListSaveWithoutASelectedRowOnlyShowsItsMessage) {
  CMainFrame& frame = Start();
  frame.itemView().grid().SaveSelectedItems();
  frame.itemView().grid().SaveSelectedAttachments();
  ASSERT_EQ(Messages().size(), 2);
  EXPECT_EQ(Messages()[0].text, "Please Select at least one Item from List");
  EXPECT_EQ(Messages()[1].text, "Please select at least one folder from the list.");
}

// The test directory holds no help file, so the help command can only report it.
TEST_F(MainFrameTest, MissingHelpFileIsReported) {
  CMainFrame& frame = Start();
  frame.SendCommand(cmd::kHelpFile);
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_EQ(Messages()[0].text, "Help file not found please reinstall the software.");
}

// No leaves the window open. Yes is queued before Exit so that the same question, now answered,
// lets the window go.
TEST_F(MainFrameTest, NoToTheCloseQuestionKeepsTheWindow) {
  CMainFrame& frame = Start();
  EXPECT_FALSE(CloseAnswering(ui::IDNO));
  EXPECT_TRUE(frame.isVisible());
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_EQ(Messages()[0].text, "Are you sure you want to close the application?");
  EXPECT_EQ(Messages()[0].caption, "Confirmation");
  EXPECT_EQ(Messages()[0].buttons, ui::MessageButtons::YesNo);
  dialogs_.AnswerMessage(ui::IDYES);
  frame.SendCommand(cmd::kExit);
  EXPECT_FALSE(frame.isVisible());
}

TEST_F(MainFrameTest, LayoutIsSavedOnCloseAndRestoredAtTheNextStart) {
  CMainFrame& first = Start();
  EXPECT_EQ(first.mainSplitter().sizes().first(), 300) << "the folder pane starts 300 wide";
  // A size the screen has room for (800x600): the window is kept within the screen.
  first.resize(720, 520);
  // Both splitters and the status bar are changed from their start-up state, so the restored
  // layout can be told apart from the defaults.
  first.mainSplitter().setSizes({220, 680});
  first.rightSplitter().setSizes({150, 400});
  first.action(cmd::kStatusBar)->setChecked(false);
  QApplication::processEvents();
  // The sizes the splitters actually took are read after processEvents, since the layout may share
  // space differently from what setSizes asked for.
  const QList<int> mainSizes = first.mainSplitter().sizes();
  const QList<int> rightSizes = first.rightSplitter().sizes();
  // Closing with Yes saves the layout; Stop then ends the run so the second Start reads it back.
  ASSERT_TRUE(CloseAnswering(ui::IDYES));
  Stop();

  CMainFrame& second = Start();
  EXPECT_EQ(second.size(), QSize(720, 520));
  EXPECT_EQ(second.mainSplitter().sizes(), mainSizes);
  EXPECT_EQ(second.rightSplitter().sizes(), rightSizes);
  EXPECT_FALSE(second.statusBar()->isVisible());
  EXPECT_FALSE(second.action(cmd::kStatusBar)->isChecked());
}

}  // namespace

#include "main_frame_test.moc"
