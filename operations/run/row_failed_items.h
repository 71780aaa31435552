// The items of one folder row that failed, as the row's tooltip names them: reason and subject,
// one a line, as many as a tooltip can show, then how many more there were. The run's log holds
// them all.
#pragma once

#include <QList>
#include <QString>

class RowFailedItems {
 public:
  // Lines of items named; beyond them the tooltip only counts.
  static constexpr int kNamedItems = 10;

  void Add(const QString& subject, const QString& reason);
  void Clear();

  // 'reason ("Subject")' per named item, the subject left out where the reason quotes it, then
  // "and N more"; empty without failed items.
  QString Text() const;

 private:
  QList<QString> named_;
  int count_ = 0;
};
