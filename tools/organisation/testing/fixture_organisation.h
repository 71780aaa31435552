// What a test needs to talk to an Exchange organisation: a small organisation built into a
// temporary folder, its private slapd running, and KELVARA_EXCHANGE_CONFIG and
// KELVARA_OUTLOOK_PROFILES naming its organisation and profiles files for as long as it lives
// (in this process and every program it starts; the earlier values come back at the end).
#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <memory>

#include "platform/exchange/organisation_file.h"
#include "tools/organisation/organisation_builder.h"
#include "tools/organisation/organisation_description.h"
#include "tools/organisation/private_slapd.h"

namespace organisation::testing {

class FixtureOrganisation {
 public:
  // Servers EXCH01 and EXCH02; users alice (EXCH01, archive, password "alice-secret"), bob
  // (EXCH01, "bob-secret"), carol (EXCH02), "star*" and "starling" (names that look like filter
  // syntax) and zoe ("Zoë Ølund"); profiles "Alice Online" (4, the default) and "Bob Cached"
  // (4100). Searches that do not page get at most 4 entries.
  static OrganisationDescription Small();

  // Throws std::runtime_error when the organisation cannot be built or its slapd not started.
  explicit FixtureOrganisation(const OrganisationDescription& description = Small());
  ~FixtureOrganisation();
  FixtureOrganisation(const FixtureOrganisation&) = delete;
  FixtureOrganisation& operator=(const FixtureOrganisation&) = delete;

  // One per process, built at first use and stopped when the process ends.
  static FixtureOrganisation& Shared();

  const BuiltOrganisation& paths() const { return paths_; }
  pid_t slapdPid() const { return slapd_->pid(); }
  const OrganisationDescription& description() const { return description_; }
  exchange::OrganisationFile File() const;

 private:
  struct SavedVariable {
    const char* name;
    bool wasSet;
    QByteArray value;
  };
  static SavedVariable Replace(const char* name, const QString& value);
  static void Restore(const SavedVariable& saved);

  QTemporaryDir dir_;
  OrganisationDescription description_;
  BuiltOrganisation paths_;
  std::unique_ptr<PrivateSlapd> slapd_;
  SavedVariable config_{};
  SavedVariable profiles_{};
};

}  // namespace organisation::testing
