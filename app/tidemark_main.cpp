#include "app/tidemark_main.h"

#include <QApplication>

#include "app/application/another_instance.h"
#include "app/application/large_blocks.h"
#include "app/application/termination_signals.h"
#include "app/application/tidemark_app.h"
#include "app/bridge/reader_wait.h"
#include "app/frame/main_frame.h"
#include "common/program_info.h"
#include "model/helpers/single_instance_guard.h"
#include "operations/frame/frame_operations.h"
#include "operations/run/open_runs.h"

int RunTidemark(int argc, char* argv[]) {
  if (common::AnswerHelpOrVersion(argc, argv,
                                  {QStringLiteral("Tidemark"), QString::fromLatin1(common::kSuiteVersion),
                                   QString(),
                                   QStringLiteral("Moves GroupWise mailboxes into Outlook storage: opens the main "
                                                  "window, or, while another Tidemark runs, says so and ends.")}))
    return 0;
  MapLargeBlocksApart();
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Tidemark"));
  // Asked before the builder library is bound: a second Tidemark touches nothing the first uses.
  CSingleInstanceGuard instanceGuard(QString::fromUtf16(kTidemarkInstanceName));
  if (TellWhenAnotherTidemarkRuns(instanceGuard)) return kExitAnotherTidemarkRuns;
  RegisterFrameOperations();
  CTidemarkApp theApp;
  // A signal to end ends as a confirmed close does, whatever question or run is open.
  const TerminationSignals endSignals([&theApp](int signal) {
    // Before Wellhead is told to quit: a run's log says the signal ended it, not Wellhead's going.
    EndOpenRuns(EndedBySignalCause(signal));
    if (CMainFrame* frame = theApp.mainFrame()) frame->PrepareToEnd();
    QCoreApplication::exit(128 + signal);
  });
  // The question about a silent Wellhead, and its answer, belong in the log of a run under way.
  ReaderWait::SetAnswerListener([](bool waitOn) {
    LogQuestionInOpenRuns(ReaderWait::QuestionText(), waitOn ? QStringLiteral("Yes") : QStringLiteral("No"));
  });
  theApp.InitInstance();
  const int result = application.exec();
  theApp.ExitInstance();
  return result;
}
