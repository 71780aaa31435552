// The Outlook profile list of a wizard page: a drop-down list of the profile names, with "New" and
// "Remove" beside it. Every listing and change goes through a live session made for the call;
// failures show nothing, the reloaded list simply shows what is there.
#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

struct ProfileNames {
  QStringList names;    // in the profiles' order, none empty
  QString defaultName;  // the default profile's name; empty for none
};

// Empty when the profiles cannot be listed.
ProfileNames ListProfileNames();

// Refills the list with the non-empty names in order and selects the one equal to nameToSelect
// (letter case counts), else the first.
void FillProfileCombo(const QStringList& names, QComboBox& combo, const QString& nameToSelect);

// Lists the profiles again into the list, the default profile selected.
void ReloadProfileCombo(QComboBox& combo);

// "New": asks for a name, creates the profile and lets the user configure it (prompts owned by
// the page's window), then lists the profiles again with the new one selected.
void NewProfileInCombo(QComboBox& combo, QWidget& page);

// "Remove": asks before it removes the profile the list shows, then lists the profiles again with
// the first selected. Nothing for an empty list.
void RemoveProfileInCombo(QComboBox& combo, QWidget& page);
