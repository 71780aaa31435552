// What the live-export tests share: the Outlook stand-in and the profile manager registered, the
// fixture organisation, message boxes answered by a script, and the modal dialog that opens next
// driven by a function.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "platform/outlook/register.h"
#include "platform/outlook/testing.h"
#include "platform/profman/register.h"
#include "platform/ui/scripted_dialog_service.h"
#include "tools/organisation/testing/fixture_organisation.h"
#include "tools/organisation/testing/qt_printing.h"

namespace live_testing {

using organisation::testing::FixtureOrganisation;

constexpr char kAliceAddress[] = "alice@fixture.kelvara.test";
constexpr char kAlicePassword[] = "alice-secret";

class LiveWizardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    outlook::Register();
    profman::Register();
    FixtureOrganisation::Shared();
  }
  void TearDown() override { outlook::testing::ClearFaults(); }

  // The store file of a kind ("mailbox", "archive") for an account, or the public folders'.
  static QString StoreFile(const QString& kind, const QString& account = QStringLiteral("alice")) {
    const QString folder = FixtureOrganisation::Shared().File().storeFolder;
    if (kind == QStringLiteral("public")) return folder + QStringLiteral("/public-folders.pst");
    return folder + QStringLiteral("/%1-%2.pst").arg(kind, account);
  }

  QStringList Messages() const { return dialogs_.messageTexts(); }

  ui::ScriptedDialogService dialogs_;
  ui::ScopedDialogService useDialogs_{dialogs_};
};

// Runs drive on the modal dialog once it is open (as soon as the event loop of its exec turns).
template <typename Dialog>
void WhenDialogOpens(std::function<void(Dialog&)> drive) {
  QTimer::singleShot(0, [drive] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    drive(*dialog);
  });
}

}  // namespace live_testing
