// The main window's commands that open the export-to-PST wizard.
#pragma once

class CMainFrame;

// Registers the wizard under "Export in Outlook PST" and the account export command.
void RegisterExportOperations();

// Runs the wizard modally for the folder selected in the main window's tree. The main window
// stays disabled until the wizard has closed.
void RunExportToPstWizard(CMainFrame& frame);
