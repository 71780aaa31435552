// The Outlook profile names in a page's profile combo box, read through a session made for the
// call.
#pragma once

class QComboBox;

// Refills the combo box with the profile names and selects the default profile. A listing that
// fails is not shown and leaves the box empty.
void ReloadProfileCombo(QComboBox& combo);
