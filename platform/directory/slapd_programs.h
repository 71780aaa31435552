// Where Debian's OpenLDAP server puts its programs, schema files and modules.
#pragma once

#include <QString>

namespace directory {

// Absolute paths; throw std::runtime_error naming the missing package when not installed.
QString SlapdProgram();
QString SlapaddProgram();
QString SystemSchemaFolder();
QString SlapdModuleFolder();

}  // namespace directory
