// Builds an organisation into a folder: the directory (schema, slapd configuration, data loaded
// with slapadd into a private mdb database), the folder of mailbox stores, the organisation file
// and the Outlook profiles file. Nothing outside the folder is touched.
#pragma once

#include <QString>

#include "tools/organisation/organisation_description.h"

namespace organisation {

struct BuiltOrganisation {
  QString folder;
  QString organisationFile;  // organisation.conf
  QString profilesFile;      // profiles.json
  QString slapdConfig;       // directory/slapd.conf
  QString socketPath;        // directory/ldapi
  QString uri;               // ldapi:// URI of the socket
};

// The paths a folder's organisation has (built or not).
BuiltOrganisation OrganisationPaths(const QString& folder);

// Makes the folder of the directory's socket reachable by its owner alone, as an organisation
// built before is started too. Throws std::runtime_error.
void ProtectDirectoryFolder(const BuiltOrganisation& paths);

// Throws std::runtime_error naming the step that failed.
BuiltOrganisation BuildOrganisation(const OrganisationDescription& description, const QString& folder);

}  // namespace organisation
