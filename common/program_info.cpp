#include "common/program_info.h"

#include <QCommandLineParser>
#include <QFile>
#include <QStringList>
#include <cstdio>

namespace common {

bool AnswerHelpOrVersion(int argc, char** argv, const ProgramInfo& info) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
  QCommandLineParser parser;
  // The toolkit's options are single-dash words (-platform, -reverse), not bundles of letters.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(info.description);
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  // Unknown options are the program's business, and so is any error in them.
  parser.parse(arguments);
  QString answer;
  if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
    // The parser's usage line names neither the program nor its arguments as we do.
    const QString text = parser.helpText();
    answer = QStringLiteral("Usage: %1\n").arg(info.UsageLine()) + text.mid(text.indexOf(u'\n') + 1);
  } else if (parser.isSet(version)) {
    answer = info.name + u' ' + info.version + u'\n';
  } else {
    return false;
  }
  std::fputs(answer.toLocal8Bit().constData(), stdout);
  std::fflush(stdout);
  return true;
}

}  // namespace common
