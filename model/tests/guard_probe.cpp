// Takes the instance guard named by its argument, prints the kept code and holds the guard
// until its standard input ends.
#include <cstdio>

#include "model/helpers/single_instance_guard.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  CSingleInstanceGuard guard(QString::fromLocal8Bit(argv[1]));
  std::printf("%u\n", guard.GetCreationError());
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
