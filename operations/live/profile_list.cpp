/*
 * Wraps the listing, creation and removal of profiles for a combo box. Each operation makes a
 * local CLiveExchangeSession for that one call, and the combo is then refilled from a fresh
 * listing. The list therefore shows what the call actually achieved, whatever errors it met.
 */
#include "operations/live/profile_list.h"

#include <QComboBox>
#include <QWidget>

#include "operations/live/dlg_new_profile_name.h"
#include "platform/ui/dialog_service.h"
#include "targets/live_exchange_session.h"
#include "targets/outlook_profiles.h"

ProfileNames ListProfileNames() {
  ProfileNames profiles;
  CLiveExchangeSession session;
  QString errorText;
  // On failure the partly filled struct is dropped and an empty one is returned, so callers never
  // get part of a list.
  if (!session.GetProfileNames(profiles.names, profiles.defaultName, errorText)) return {};
  return profiles;
}

void FillProfileCombo(const QStringList& names, QComboBox& combo, const QString& nameToSelect) {
  combo.clear();
  for (const QString& name : names)
    if (!name.isEmpty()) combo.addItem(name);
  const int index = combo.findText(nameToSelect, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // Matching is case-sensitive: names {"A", "b"} with "B" select "A", the first entry. An empty
  // list gives -1, which means no selection.
  combo.setCurrentIndex(index >= 0 ? index : (combo.count() > 0 ? 0 : -1));
}

void ReloadProfileCombo(QComboBox& combo) {
  const ProfileNames profiles = ListProfileNames();
  FillProfileCombo(profiles.names, combo, profiles.defaultName);
}

void NewProfileInCombo(QComboBox& combo, QWidget& page) {
  CDlgNewProfileName dialog(&page);
  if (dialog.exec() != QDialog::Accepted || dialog.ProfileName().isEmpty()) return;
  QString name = dialog.ProfileName();
  {
    CLiveExchangeSession session;
    QString errorText;
    session.CreateAndConfigureProfile(name, errorText, page.window()->winId());
  }
  // If creation failed, the name is not in the list and the first profile is selected.
  FillProfileCombo(ListProfileNames().names, combo, name);
}

void RemoveProfileInCombo(QComboBox& combo, QWidget& page) {
  const QString name = combo.currentText();
  if (name.isEmpty()) return;
  QString question = QStringLiteral("Are you sure you want to remove \"<<PROFILE_NAME>>\" Profile?");
  question.replace(QStringLiteral("<<PROFILE_NAME>>"), name);
  if (ui::Dialogs().MessageBox({&page, question, QStringLiteral("Confirmation"), ui::MessageButtons::YesNo}) != ui::IDYES)
    return;
  RemoveProfile(name);
  // An empty name to select falls back to the first remaining profile.
  FillProfileCombo(ListProfileNames().names, combo, QString());
}
