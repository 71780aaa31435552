// What our programs say of themselves on the command line: --help and --version are answered
// before anything else starts, so that neither opens a window nor needs a display, a post
// office or a running peer.
#pragma once

#include <QString>

namespace common {

// The version the suite's programs give, in their About boxes as on the command line; Wellhead
// keeps its own.
inline constexpr char kSuiteVersion[] = "17.02";
inline constexpr char kWellheadVersion[] = "1.0";

struct ProgramInfo {
  QString name;
  QString version;
  // What follows the program's name on its usage line, and what the program does.
  QString synopsis;
  QString description;

  // The name and the synopsis, as the help and the tools' own complaints show them.
  QString UsageLine() const { return synopsis.isEmpty() ? name : name + u' ' + synopsis; }
};

// True when the arguments ask for help or the version: the answer is then on stdout and the
// program ends with status 0. Anything else on the command line is left to the program, so
// that the toolkit's own options (-platform ...) keep working.
bool AnswerHelpOrVersion(int argc, char** argv, const ProgramInfo& info);

}  // namespace common
