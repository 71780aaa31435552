/*
 * Refills a profile combo box from a temporary session's profile names and skips empty ones. It
 * selects the default profile by exact, case-sensitive match, or otherwise the first entry, or no
 * entry (-1) when the list is empty.
 */
#include "operations/multi/profile_list.h"

#include <QComboBox>

#include "targets/live_exchange_session.h"

void ReloadProfileCombo(QComboBox& combo) {
  QStringList names;
  QString defaultName;
  QString errorText;
  CLiveExchangeSession session;
  session.GetProfileNames(names, defaultName, errorText);
  combo.clear();
  for (const QString& name : names)
    if (!name.isEmpty()) combo.addItem(name);
  const int selected = combo.findText(defaultName, Qt::MatchExactly | Qt::MatchCaseSensitive);
  combo.setCurrentIndex(selected >= 0 ? selected : (combo.count() ? 0 : -1));
}
