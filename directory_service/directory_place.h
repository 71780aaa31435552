// Where the directory of a typed domain is: the directory the organisation file names, when the
// file is there and serves that domain; else (no such file, or one without an address) the
// servers DNS lists for the domain.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "directory_service/service_records.h"
#include "platform/exchange/organisation_file.h"

namespace adsi {

struct DirectoryPlace {
  QString domain;     // the typed domain, as DNS spells it
  QStringList uris;   // to be tried in order
  bool listedByDns = false;  // else the organisation file named the one directory
  QString baseDn;
  // The organisation file that serves the domain, if there is one.
  std::optional<exchange::OrganisationFile> organisation;
};

// Throws std::runtime_error with a text for the user when the domain is malformed or unknown,
// exchange::ExchangeError when the organisation file is there but cannot be used.
DirectoryPlace LocateDirectory(const QString& typedDomain, const ServiceLookup& lookup);

}  // namespace adsi
