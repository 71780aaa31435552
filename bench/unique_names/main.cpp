// Usage: bench_unique_names [few] [many]. Saves files that all want the same name into an empty
// folder, as a save of many items with one subject would, first `few` (default 30) and then
// `many` (default 3000) of them; prints the time per name for both and their ratio.
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "model/helpers/unique_path.h"

namespace {

using Clock = std::chrono::steady_clock;

// Microseconds per name for `files` files of one name, each created before the next is named.
double MicrosecondsPerName(int files) {
  QTemporaryDir folder;
  double seconds = 0;
  for (int i = 0; i < files; ++i) {
    QString name = QStringLiteral("Weekly report");
    QString extension = QStringLiteral("msg");
    const auto start = Clock::now();
    const QString path = BuildUniqueFilePath(folder.path(), name, extension);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    QFile file(path);
    if (!file.open(QIODevice::NewOnly)) {
      std::fprintf(stderr, "%s was taken\n", qPrintable(path));
      std::exit(1);
    }
  }
  return 1e6 * seconds / files;
}

}  // namespace

int main(int argc, char** argv) {
  const int few = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const int many = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3000;
  const double fewCost = MicrosecondsPerName(few);
  const double manyCost = MicrosecondsPerName(many);
  std::printf("%d files of one name: %.1f us/name\n", few, fewCost);
  std::printf("%d files of one name: %.1f us/name\n", many, manyCost);
  std::printf("ratio: %.2fx\n", manyCost / fewCost);
  return 0;
}
