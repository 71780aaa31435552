// The main window's three commands that open the live-export wizard: into a mailbox, into the
// public folders and into an archive.
#pragma once

class CMainFrame;

void RegisterLiveExportOperations();

// Runs the wizard modally for the given target kind (1 mailbox, 2 public folders, 3 archive); the
// main window stays disabled until it has closed.
void RunLiveExportWizard(CMainFrame& frame, int targetKind);
