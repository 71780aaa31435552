// Live sessions on the fixture organisation (one private slapd and store folder per test
// process): logons as the callers make them, the stores a session lists, and failures as texts.
#pragma once

#include <QByteArray>
#include <functional>

#include "platform/com/exceptions.h"
#include "platform/outlook/tests/outlook_test_support.h"
#include "tools/organisation/testing/fixture_organisation.h"
#include "tools/organisation/testing/qt_printing.h"

namespace outlook::testing {

using organisation::testing::FixtureOrganisation;

class LiveTest : public OutlookTest {
 public:
  static void SetUpTestSuite() {
    OutlookTest::SetUpTestSuite();
    FixtureOrganisation::Shared();
  }

  static void LogonMailbox(DispatchDriver& session, const char* user, const char* server) {
    Put(session, member::session::kBeforeLogonOption, {Variant::Bool(true)});
    Call(session, member::session::kLogonMailbox, {S(user), S(server)});
  }
  static void LogonHosted(DispatchDriver& session, const char* mailbox, const char* user, const char* password) {
    Put(session, member::session::kBeforeHostedLogonOption, {Variant::Bool(false)});
    Call(session, member::session::kLogonHostedMailbox, {S(mailbox), S(user), S(password)});
  }
  static void LogonProfile(DispatchDriver& session, const QString& profile) {
    Call(session, member::session::kLogonProfile, {S(profile), S(""), I(1), I(1), I(0), I(1)});
  }

  static DispatchDriver Stores(DispatchDriver& session) { return Obj(Get(session, member::session::kStores)); }
  static DispatchDriver DefaultStore(DispatchDriver& session) {
    return Obj(Get(Stores(session), member::stores::kDefaultStore));
  }
  // "kind name" of each store in the collection, in its order.
  static QStringList StoreLines(DispatchDriver& session) {
    DispatchDriver stores = Stores(session);
    QStringList lines;
    const int32_t count = Get(stores, member::stores::kCount).ToI4();
    for (int32_t i = 1; i <= count; ++i) {
      DispatchDriver store = Obj(Call(stores, member::stores::kItem, {I(i), I(272)}));
      lines.append(QString::number(Get(store, member::store::kKind).ToI4()) + u' ' +
                   Get(store, member::store::kDisplayName).ToString());
    }
    return lines;
  }

  // The dispatch exception's text, or "no failure" when the call returned.
  static QString FailureOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const com::Exception& e) {
      return e.ErrorMessage();
    }
    return QStringLiteral("no failure");
  }
};

// An environment variable set for as long as this lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const QString& value) : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value.toLocal8Bit());
  }
  ~ScopedVariable() {
    if (wasSet_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

 private:
  const char* name_;
  bool wasSet_;
  QByteArray old_;
};

}  // namespace outlook::testing
