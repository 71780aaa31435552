// The text a run shows when it is over: success only when nothing failed, else how many
// mailboxes, folders and items did, and how many folders were left without being exported.
#pragma once

#include <QString>

struct RunFailures {
  int mailboxes = 0;
  int folders = 0;
  int items = 0;
  // Checked folders the run left because their mailbox failed.
  int foldersNotExported = 0;
};

// How a run ended.
enum class RunEnd {
  Completed,
  Stopped,  // by the user
  Failed,   // it could not go on at all
};

// "Process completed successfully." for a run without failures, else for example "Process
// completed with 1 mailbox and 3 items failed; 2 folders not exported."; a stopped run says
// "Process stop by user.", followed by what failed before the stop, if anything did.
QString RunEndText(RunEnd end, const RunFailures& failures);
