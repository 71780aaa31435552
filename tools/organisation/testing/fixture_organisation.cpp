/*
 * Builds a test organisation into a temporary folder, starts its private slapd and points two
 * environment variables at its files, undoing this when destroyed. The construction order matters.
 * The organisation must exist before PrivateSlapd can start on it, and the variables are replaced
 * only once the server answers, so a failed build or start leaves the environment untouched.
 */
#include "tools/organisation/testing/fixture_organisation.h"

#include <QDir>
#include <stdexcept>

namespace organisation::testing {

OrganisationDescription FixtureOrganisation::Small() {
  OrganisationDescription d;
  d.domain = QStringLiteral("fixture.kelvara.test");
  d.organisation = QStringLiteral("Kelvara Fixture");
  d.servers = {QStringLiteral("EXCH01"), QStringLiteral("EXCH02")};
  d.users = {
      {QStringLiteral("alice"), QStringLiteral("Alice Archer"), {}, QStringLiteral("EXCH01"), QStringLiteral("alice-secret"), true},
      {QStringLiteral("bob"), QStringLiteral("Bob Baker"), {}, QStringLiteral("EXCH01"), QStringLiteral("bob-secret"), false},
      {QStringLiteral("carol"), QStringLiteral("Carol Chen"), {}, QStringLiteral("EXCH02"), {}, false},
      {QStringLiteral("star*"), QStringLiteral("Star (*) Gazer"), QStringLiteral("star@fixture.kelvara.test"), QStringLiteral("EXCH02"), {}, false},
      {QStringLiteral("starling"), QStringLiteral("Starling Bird"), {}, QStringLiteral("EXCH02"), {}, false},
      {QStringLiteral("zoe"), QStringLiteral("Zoë Ølund"), {}, QStringLiteral("EXCH01"), {}, false},
  };
  d.profiles = {{QStringLiteral("Alice Online"), QStringLiteral("alice"), 4},
                {QStringLiteral("Bob Cached"), QStringLiteral("bob"), 4100}};
  // A limit of 4 is below the six users, so any search that does not page is cut short.
  d.sizeLimit = 4;
  d.Complete();
  return d;
}

FixtureOrganisation::FixtureOrganisation(const OrganisationDescription& description) : description_(description) {
  // dir_ is the first member, so it is already made when this check runs.
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder for the fixture organisation");
  paths_ = BuildOrganisation(description_, dir_.path());
  slapd_ = std::make_unique<PrivateSlapd>(dir_.path());
  config_ = Replace("KELVARA_EXCHANGE_CONFIG", paths_.organisationFile);
  profiles_ = Replace("KELVARA_OUTLOOK_PROFILES", paths_.profilesFile);
}

FixtureOrganisation::~FixtureOrganisation() {
  // The server stops before the variables are restored. dir_, as the first member, is destroyed
  // last and removes the folder after everything else.
  slapd_.reset();
  Restore(config_);
  Restore(profiles_);
}

FixtureOrganisation& FixtureOrganisation::Shared() {
  // A function-local static is built on the first call and destroyed at process exit.
  static FixtureOrganisation shared;
  return shared;
}

exchange::OrganisationFile FixtureOrganisation::File() const {
  return exchange::OrganisationFile::Load(paths_.organisationFile);
}

FixtureOrganisation::SavedVariable FixtureOrganisation::Replace(const char* name, const QString& value) {
  // Whether the variable was set is kept apart from its value, so a variable that was set but
  // empty comes back set and empty.
  SavedVariable saved{name, qEnvironmentVariableIsSet(name), qgetenv(name)};
  qputenv(name, value.toLocal8Bit());
  return saved;
}

void FixtureOrganisation::Restore(const SavedVariable& saved) {
  // A SavedVariable left in its zero-initialised state has no name and restores nothing.
  if (!saved.name) return;
  if (saved.wasSet)
    qputenv(saved.name, saved.value);
  else
    qunsetenv(saved.name);
}

}  // namespace organisation::testing
