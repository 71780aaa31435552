// The profile manager over the profiles file: profiles listed, added and deleted as the profile
// pages do it, the online check's walk through services, providers and their connection state, a
// damaged file reported and left alone, and saves killed half-way.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "formats/mapi/prop_ids.h"
#include "formats/mapi/prop_type.h"
#include "platform/com/testing/late_bound_calls.h"
#include "platform/exchange/testing/kill_during_saves.h"
#include "platform/exchange/testing/scoped_profiles_file.h"
#include "platform/members/profile_manager.h"
#include "platform/profman/register.h"
#include "tools/organisation/testing/qt_printing.h"

namespace profman {
namespace {

using com::DispatchDriver;
using com::testing::Call;
using com::testing::Get;
using com::testing::I;
using com::testing::Obj;
using com::testing::S;
using exchange::Profile;
using exchange::Profiles;
using exchange::ProfileService;
using exchange::testing::ScopedProfilesFile;

// Built the same way as in the objects, so the walk asks for exactly the tag they compare against.
// The same id with another type is a different tag.
const int32_t kConnectionStateTag =
    static_cast<int32_t>(mapi::PropTag{mapi::id::kProfileConfigFlags, mapi::PropType::Int32}.Raw());

// A service carrying the given provider state, which the tests read back through the
// connection-state tag.
ProfileService Exchange(int state) {
  ProfileService service;
  service.organisationFile = QStringLiteral("/org/organisation.conf");
  service.server = QStringLiteral("EXCH01");
  service.mailbox = QStringLiteral("someone@demo.test");
  service.providerState = state;
  return service;
}

ProfileService Pst() {
  ProfileService service;
  service.kind = ProfileService::Kind::Pst;
  service.pstPath = QStringLiteral("/home/a/folders.pst");
  return service;
}

// Registers the ProgID and creates a manager through it, as a script's CreateObject would. Each
// call gives a separate manager, so a second one shows that changes reached the file.
DispatchDriver Manager() {
  Register();
  DispatchDriver manager;
  EXPECT_TRUE(manager.CreateDispatch(QString::fromUtf8(kProgId)));
  return manager;
}

// Walks the collection the way scripts do: the count first, then items 1 to count. Each member
// call rereads the file.
QStringList Names(DispatchDriver manager) {
  QStringList names;
  const int32_t count = Get(manager, member::profiles::kCount).ToI4();
  for (int32_t i = 1; i <= count; ++i)
    names << Get(Obj(Get(manager, member::profiles::kItem, {I(i)})), member::profile::kName).ToString();
  return names;
}

// The connection states of the providers of the first profile with the name, service by service,
// as the online check reads them; an empty value shows as -1.
std::vector<int32_t> ConnectionStates(DispatchDriver manager, const QString& name) {
  std::vector<int32_t> states;
  const int32_t count = Get(manager, member::profiles::kCount).ToI4();
  for (int32_t i = 1; i <= count; ++i) {
    DispatchDriver profile = Obj(Get(manager, member::profiles::kItem, {I(i)}));
    // Compared trimmed and lower-cased, so the cases "mixed" and one written with surrounding
    // spaces still find their profiles.
    if (Get(profile, member::profile::kName).ToString().trimmed().toLower() != name.trimmed().toLower()) continue;
    DispatchDriver services = Obj(Get(profile, member::profile::kServices));
    for (int32_t s = 1; s <= Get(services, member::services::kCount).ToI4(); ++s) {
      DispatchDriver providers = Obj(Get(Obj(Get(services, member::services::kItem, {I(s)})), member::service::kProviders));
      for (int32_t p = 1; p <= Get(providers, member::providers::kCount).ToI4(); ++p) {
        DispatchDriver properties =
            Obj(Get(Obj(Get(providers, member::providers::kItem, {I(p)})), member::provider::kProperties));
        com::Variant value = Get(properties, member::properties::kValue, {I(kConnectionStateTag)});
        states.push_back(value.IsEmpty() ? -1 : value.ToI4());
      }
    }
    // Only the first profile with the name is read.
    break;
  }
  return states;
}

// The texts the calls raise, in order; "" for a call that answered.
QString RaisedBy(const std::function<void()>& call) {
  // Only dispatch exceptions are caught. An error of another kind escapes and fails the test
  // instead of counting as a refusal.
  try {
    call();
    return {};
  } catch (const com::DispatchException& e) {
    return e.ErrorMessage();
  }
}

TEST(ProfileManager, ShowsEachServicesConnectionStateThroughItsProvider) {
  ScopedProfilesFile file(Profiles{{{"Alice Online", {Exchange(4)}},
                                    {"Bob Cached", {Exchange(4100)}},
                                    {"Offline", {Exchange(7)}},
                                    {"Folders Only", {Pst()}},
                                    {"Mixed", {Pst(), Exchange(4100), Exchange(0)}},
                                    {"New", {}}},
                                   QStringLiteral("Alice Online")});
  DispatchDriver manager = Manager();
  struct Case {
    const char* name;
    std::vector<int32_t> states;
  } cases[] = {{" alice online ", {4}}, {"BOB CACHED", {4100}}, {"Offline", {7}},
               {"Folders Only", {-1}},  {"mixed", {-1, 4100, 0}}, {"New", {}}};
  // Traced for "mixed": its services give empty (the file store, shown as -1), then 4100, then 0,
  // in file order. The 0 comes back as a number because the objects check only the kind and the
  // tag. "New" gives no entries.
  for (const Case& c : cases)
    EXPECT_EQ(ConnectionStates(manager, QString::fromUtf8(c.name)), c.states) << c.name;

  DispatchDriver properties = Obj(Get(
      Obj(Get(Obj(Get(Obj(Get(Obj(Get(Obj(Get(manager, member::profiles::kItem, {I(1)})), member::profile::kServices)),
                                  member::services::kItem, {I(1)})),
                      member::service::kProviders)),
              member::providers::kItem, {I(1)})),
      member::provider::kProperties));
  // Same property id with the Int16 type gives a different raw tag, so ProviderProperties falls
  // through to its empty result.
  const int32_t otherTag = static_cast<int32_t>(mapi::PropTag{mapi::id::kProfileConfigFlags, mapi::PropType::Int16}.Raw());
  EXPECT_TRUE(Get(properties, member::properties::kValue, {I(otherTag)}).IsEmpty()) << "a property it does not hold";
}

TEST(ProfileManager, AddsListsAndDeletesProfilesInTheFile) {
  ScopedProfilesFile file;
  DispatchDriver manager = Manager();
  EXPECT_EQ(Get(manager, member::profiles::kCount).ToI4(), 0);
  for (const char* name : {"Alpha", "Beta", "Gamma"})
    Call(manager, member::profiles::kAdd, {S(name), com::Variant::Bool(false), com::Variant::Bool(false), I(0)});
  EXPECT_EQ(Names(manager), (QStringList{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(Names(Manager()), (QStringList{"Alpha", "Beta", "Gamma"})) << "another manager reads the same file";
  Profiles saved = file.file().Read();
  EXPECT_EQ(saved.defaultProfile, QStringLiteral("Alpha")) << "the first profile becomes the default";
  EXPECT_TRUE(saved.profiles[1].services.empty()) << "a new profile waits for its settings";

  struct Refused {
    const char* what;
    std::function<void()> call;
    const char* text;
  } refusals[] = {
      {"name taken", [&] { Call(manager, member::profiles::kAdd, {S(" beta "), I(0), I(0), I(0)}); }, "exists already"},
      {"blank name", [&] { Call(manager, member::profiles::kAdd, {S("  "), I(0), I(0), I(0)}); }, "needs a name"},
      {"item past the end", [&] { Get(manager, member::profiles::kItem, {I(4)}); }, "no Outlook profile at position 4"},
      {"item zero", [&] { Get(manager, member::profiles::kItem, {I(0)}); }, "no Outlook profile at position 0"},
      {"delete past the end", [&] { Call(manager, member::profiles::kDelete, {I(4)}); }, "no Outlook profile at position 4"},
  };
  // The raw bytes before the refusals. Comparing them afterwards shows that no refused call
  // changed the file.
  const QByteArray before = file.Bytes();
  for (const Refused& r : refusals) EXPECT_TRUE(RaisedBy(r.call).contains(QString::fromUtf8(r.text))) << r.what;
  EXPECT_EQ(file.Bytes(), before) << "a refused change wrote the file";

  // The delete walk of the profile pages: the count read once, a failing step skipped.
  auto deleteNamed = [&](const QString& name) {
    // Read once, so a deletion shifts later profiles down while the loop still runs to the old
    // count.
    const int32_t count = Get(manager, member::profiles::kCount).ToI4();
    int failed = 0;
    for (int32_t i = 1; i <= count; ++i) {
      try {
        const QString at = Get(Obj(Get(manager, member::profiles::kItem, {I(i)})), member::profile::kName).ToString();
        // Compared against the argument as given, so callers pass the name lower-cased.
        if (at.trimmed().toLower() == name) Call(manager, member::profiles::kDelete, {I(i)});
      } catch (const com::DispatchException&) {
        ++failed;
      }
    }
    return failed;
  };
  // Traced: Alpha, Beta, Gamma gives a count of 3. Step 1 keeps Alpha. Step 2 deletes Beta and
  // moves Gamma to position 2. Step 3 asks for item 3 of 2 and is refused, so there is one
  // failure.
  EXPECT_EQ(deleteNamed(QStringLiteral("beta")), 1) << "the last index no longer exists after the deletion";
  EXPECT_EQ(Names(manager), (QStringList{"Alpha", "Gamma"}));
  EXPECT_EQ(deleteNamed(QStringLiteral("nobody")), 0);
  EXPECT_EQ(Names(manager), (QStringList{"Alpha", "Gamma"}));
  // Alpha is at position 1 of 2. Step 1 deletes it and step 2 is past the end, which gives one
  // failure.
  EXPECT_EQ(deleteNamed(QStringLiteral("alpha")), 1);
  EXPECT_EQ(Names(Manager()), (QStringList{"Gamma"}));
  EXPECT_TRUE(file.file().Read().defaultProfile.isEmpty()) << "the deleted default stays no default";
}

TEST(ProfileManager, DamagedFileIsReportedByEveryMemberAndLeftAlone) {
  ScopedProfilesFile file;
  // Valid text cut off inside a key, so the file cannot be parsed.
  const QByteArray damaged = "{\"defaultProfile\": \"Alpha\", \"profiles\": [{\"name\": \"Alpha\", \"serv";
  file.WriteBytes(damaged);
  DispatchDriver manager = Manager();
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"count", [&] { Get(manager, member::profiles::kCount); }},
      {"item", [&] { Get(manager, member::profiles::kItem, {I(1)}); }},
      {"add", [&] { Call(manager, member::profiles::kAdd, {S("New"), I(0), I(0), I(0)}); }},
      {"delete", [&] { Call(manager, member::profiles::kDelete, {I(1)}); }},
  };
  for (const Case& c : cases) {
    const QString text = RaisedBy(c.call);
    // Whichever member is called, the text must name the file's path and say that it is damaged.
    EXPECT_TRUE(text.contains(file.path()) && text.contains(QStringLiteral("damaged"))) << c.what << ": " << text.toStdString();
  }
  EXPECT_EQ(file.Bytes(), damaged);
}

// A process adding and deleting profiles through a manager in a loop, killed at a random moment,
// as by kill -9 during a save.
TEST(ProfileManager, ASaveKilledHalfWayLeavesAFileThatReads) {
  // Starts with Base alone. Each run adds one profile at the end, then deletes position 2.
  ScopedProfilesFile file(Profiles{{{"Base", {Exchange(4)}}}, QStringLiteral("Base")});
  exchange::testing::KillDuringSaves(
      5,
      [](int i) {
        DispatchDriver manager = Manager();
        // The tail length depends on the run number. For run 7 the name is "Profile 7 " followed
        // by 600 x's (300 × (7 % 5)), so saves differ in length.
        const QString name = QStringLiteral("Profile %1 ").arg(i) + QString(300 * (i % 5), QLatin1Char('x'));
        Call(manager, member::profiles::kAdd, {S(name), I(0), I(0), I(0)});
        Call(manager, member::profiles::kDelete, {I(2)});
      },
      [] {
        // A kill between an add and its delete leaves a whole profile behind; a torn save would
        // leave an unreadable file or a cut name.
        const QStringList names = Names(Manager());
        ASSERT_FALSE(names.isEmpty());
        EXPECT_EQ(names.front(), QStringLiteral("Base"));
        // Every name after Base must be whole: "Profile", the run number, a space, then only x's.
        const QRegularExpression whole(QStringLiteral("^Profile (\\d+) (x*)$"));
        for (const QString& name : names.mid(1)) {
          const QRegularExpressionMatch match = whole.match(name);
          ASSERT_TRUE(match.hasMatch()) << name.toStdString();
          // For example, run 7 needs 600 x's and run 5 needs none; a save cut short would leave a
          // tail of another length.
          EXPECT_EQ(match.capturedLength(2), 300 * (match.captured(1).toInt() % 5)) << name.toStdString();
        }
      });
}

}  // namespace
}  // namespace profman
