// The builder binding against two small builder libraries of the tests' own (one lacking
// CreateMailInPST) and against a library file that is not there.
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "app/binding/mail_dll_loader.h"
#include "app/tests/test_mailwright.h"
#include "platform/com/dispatch_driver.h"
#include "platform/ui/scripted_dialog_service.h"

namespace {

constexpr char kSuffix[] = " (Please Verify Mailwright.Dll in Program File Or reinstall the software)";

// The dialog service catches the loader's message boxes, so each test can count them and read
// their text.
class MailDllLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Our own handles keep each library's recorded state alive across the loaders under test.
    full_ = dlopen(TEST_MAILWRIGHT_FULL, RTLD_NOW);
    partial_ = dlopen(TEST_MAILWRIGHT_PARTIAL, RTLD_NOW);
    ASSERT_TRUE(full_ && partial_) << dlerror();
    // Each library keeps its recorded state across tests while our handle holds it loaded. That
    // state is reset to its defaults before every test.
    for (void* library : {full_, partial_}) {
      auto stateOf = reinterpret_cast<TestMailwrightStateFn>(dlsym(library, kTestMailwrightStateExport));
      *stateOf() = TestMailwrightState{};
    }
  }
  void TearDown() override {
    dlclose(full_);
    dlclose(partial_);
  }
  // The state export is looked up on each call, and the library's live state is returned by
  // reference.
  TestMailwrightState& State(void* library) {
    return *reinterpret_cast<TestMailwrightStateFn>(dlsym(library, kTestMailwrightStateExport))();
  }

  QTemporaryDir temp_;
  ui::ScriptedDialogService dialogs_;
  // This member is declared after dialogs_, so it is built after it and destroyed before it, while
  // the service still exists.
  ui::ScopedDialogService scoped_{dialogs_};
  void* full_ = nullptr;
  void* partial_ = nullptr;
};

// The constructor shows the load error once. OpenPSTSession shows it a second time and returns the
// same text. Later calls fail silently: the build and the MHT save add no box, and GetPSTError
// still returns the load text.
TEST_F(MailDllLoaderTest, MissingLibraryIsReportedAtLoadAndAgainAtSessionOpen) {
  const QString path = temp_.filePath("Mailwright.Dll");
  CMailDllLoader loader(path, temp_.path());
  EXPECT_FALSE(loader.IsLoaded());
  ASSERT_EQ(dialogs_.messages().size(), 1);
  const QString loadError = dialogs_.messages().first().text;
  EXPECT_TRUE(loadError.endsWith(kSuffix)) << loadError.toStdString();
  EXPECT_TRUE(loadError.contains(path)) << "the system's own text names the file";

  QString error;
  EXPECT_FALSE(loader.OpenPSTSession(error));
  EXPECT_EQ(error, loadError);
  EXPECT_EQ(dialogs_.messages().size(), 2);

  com::DispatchDriver item;
  error = "before";
  EXPECT_FALSE(loader.CreateMailInPST(item, nullptr, error, false));
  EXPECT_EQ(error, loadError);
  EXPECT_FALSE(loader.SaveRDOMailInMHTFormate(item, temp_.filePath("a.mht")));
  EXPECT_EQ(loader.GetPSTError(), loadError);
  EXPECT_EQ(dialogs_.messages().size(), 2);
}

// The partial library lacks CreateMailInPST, so only that call fails, and the error text stays
// "before". Opening and saving still reach the library.
TEST_F(MailDllLoaderTest, MissingExportFailsOnlyItsOwnCallAndLeavesTheTextAlone) {
  {
    CMailDllLoader loader(TEST_MAILWRIGHT_PARTIAL, temp_.path());
    ASSERT_TRUE(loader.IsLoaded());
    com::DispatchDriver item;
    QString error = "before";
    EXPECT_FALSE(loader.CreateMailInPST(item, nullptr, error, true));
    EXPECT_EQ(error, "before");
    EXPECT_TRUE(loader.OpenPSTSession(error));
    EXPECT_TRUE(loader.SaveRDOMailInMHTFormate(item, temp_.filePath("x.mht")));
  }
  // The session path is the temp directory plus "/GroupWise.Pst". No build call is recorded, and
  // CloseGWSession comes from the loader's destruction at the end of the block.
  EXPECT_EQ(State(partial_).calls,
            QStringList({"OpenPSTSession " + temp_.path() + "/GroupWise.Pst",
                         "SaveRDOMailInMHTFormate " + temp_.filePath("x.mht"), "CloseGWSession"}));
  EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_F(MailDllLoaderTest, FailedCallsTakeTheLibrarysText) {
  struct Case {
    const char* name;
    bool open;  // else a build
    QString libraryText;
    QString expected;
  };
  // The two empty-text cases differ by call: a failed open yields an empty error, while a failed
  // build yields "Success".
  const Case cases[] = {
      {"open with a text", true, "Please Verify outlook installed or not", "Please Verify outlook installed or not"},
      // No text of the library's own: empty, so that the caller shows its own fallback text
      // instead of "Success".
      {"open without a text", true, "", ""},
      {"build with a text", false, "logon failed", "logon failed"},
      {"build without a text", false, "", "Success"},
  };
  CMailDllLoader loader(TEST_MAILWRIGHT_FULL, temp_.path());
  TestMailwrightState& state = State(full_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both results are forced false so that each case takes the failure path with that case's
    // library text.
    state.openResult = state.createResult = false;
    state.error = c.libraryText;
    QString error = "before";
    com::DispatchDriver item;
    const bool result = c.open ? loader.OpenPSTSession(error) : loader.CreateMailInPST(item, nullptr, error, false);
    EXPECT_FALSE(result);
    EXPECT_EQ(error, c.expected);
    EXPECT_TRUE(state.error.isEmpty()) << "the library's text is read once";
  }
}

// The recorded "CreateMailInPST none 1" shows the null record and the true document flag as the
// library saw them. Destroying the loader then adds CloseGWSession.
TEST_F(MailDllLoaderTest, BuildPassesTheRecordAndDocumentFlagAndEndsTheSessionWhenDestroyed) {
  {
    CMailDllLoader loader(TEST_MAILWRIGHT_FULL, temp_.path());
    com::DispatchDriver item;
    QString error;
    EXPECT_TRUE(loader.CreateMailInPST(item, nullptr, error, true));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(item.IsEmpty());
    // Releasing the pointer empties the driver that the successful build filled.
    loader.ReleaseRedemptionPointer(item);
    EXPECT_TRUE(item.IsEmpty());
  }
  EXPECT_EQ(State(full_).calls,
            QStringList({"CreateMailInPST none 1", "ReleaseRedemptionPointer", "CloseGWSession"}));
}

}  // namespace
