#include "operations/run/row_failed_items.h"

#include <QStringList>

#include "common/shown_value.h"

void RowFailedItems::Add(const QString& subject, const QString& reason) {
  ++count_;
  if (named_.size() < kNamedItems)
    named_ << QStringLiteral("\"%1\": %2").arg(OnOneLine(ShownValue(subject)), OnOneLine(ShownValue(reason)));
}

void RowFailedItems::Clear() {
  named_.clear();
  count_ = 0;
}

QString RowFailedItems::Text() const {
  QStringList lines = named_;
  if (count_ > named_.size()) lines << QStringLiteral("and %1 more").arg(count_ - named_.size());
  return lines.join(u'\n');
}
