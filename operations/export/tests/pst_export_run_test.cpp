// The export run without its page: driven step by step as the page's worker and announcements
// drive it, over the tests' builder library and a scripted PST target, with what it asks of the
// page recorded in order.
#include <QDir>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/binding/mail_dll_loader.h"
#include "app/tests/test_mailwright.h"
#include "model/item/item.h"
#include "operations/export/pst_export_run.h"
#include "operations/export/tests/scripted_pst_target.h"
#include "operations/run/run_messages.h"
#include "tools/organisation/testing/qt_printing.h"

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;

// Every step runs on the test's thread, which plays the user-interface thread as well.
class RecordingPage : public PstExportRunObserver {
 public:
  PstExportRun* run = nullptr;
  TargetFolderPath currentFolder;
  QStringList events;
  QStringList failures;  // "<item ID>: <reason>"

  void RunOnUiThread(const std::function<void()>& function) override { function(); }
  void CountItem(quintptr code, qintptr) override {
    events << (code == RUN_ITEM_PROCESSED ? QStringLiteral("processed") : QStringLiteral("code %1").arg(code));
  }
  void CountItemFailed(const ST_GW_ITEM_INFO& item, const QString& reason, qintptr lParam) override {
    events << (lParam == PstExportRun::kItemFailedBeforeCreation ? "failed before creation" : "failed");
    failures << item.itemId + ": " + reason;
  }
  void ShowRunMessage(const QString& text) override { events << "message " + text; }
  void ContinueFolderInNewFile() override {
    events << "continued";
    QString errorText;
    run->PrepareFolder(currentFolder, errorText);
  }
  void EndMailboxForFullFile() override { events << "mailbox ended"; }
  bool FolderEnding() const override { return false; }
};

struct ExportRunFixture {
  QTemporaryDir temp;
  ScriptedPstTarget::Shared files;
  void* library = dlopen(TEST_MAILWRIGHT_FULL, RTLD_NOW);
  CMailDllLoader builder{TEST_MAILWRIGHT_FULL, temp.path()};
  RecordingPage page;
  PstExportRun run{page};

  explicit ExportRunFixture(std::int64_t splitLimit = 0) {
    auto* state = reinterpret_cast<TestMailwrightStateFn>(dlsym(library, kTestMailwrightStateExport))();
    *state = TestMailwrightState{};
    // Items whose sender starts with "n" are not built.
    state->unbuiltSenderPrefix = "n";
    page.run = &run;
    run.SetBuilder(&builder);
    run.SetTarget(std::make_unique<ScriptedPstTarget>(files));
    PstExportInputs inputs;
    inputs.pstFolder = temp.path();
    inputs.unicode = true;
    inputs.splitLimit = splitLimit;
    run.SetInputs(inputs);
  }
  ~ExportRunFixture() { dlclose(library); }

  void PrepareFolder(const QString& name) {
    page.currentFolder = {name, name, QStringLiteral("IPM.NOTE"), {}};
    QString errorText;
    run.PrepareFolder(page.currentFolder, errorText);
  }
  // As the page does for each announced item that was fetched.
  void Announce(const QStringList& ids) {
    for (const QString& id : ids) {
      run.MakeRoomFor(0);
      ST_GW_ITEM_INFO info;
      info.itemId = id;
      auto record = std::make_unique<CQvGWItem>();
      record->senderName = id;
      run.Place(info, std::move(record), 0);
    }
  }
  QStringList PstFiles() const { return QDir(temp.path()).entryList({"*.pst"}, QDir::Files, QDir::Name); }
};

