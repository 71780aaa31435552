// Puts the wizards and list-save dialogs under the main window's commands that open them.
#pragma once

void RegisterFrameOperations();
