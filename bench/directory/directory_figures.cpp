/*
 * Measures a listing run in this process against ldapsearch run as a child process. Times come
 * from QElapsedTimer, and memory from the VmRSS and VmHWM lines of /proc/<pid>/status. Ours trims
 * the heap and resets this process's peak before the run, so the growth above the starting size
 * belongs to that run alone. Ldapsearch spawns the tool with its output sent to /dev/null and
 * polls the child's peak until it exits. Sum and Best combine Figures from several runs, and Print
 * sets ours beside theirs on one line.
 */
#include "bench/directory/directory_figures.h"

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

extern char** environ;

namespace bench {
namespace {

// Returns the first number after the named field in a process's status file, this process's by
// default: for a line "VmHWM:    12345 kB" and field "VmHWM:" it returns 12345. Returns -1 when
// the file cannot be opened or no line starts with the field.
long StatusKb(const char* field, const QString& process = QStringLiteral("self")) {
  QFile status(QStringLiteral("/proc/%1/status").arg(process));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(static_cast<qsizetype>(strlen(field))).trimmed().split(' ').front().toLong();
  return -1;
}

// Resets the peak to the current size, so the next peak belongs to what runs in between.
void ResetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  // If the file cannot be opened the peak stays as it was, and the growth Ours reports may then
  // include an earlier run's peak.
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

}  // namespace

QString UsersOfServerFilter(const QString& server) {
  return QStringLiteral("(&%1(msExchHomeServerName=*/cn=%2))").arg(QString::fromLatin1(kUserFilter), server);
}

Figure Ours(const std::function<long()>& run) {
  // Memory an earlier run freed would otherwise hide this run's peak.
  malloc_trim(0);
  ResetPeak();
  // Taken after the reset, so the peak minus this value is what the run added on top of the size
  // it started at.
  long before = StatusKb("VmRSS:");
  QElapsedTimer timer;
  timer.start();
  long entries = run();
  double seconds = timer.nsecsElapsed() / 1e9;
  return {seconds, StatusKb("VmHWM:") - before, entries};
}

Figure Ldapsearch(const organisation::BuiltOrganisation& built, const QString& base, const QString& filter,
                  const QStringList& attributes, const SimpleBind& bind) {
  // Paged results of kPageSize entries without a prompt between pages; the filter comes before the
  // attribute names.
  std::vector<QByteArray> args = {"ldapsearch", "-x", "-LLL", "-H", built.uri.toLocal8Bit(), "-b", base.toLocal8Bit(),
                                  "-E", QByteArray("pr=") + QByteArray::number(kPageSize) + "/noprompt",
                                  filter.toLocal8Bit()};
  if (!bind.dn.isEmpty()) {
    // With a DN, the password is passed through a file given to -y rather than on the command
    // line.
    for (const QString& a : {QStringLiteral("-D"), bind.dn, QStringLiteral("-y"), bind.passwordFile}) args.push_back(a.toLocal8Bit());
  }
  for (const QString& a : attributes) args.push_back(a.toLatin1());
  std::vector<char*> argv;
  // argv points into the buffers held by args, so args must outlive the spawn.
  for (QByteArray& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output goes to /dev/null, so printing the entries costs this process
  // nothing.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  QElapsedTimer timer;
  timer.start();
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "ldapsearch", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn gives -1 in every field; Print then shows the run as failed, and Sum carries
  // the failure on.
  if (spawned != 0) return {-1, -1, -1};
  // The child's rusage peak would count this process's memory, which it shared until its exec:
  // its own peak is read from its status while it runs.
  int status = 0;
  long peakKb = 0;
  // Polls every millisecond until the child is reaped. A peak reached after the last poll is not
  // seen, and StatusKb's -1 for a vanished status file never lowers the maximum.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    peakKb = std::max(peakKb, StatusKb("VmHWM:", QString::number(pid)));
    usleep(1000);
  }
  double seconds = timer.nsecsElapsed() / 1e9;
  // Entries are 0 on a clean exit and -1 otherwise, because ldapsearch's output is not counted.
  return {seconds, peakKb, WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1};
}

Figure Sum(const Figure& first, const Figure& second) {
  // A failure in either run makes the sum fail.
  long entries = first.entries < 0 || second.entries < 0 ? -1 : first.entries + second.entries;
  return {first.seconds + second.seconds, std::max(first.peakGrowthKb, second.peakGrowthKb), entries};
}

Figure Best(const std::function<Figure()>& run) {
  Figure best = run();
  std::vector<double> seconds = {best.seconds};
  // Two more runs after the first one, three in all.
  for (int i = 1; i < 3; ++i) {
    Figure next = run();
    seconds.push_back(next.seconds);
    best.peakGrowthKb = std::max(best.peakGrowthKb, next.peakGrowthKb);
    // Keeps the smallest entry count, so a single failed run (-1) marks the whole result as
    // failed.
    best.entries = std::min(best.entries, next.entries);
  }
  std::sort(seconds.begin(), seconds.end());
  best.seconds = seconds.front();
  // With three sorted times, index 1 is the middle one.
  best.medianSeconds = seconds[seconds.size() / 2];
  return best;
}

void Print(const char* what, const Figure& ours, const Figure& theirs) {
  // The ratio is our time over theirs, so a value below 1 means this process was faster.
  std::printf("  %-34s ours %7.3f s (median %7.3f), peak +%6ld KiB, %ld entries | ldapsearch %7.3f s (median %7.3f), "
              "peak %6ld KiB%s | ratio %.2f\n",
              what, ours.seconds, ours.medianSeconds, ours.peakGrowthKb, ours.entries, theirs.seconds,
              theirs.medianSeconds, theirs.peakGrowthKb, theirs.entries < 0 ? " (failed)" : "",
              ours.seconds / theirs.seconds);
}

}  // namespace bench
