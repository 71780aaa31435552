// The target kind a live export logs on with, from the target page's choices.
#pragma once

// The logon choices of the target page.
constexpr int kLogonWithProfileStore = 0;
constexpr int kLogonWithSelectedMailbox = 1;

// Only a hosted mailbox named on the page gets the hosted kinds; a profile's default store and a
// Live Exchange mailbox get the Exchange kinds. exportInPosition is -1 when nothing is selected.
int LiveTargetKind(int logonChoice, bool hosted, int exportInPosition);
