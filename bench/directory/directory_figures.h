// Figures for the directory benchmarks: the time and peak memory of a listing in this process,
// and of ldapsearch reading the same entries from the same directory in a process of its own.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "tools/organisation/organisation_builder.h"

namespace bench {

inline constexpr int kPageSize = 500;

// The mail users as the directory reader selects them, and what it reads of each, so that
// ldapsearch reads the same entries.
inline constexpr char kUserFilter[] = "(&(legacyExchangeDN=*)(msExchHomeServerName=*))";
inline const QStringList kUserAttributes = {"displayName",      "mail",           "userPrincipalName", "sAMAccountName",
                                            "uid",              "legacyExchangeDN", "msExchHomeServerName",
                                            "msExchArchiveName"};
// The mail users whose home server is the named one.
QString UsersOfServerFilter(const QString& server);

struct Figure {
  double seconds;     // of several runs: the fastest
  long peakGrowthKb;  // ours: peak above the size before; ldapsearch: its whole peak
  long entries;       // negative when the run failed
  double medianSeconds = -1;  // of several runs; negative for one run
};

// Runs the listing, which returns how many entries it listed.
Figure Ours(const std::function<long()>& run);
// Whom ldapsearch binds as: a DN and the file holding its password; anonymous without a DN.
struct SimpleBind {
  QString dn;
  QString passwordFile;
};

// ldapsearch of the entries below base that match the filter, paged as we page.
Figure Ldapsearch(const organisation::BuiltOrganisation& built, const QString& base, const QString& filter,
                  const QStringList& attributes, const SimpleBind& bind = {});
// Two runs one after the other: times added, the larger peak, entries added.
Figure Sum(const Figure& first, const Figure& second);
// The fastest and the median time of three runs, and the largest peak among them.
Figure Best(const std::function<Figure()>& run);
void Print(const char* what, const Figure& ours, const Figure& theirs);

}  // namespace bench
