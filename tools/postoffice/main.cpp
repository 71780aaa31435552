// postoffice demo <folder>: writes the demo post office, mailbox folders and client
// configuration into the folder.
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <exception>

#include "common/program_info.h"
#include "tools/postoffice/demo_mailbox.h"

int main(int argc, char** argv) {
  const common::ProgramInfo info{QStringLiteral("postoffice"), QString::fromLatin1(common::kSuiteVersion),
                                 QStringLiteral("demo <folder>"),
                                 QStringLiteral("Writes the demo post office, its mailbox folders and the client "
                                                "configuration into the folder.")};
  // Help and version are answered before QCoreApplication is built, and the program exits with 0
  // when either was asked for.
  if (common::AnswerHelpOrVersion(argc, argv, info)) return 0;
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  QTextStream err(stderr);
  // args[0] is the program itself, so exactly "demo" and one folder are accepted. Anything else
  // prints the usage line and exits with 2, which keeps it apart from the 1 of a failed write.
  if (args.size() != 3 || args[1] != QLatin1String("demo")) {
    err << "usage: " << info.UsageLine() << "\n";
    return 2;
  }
  try {
    // WriteDemo reports failure by throwing. Its message is printed and the exit code is 1.
    postoffice::WriteDemo(args[2]);
  } catch (const std::exception& e) {
    err << "postoffice: " << e.what() << "\n";
    return 1;
  }
  QTextStream out(stdout);
  // Paths are made absolute, so a relative folder argument still shows where the files went.
  out << "Demo post office written to " << QDir(args[2]).absolutePath() << "\n"
      << "Users alice, bob and carol (password \"" << postoffice::kDemoPassword << "\"), online at "
      << postoffice::kDemoAddress << ":" << postoffice::kDemoPort << "\n"
      << "Caching mailbox: " << QDir(args[2]).absoluteFilePath(QStringLiteral("caching"))
      << ", remote mailbox: " << QDir(args[2]).absoluteFilePath(QStringLiteral("remote")) << "\n";
  return 0;
}
