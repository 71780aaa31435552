// The wizards and list-save dialogs that the main window's commands open. They live in their
// own module, which registers each one under its command; a command with nothing registered
// does nothing.
#pragma once

#include <functional>

class CMainFrame;

// Runs the operation modally, reading the frame's tree, item list and bridge as it needs.
using FrameOperation = std::function<void(CMainFrame& frame)>;

void RegisterOperation(int command, FrameOperation operation);
void UnregisterOperation(int command);
// False when nothing is registered under the command.
bool RunRegisteredOperation(int command, CMainFrame& frame);
