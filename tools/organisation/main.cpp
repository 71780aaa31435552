// organisation: builds Exchange organisations (directory, mailbox stores, organisation file,
// profiles file) and starts and stops their private directory server.
//   organisation demo DIR               the demo organisation (the demo post office's users)
//   organisation build DESCRIPTION DIR  an organisation from a JSON description
//   organisation generate COUNT DIR     COUNT generated users, for benchmarks
//   organisation start DIR | stop DIR   the organisation's slapd
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <exception>

#include "common/program_info.h"
#include "tools/organisation/organisation_builder.h"
#include "tools/organisation/private_slapd.h"

namespace {

const common::ProgramInfo kInfo{
    QStringLiteral("organisation"), QString::fromLatin1(common::kSuiteVersion),
    QStringLiteral("demo DIR | build DESCRIPTION.json DIR | generate COUNT DIR | start DIR | stop DIR"),
    QStringLiteral("Builds Exchange organisations (directory, mailbox stores, organisation file, profiles "
                   "file) and starts and stops their private directory server.\n"
                   "  demo DIR               the demo organisation (the demo post office's users)\n"
                   "  build DESCRIPTION DIR  an organisation from a JSON description\n"
                   "  generate COUNT DIR     COUNT generated users, for benchmarks\n"
                   "  start DIR | stop DIR   the organisation's directory server")};

// Wrong arguments end with 2; failures while building or starting end with 1.
int Usage(QTextStream& err) {
  err << "usage: " << kInfo.UsageLine() << "\n";
  return 2;
}

void Built(QTextStream& out, const organisation::BuiltOrganisation& built) {
  out << "Organisation written to " << built.folder << "\n"
      << "  KELVARA_EXCHANGE_CONFIG=" << built.organisationFile << "\n"
      << "  KELVARA_OUTLOOK_PROFILES=" << built.profilesFile << "\n"
      << "Start its directory with: organisation start " << built.folder << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Help and version are answered before the application object exists, and end with 0.
  if (common::AnswerHelpOrVersion(argc, argv, kInfo)) return 0;
  QCoreApplication app(argc, argv);
  // The program name is dropped. Every command needs at least a folder, so fewer than two
  // arguments is a usage error.
  QStringList args = app.arguments().mid(1);
  QTextStream out(stdout), err(stderr);
  if (args.size() < 2) return Usage(err);
  const QString& command = args[0];
  try {
    using namespace organisation;
    // Each command checks its exact argument count; a known command with the wrong count falls
    // through to the usage text.
    if (command == QLatin1String("demo") && args.size() == 2) {
      Built(out, BuildOrganisation(OrganisationDescription::Demo(), args[1]));
      out << "Users alice, bob and carol (password \"demo\") on EXCH01 and EXCH02; alice has an archive.\n";
    } else if (command == QLatin1String("build") && args.size() == 3) {
      QFile description(args[1]);
      if (!description.open(QIODevice::ReadOnly)) {
        err << "organisation: cannot read " << args[1] << ": " << description.errorString() << "\n";
        return 1;
      }
      Built(out, BuildOrganisation(OrganisationDescription::FromJson(description.readAll()), args[2]));
    } else if (command == QLatin1String("generate") && args.size() == 3) {
      bool ok = false;
      // toInt sets ok to false for text that is not a number.
      int count = args[1].toInt(&ok);
      // Negative counts are refused; zero is passed on.
      if (!ok || count < 0) return Usage(err);
      Built(out, BuildOrganisation(OrganisationDescription::Generated(count), args[2]));
    } else if (command == QLatin1String("start") && args.size() == 2) {
      StartDetachedSlapd(args[1]);
      out << "Directory of " << args[1] << " started.\n";
    } else if (command == QLatin1String("stop") && args.size() == 2) {
      // Says which of the two happened, going by what StopDetachedSlapd returns.
      out << (StopDetachedSlapd(args[1]) ? "Directory stopped.\n" : "No directory was running.\n");
    } else {
      return Usage(err);
    }
  } catch (const std::exception& e) {
    err << "organisation: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
