#include "operations/run/row_failed_items.h"

#include <QStringList>

#include "common/shown_value.h"

void RowFailedItems::Add(const QString& subject, const QString& reason) {
  ++count_;
  if (named_.size() >= kNamedItems) return;
  const QString quotedSubject = u'"' + OnOneLine(ShownValue(subject)) + u'"';
  QString line = OnOneLine(ShownValue(reason));
  // A reason that names the item (the reader's texts quote the subject) is not told it again.
  if (!OnOneLine(reason).contains(quotedSubject)) line += QStringLiteral(" (%1)").arg(quotedSubject);
  named_ << line;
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
