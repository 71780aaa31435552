// How the main window runs a wizard.
#pragma once

class CMainFrame;
class CRunSheet;
class MainFrameLinks;

// The wizard runs modally over the frame (opening centred on it), handed the frame's tree and
// bridge (the links outlive the sheet), and the frame stays disabled for the whole run, whatever
// the folder requests in between do to it.
void RunWizardOverFrame(CMainFrame& frame, MainFrameLinks& links, CRunSheet& sheet);
