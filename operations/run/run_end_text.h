// The text a run shows when it is over: success only when nothing failed, else how many
// mailboxes, folders and items did, and how many folders or items were left without being
// exported; a stopped run also says what the stop left of the folder it cut short.
#pragma once

#include <QString>

struct RunFailures {
  int mailboxes = 0;
  int folders = 0;
  int items = 0;
  // Checked folders the run left because their mailbox failed or the reader was gone.
  int foldersNotExported = 0;
  // Folders a stop cut short, and how many of their items that left, where the reader said how
  // many they hold.
  int foldersStopped = 0;
  int itemsLeftByStop = 0;
  // Items of a list the run never reached because the reader was gone.
  int itemsNotExported = 0;
  // Folders a skip cut short, and how many of their items that left, as for a stop.
  int foldersSkipped = 0;
  int itemsLeftBySkip = 0;
  // Of the folders a stop or a skip cut short, those it left whole before the reader said how
  // many items they hold: none of their items was exported, a number nobody knows.
  int foldersStoppedWhole = 0;
  int foldersSkippedWhole = 0;
  // Items of the folders the reader's going cut short (Wellhead ended part-way through a folder)
  // that were not exported, where the reader said how many they hold.
  int itemsLeftByFailure = 0;
};

// How a run ended.
enum class RunEnd {
  Completed,
  Stopped,  // by the user
  Failed,   // it could not go on at all
};

// "Process completed successfully." for a run without failures, else for example "Process
// completed with 1 mailbox and 3 items failed; 2 folders not exported." (or "2 items not
// exported" for the items of a list, and "2533 items of failed folders not exported" for what
// folders that failed part-way left), with the folders a skip cut short last ("1 folder skipped
// with 146 items not exported", "1 folder skipped with none of its items exported" when the skip
// came before its items were counted); a stopped run says
// "Process stop by user.", followed by the folder it cut short ("1 folder stopped with 13 items
// not exported.") and what failed before the stop, if anything did; a run that could not go on
// says "Process could not be completed.", followed by what failed and what it left.
QString RunEndText(RunEnd end, const RunFailures& failures);

// The end of a run ended from outside, for the log: the cause, how many items the run processed,
// the folder it cut short and what failed before, e.g. "Tidemark was ended by SIGTERM. 467 items
// processed; 1 folder stopped with 2533 items not exported. Before the end 1 item failed."
QString EndedFromOutsideText(const QString& cause, int itemsProcessed, const RunFailures& failures);

// The end text as the run shows it: when the run's log could not be written, a line follows that
// says so and why ("No log was written: "..." is a link.").
QString WithLogRefusal(const QString& endText, const QString& logRefusal);
