// The binding to the directory-service library: a library file that is not there, a library of
// the tests' own that lacks the listing exports, and the real library over the fixture
// organisation's directory in the order the multiple-mailbox page calls it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "model/helpers/folders.h"
#include "platform/ui/scripted_dialog_service.h"
#include "targets/adsi_helper.h"
#include "tools/organisation/testing/fixture_organisation.h"
#include "tools/organisation/testing/qt_printing.h"

namespace {

constexpr char kVerifyHint[] = " (Please verify \"KelvaraAdsiDll.dll\" in program file or reinstall the software)";

class AdsiHelperTest : public ::testing::Test {
 protected:
  ui::ScriptedDialogService dialogs_;
  ui::ScopedDialogService scoped_{dialogs_};
};

TEST_F(AdsiHelperTest, MissingLibraryIsShownOnceThenHandedBackByEveryRequest) {
  // The tests' own program folder holds no directory-service library.
  CAdsiHelper helper;
  // A default-built helper looks for the library under GetProgramFolder() and shows its load
  // failure as it is built, so exactly one message exists by this point.
  EXPECT_FALSE(helper.IsLoaded());
  ASSERT_EQ(dialogs_.messageTexts().size(), 1);
  const QString shown = dialogs_.messageTexts().first();
  EXPECT_TRUE(shown.startsWith(GetProgramFolder() + "/KelvaraAdsiDll.Dll")) << "the system's text names the file: " << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(kVerifyHint)) << shown.toStdString();
  // LoadError keeps the very text that was shown, so requests made later can hand it back without
  // building it again.
  EXPECT_EQ(helper.LoadError(), shown);

  ExchangeList* directory = nullptr;
  QString error = "before";
  // Each request returns 1, replaces the caller's error text ("before") with the load text and
  // leaves the out pointer null.
  EXPECT_EQ(helper.GetExchangeName(error, "fixture.kelvara.test", "alice", "alice-secret", &directory), 1);
  EXPECT_EQ(error, shown);
  EXPECT_EQ(directory, nullptr);
  ST_EXCHANGE server;
  error = "before";
  EXPECT_EQ(helper.FillExchangeMailboxsName(error, &server), 1);
  EXPECT_EQ(error, shown);
  // Releasing and closing on a helper that never loaded show nothing more; the count stays at one.
  helper.ReleasePointer(&directory);
  helper.CloseConnection();
  EXPECT_EQ(dialogs_.messageTexts().size(), 1);
}

// An empty system text is replaced by the not-found wording; any other text is kept as given, and
// the hint is appended in both cases.
TEST(AdsiLoadErrorText, IsTheSystemsTextElseTheNotFoundTextThenTheHint) {
  EXPECT_EQ(AdsiLoadErrorText(QString()),
            "Failed to load \"KelvaraAdsiDll.dll\" because the specified file could not be found. (Please verify "
            "\"KelvaraAdsiDll.dll\" in program file or reinstall the software)");
  EXPECT_EQ(AdsiLoadErrorText("The file is damaged."), QString("The file is damaged.") + kVerifyHint);
}

// A file content named for gtest; PrintTo makes failure messages print the name rather than the
// raw bytes.
struct NotALibraryCase {
  const char* name;
  QByteArray content;
};
void PrintTo(const NotALibraryCase& c, std::ostream* os) { *os << c.name; }

class NotALibraryTest : public AdsiHelperTest, public ::testing::WithParamInterface<NotALibraryCase> {};

// Each case writes its bytes under the library's file name in a temporary folder, and the helper
// then loads from that path.
TEST_P(NotALibraryTest, IsShownAsAFailedLoadAndFailsEveryRequest) {
  QTemporaryDir dir;
  const QString path = dir.filePath("KelvaraAdsiDll.Dll");
  QFile file(path);
  // The empty case also passes, since writing zero bytes returns 0, which equals the content's
  // size.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(GetParam().content) == GetParam().content.size());
  file.close();

  CAdsiHelper helper(path);
  EXPECT_FALSE(helper.IsLoaded());
  ASSERT_EQ(dialogs_.messageTexts().size(), 1);
  const QString shown = dialogs_.messageTexts().first();
  EXPECT_TRUE(shown.startsWith(path)) << "the system's text names the file: " << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(kVerifyHint)) << shown.toStdString();
  ExchangeList* directory = nullptr;
  QString error;
  EXPECT_EQ(helper.GetExchangeName(error, "fixture.kelvara.test", "alice", "alice-secret", &directory), 1);
  EXPECT_EQ(error, shown);
  EXPECT_EQ(directory, nullptr);
}

