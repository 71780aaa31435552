// Keeping the calling thread's windows alive while it waits.
#pragma once

// Dispatches every event waiting for the calling thread and returns when none is left; never
// waits for a new one.
void PumpMessages();
