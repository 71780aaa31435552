/*
 * Recognises archive store names and picks the longest of several names, working from the texts
 * alone.
 */
#include "targets/live_store_rules.h"

bool IsArchiveStoreName(const QString& displayName) {
  const QString upper = displayName.toUpper();
  if (!upper.contains(QStringLiteral("ARCHIVE"))) return false;
  // Position 0 does not count: "MAILBOX ARCHIVE" finds MAILBOX at 0 and no FOLDER, so it is no
  // archive.
  return upper.indexOf(QStringLiteral("MAILBOX")) >= 1 || upper.indexOf(QStringLiteral("FOLDER")) >= 1;
}

int32_t IndexOfLongestName(const QStringList& names) {
  int32_t longest = 0;
  qsizetype longestLength = 0;
  for (qsizetype i = 0; i < names.size(); ++i) {
    if (names[i].size() > longestLength) {
      longestLength = names[i].size();
      longest = static_cast<int32_t>(i + 1);
    }
  }
  return longest;
}