// The lambda names each instance by its case name, so the suite shows
// Files/NotALibraryTest.../Text and so on.
INSTANTIATE_TEST_SUITE_P(Files, NotALibraryTest,
                         ::testing::Values(NotALibraryCase{"Text", "This is not a library.\n"},
                                           NotALibraryCase{"Empty", ""},
                                           NotALibraryCase{"TruncatedElfHeader", QByteArray("\x7f" "ELF\x02\x01\x01", 7)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The partial library loads, but it lacks the listing exports, and it records every call that
// reaches it in a list read through TestAdsiCalls.
TEST_F(AdsiHelperTest, MissingExportsFailTheirRequestsWithoutAText) {
  // Our own handle keeps the library, and what reached it, loaded after the helper is gone.
  void* library = dlopen(TEST_ADSI_PARTIAL, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  auto calls = reinterpret_cast<QStringList* (*)()>(dlsym(library, "TestAdsiCalls"));
  ASSERT_NE(calls, nullptr);
  {
    CAdsiHelper helper(TEST_ADSI_PARTIAL);
    ASSERT_TRUE(helper.IsLoaded());
    ExchangeList* directory = nullptr;
    // Releasing a null list still reaches the library; it records this as "ADSIReleasePointer
    // empty".
    helper.ReleasePointer(&directory);
    QString error = "before";
    // Without their exports, both listing requests return 1, leave the error text untouched and
    // never reach the library.
    EXPECT_EQ(helper.GetExchangeName(error, "fixture.kelvara.test", "alice", "alice-secret", &directory), 1);
    ST_EXCHANGE server;
    EXPECT_EQ(helper.FillExchangeMailboxsName(error, &server), 1);
    EXPECT_EQ(error, "before");
    EXPECT_EQ(server.mailboxes, nullptr);
    helper.CloseConnection();
  }
  EXPECT_TRUE(dialogs_.messageTexts().isEmpty());
  // Only the release and the close reached the library, in the order they were made.
  EXPECT_EQ(*calls(), QStringList({"ADSIReleasePointer empty", "ADSICloseConnection"}));
  // The library is closed only now, after the helper's scope, so the list read from it above was
  // still valid.
  dlclose(library);
}

QStringList Names(const ExchangeList& servers) {
  QStringList names;
  for (const auto& server : servers) names.append(server->name);
  return names;
}

// The fixture organisation is set up before the real library is loaded against its directory.
TEST_F(AdsiHelperTest, ListsTheFixtureOrganisationInThePagesOrder) {
  organisation::testing::FixtureOrganisation::Shared();
  CAdsiHelper helper(ADSI_LIBRARY);
  ASSERT_TRUE(helper.IsLoaded()) << helper.LoadError().toStdString();
  ExchangeList* directory = nullptr;
  // This follows the page's order: release an empty pointer, list the servers, fill each server's
  // mailboxes, close, then release the list.
  helper.ReleasePointer(&directory);

  QString error;
  ASSERT_EQ(helper.GetExchangeName(error, "fixture.kelvara.test", "alice@fixture.kelvara.test", "alice-secret", &directory), 0)
      << error.toStdString();
  ASSERT_NE(directory, nullptr);
  EXPECT_EQ(Names(*directory), QStringList({"EXCH01", "EXCH02"}));
  int mailboxes = 0;
  for (const auto& server : *directory) {
    ASSERT_EQ(helper.FillExchangeMailboxsName(error, server.get()), 0) << error.toStdString();
    ASSERT_NE(server->mailboxes, nullptr);
    mailboxes += static_cast<int>(server->mailboxes->size());
  }
  // The six mailboxes are counted across both servers together, with no split asserted per server.
  EXPECT_EQ(mailboxes, 6);
  helper.CloseConnection();
  // ReleasePointer also nulls the caller's pointer, as the next check shows.
  helper.ReleasePointer(&directory);
  EXPECT_EQ(directory, nullptr);

  // A wrong password returns 1 with the directory's refusal in the error text, and no dialog is
  // shown, unlike a failed load.
  EXPECT_EQ(helper.GetExchangeName(error, "fixture.kelvara.test", "alice@fixture.kelvara.test", "bob-secret", &directory), 1);
  EXPECT_TRUE(error.contains("refused the user name or password")) << error.toStdString();
  EXPECT_EQ(directory, nullptr);
  EXPECT_TRUE(dialogs_.messageTexts().isEmpty());
}

}  // namespace
