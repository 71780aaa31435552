// What the live session tests share: the Outlook stand-in and the profile manager registered,
// the fixture organisation (one private slapd and store folder per test process), and a session
// logged on the way the wizard pages do it.
#pragma once

#include <QFile>

#include "platform/members/outlook.h"
#include "platform/profman/register.h"
#include "targets/live_exchange_session.h"
#include "targets/tests/target_test_support.h"
#include "tools/organisation/testing/fixture_organisation.h"
#include "tools/organisation/testing/qt_printing.h"

namespace targets::testing {

using organisation::testing::FixtureOrganisation;

enum class Logon { Profile, Mailbox, Hosted };

class LiveTargetTest : public TargetTest {
 protected:
  static void SetUpTestSuite() {
    TargetTest::SetUpTestSuite();
    profman::Register();
    FixtureOrganisation::Shared();
  }

  // Logs on as alice (or the named account of the fixture) through the logon given.
  bool LogOn(CLiveExchangeSession& session, Logon how, int targetKind, const QString& account = QStringLiteral("alice")) {
    error_.clear();
    session.SetTargetKind(targetKind);
    switch (how) {
      case Logon::Profile:
        return session.LogonProfile(account == QStringLiteral("alice") ? QStringLiteral("Alice Online") : QStringLiteral("Bob Cached"),
                                    error_, 0);
      case Logon::Mailbox:
        return session.LogonMailbox(ServerOf(account), account, error_, 0);
      case Logon::Hosted:
        return session.LogonHostedMailbox(account, account, account + QStringLiteral("-secret"), error_, 0);
    }
    return false;
  }

  static QString ServerOf(const QString& account) {
    for (const auto& user : FixtureOrganisation::Shared().description().users)
      if (user.account == account) return user.server;
    return QString();
  }

  static QString Name(DispatchDriver folder) { return Get(folder, outlook::member::folder::kName).ToString(); }
  // "name: sub, sub" of a folder, its sub-folders sorted.
  static QString Describe(DispatchDriver folder) {
    DispatchDriver folders = Obj(Get(folder, outlook::member::folder::kFolders));
    QStringList names;
    for (int32_t i = 1; i <= Get(folders, outlook::member::folders::kCount).ToI4(); ++i)
      names.append(Name(Obj(Call(folders, outlook::member::folders::kItem, {com::testing::I(i)}))));
    names.sort();
    return Name(folder) + QStringLiteral(": ") + names.join(QStringLiteral(", "));
  }

  QString error_;
};

}  // namespace targets::testing