// The item that fills the file moves the rest of the folder into the same chain of a continuation
// file; when none opens, the mailbox ends at that item and nothing more is placed.
TEST(PstExportRun, SplitsIntoAContinuationFileAtTheLimit) {
  const struct Case {
    const char* name;
    QStringList failingFiles;
    // Once the mailbox ended, the reader announces nothing more.
    QStringList announced;
    QStringList events;
    QStringList places;
  } cases[] = {
      {"continued",
       {},
       {"a1", "a2", "a3"},
       {"processed", "processed", "continued", "processed"},
       {"place Acme.pst Inbox<<GWTAG>>", "place Acme.pst Inbox<<GWTAG>>", "place Acme1.pst Inbox<<GWTAG>>"}},
      {"no continuation",
       {"Acme1.pst"},
       {"a1", "a2"},
       {"processed", "processed", "message cannot open Acme1.pst", "mailbox ended"},
       {"place Acme.pst Inbox<<GWTAG>>", "place Acme.pst Inbox<<GWTAG>>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportRunFixture fixture(100 * kMegabyte);
    fixture.files.itemBytes = 50 * kMegabyte;
    fixture.files.failingFiles = c.failingFiles;
    ASSERT_TRUE(fixture.run.Begin());
    ASSERT_TRUE(fixture.run.OpenMailbox("Acme"));
    fixture.PrepareFolder("Inbox");
    fixture.Announce(c.announced);
    fixture.run.FinishFolder();
    fixture.run.CloseMailbox();
    fixture.run.End();
    EXPECT_EQ(fixture.page.events, c.events);
    EXPECT_EQ(fixture.files.Calls().filter("place"), c.places);
    EXPECT_EQ(QFileInfo(fixture.temp.filePath("Acme.pst")).size(), 100 * kMegabyte);
    // The full file's items were committed before it closed.
    EXPECT_EQ(fixture.files.saves.first(), "Acme.pst 2");
    EXPECT_EQ(fixture.files.Calls().filter("open").last(), "open Acme1.pst as Acme unicode");
    EXPECT_EQ(fixture.files.Calls().filter("chain").size(), c.failingFiles.isEmpty() ? 2 : 1);
  }
}

// Placed items live in memory until a commit: one that fails fails each item it held that the
// file lacks (the first may have gone in with an earlier commit of the store's own), and only
// those, each named with the commit's reason.
TEST(PstExportRun, ACommitThatFailsFailsTheItemsItHeldThatTheFileLacks) {
  struct Case {
    int writtenBeforeFailure;
    QStringList failed;
  };
  const Case cases[] = {{0, {"c1", "c2", "c3"}}, {1, {"c2", "c3"}}, {3, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writtenBeforeFailure);
    ExportRunFixture fixture;
    fixture.files.failingSaves = 1;
    fixture.files.writtenBeforeFailure = c.writtenBeforeFailure;
    ASSERT_TRUE(fixture.run.OpenMailbox("Acme"));
    fixture.PrepareFolder("Calendar");
    fixture.Announce({"c1", "c2", "c3"});
    fixture.run.FinishFolder();
    fixture.PrepareFolder("Inbox");
    fixture.Announce({"a1"});
    fixture.run.FinishFolder();
    fixture.run.CloseMailbox();
    QStringList events(3, "processed");
    for (qsizetype i = 0; i < c.failed.size(); ++i) events << "failed";
    events << "processed";
    EXPECT_EQ(fixture.page.events, events);
    QStringList failures;
    for (const QString& id : c.failed) failures << id + ": The item could not be saved in the PST file: No space left on device";
    EXPECT_EQ(fixture.page.failures, failures);
    EXPECT_EQ(fixture.files.saves, QStringList({"Acme.pst 3", "Acme.pst 1"}));
    EXPECT_EQ(fixture.files.Calls().last(), "close Acme.pst");
  }
}

// A folder is saved every 2048 items handed over, once each of them was counted, so that the run
// holds no more of them at once whatever the folder's size; a save that fails mid-folder fails
// the items it lost, named, and the folder goes on.
TEST(PstExportRun, ALargeFolderIsSavedEvery2048ItemsAndAFailedSaveFailsWhatItLost) {
  ExportRunFixture fixture;
  fixture.files.failingSaves = 1;
  fixture.files.writtenBeforeFailure = 2040;
  ASSERT_TRUE(fixture.run.OpenMailbox("Acme"));
  fixture.PrepareFolder("Calendar");
  QStringList calendar;
  for (int i = 1; i <= 2 * 2048 + 5; ++i) calendar << QStringLiteral("c%1").arg(i);
  fixture.Announce(calendar);
  fixture.run.FinishFolder();
  fixture.run.CloseMailbox();
  EXPECT_EQ(fixture.files.saves, QStringList({"Acme.pst 2048", "Acme.pst 2048", "Acme.pst 5"}));
  QStringList failures;
  for (int i = 2041; i <= 2048; ++i)
    failures << QStringLiteral("c%1: The item could not be saved in the PST file: No space left on device").arg(i);
  EXPECT_EQ(fixture.page.failures, failures);
  EXPECT_EQ(fixture.page.events.count("processed"), calendar.size());
}

// Items are built and placed on another thread while the next are handed over; their outcomes
// still come one item after the other, in the order the items came, once the folder finishes.
TEST(PstExportRun, OutcomesAreCountedInTheOrderTheItemsCame) {
  ExportRunFixture fixture;
  // The first item is placed last of all, were the thread not serving them in order.
  std::atomic<bool> first{true};
  fixture.files.beforePlace = [&] {
    if (first.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  ASSERT_TRUE(fixture.run.OpenMailbox("Acme"));
  fixture.PrepareFolder("Broken");
  fixture.Announce({"a1", "n2"});
  fixture.run.FinishFolder();
  fixture.PrepareFolder("Inbox");
  fixture.Announce({"a3", "n4", "a5"});
  fixture.run.FinishFolder();
  fixture.run.End();
  // A built item that found no folder is processed and failed; one not built failed before
  // creation. Each reason says what the run was doing with the item.
  EXPECT_EQ(fixture.page.events, QStringList({"processed", "failed", "failed before creation", "processed",
                                              "failed before creation", "processed"}));
  EXPECT_EQ(fixture.page.failures, QStringList({"a1: The item could not be written into the PST file: no folder",
                                                "n2: The item could not be built for the PST file.",
                                                "n4: The item could not be built for the PST file."}));
  EXPECT_EQ(fixture.files.Calls().filter("place"),
            QStringList({"place Acme.pst Inbox<<GWTAG>>", "place Acme.pst Inbox<<GWTAG>>"}));
  EXPECT_EQ(fixture.PstFiles(), QStringList({"Acme.pst"}));
}

}  // namespace
