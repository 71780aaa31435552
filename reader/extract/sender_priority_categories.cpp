/*
 * Stores the sender, importance and categories that the class fillers share into a property set,
 * writing log lines as it goes. Each GroupWise read is paired with its store inside its own
 * Guarded block, so one failing member leaves the others stored. Guarded is given no error text
 * here, so failures reach no caller's errorText.
 */
#include "reader/extract/sender_priority_categories.h"

#include "formats/mapi/prop_ids.h"
#include "model/item/property_set.h"
#include "reader/extract/extraction_calls.h"
#include "reader/session/gw_session.h"

namespace reader {

using mapi::PropType;

void FillSenderProperty(CQvGWSession& session, com::DispatchDriver& sender, CQvGWPropertySet* set) {
  session.WriteLog(QStringLiteral("Start Fill Sender Property"));
  // An empty sender or a null set writes only the start log line.
  if (sender.IsEmpty() || !set) return;
  // Address, display name and address type are read and stored separately, so any subset of the
  // three can end up in the set.
  Guarded([&] { set->AddProperty(mapi::id::kSentRepresentingEmailAddress, PropType::String8, gw::GetText(sender, member::sender::kAddress), QStringLiteral("Sender Email Address")); });
  session.WriteLog(QStringLiteral("Start Fill Sender Property-1"));
  Guarded([&] { set->AddProperty(mapi::id::kSenderName, PropType::String8, gw::GetText(sender, member::sender::kDisplayName), QStringLiteral("Sender Display Name")); });
  session.WriteLog(QStringLiteral("Start Fill Sender Property-2"));
  Guarded([&] { set->AddProperty(mapi::id::kSenderAddrType, PropType::String8, gw::GetText(sender, member::sender::kAddressType), QStringLiteral("Sender Email Type")); });
  session.WriteLog(QStringLiteral("End Fill Sender Property"));
}

void FillPriorityProperty(CQvGWSession& session, int32_t priority, CQvGWPropertySet* set) {
  session.WriteLog(QStringLiteral("Start Fill Priority Property"));
  // Values outside 1..3, such as 0 or 4, return without the end log line. In range, priority 2
  // becomes importance 1.
  if (!set || priority < 1 || priority > 3) return;
  set->AddLongProperty(mapi::id::kImportance, priority - 1, QStringLiteral("Priority"));
  session.WriteLog(QStringLiteral("End Fill Priority Property"));
}

void FillCategories(CQvGWSession& session, com::DispatchDriver& categories, CQvGWPropertySet* set) {
  session.WriteLog(QStringLiteral("Start Fill Categorie"));
  if (categories.IsEmpty()) return;
  // The walk is built without an error text, so a failed item read is only skipped.
  const com::CollectionWalk walk = gw::Items(categories, member::categories::kCount, Guarded);
  session.WriteLog(QStringLiteral("Start Fill Categorie-1"));
  QString joined;
  for (int32_t i : walk) {
    com::DispatchDriver category = walk.ItemAt(i);
    session.WriteLog(QStringLiteral("Start Fill Categorie-2"));
    if (category.IsEmpty()) continue;
    QString name;
    Guarded([&] { name = gw::GetText(category, member::category::kName); });
    session.WriteLog(QStringLiteral("Start Fill Categorie-3"));
    session.WriteLog(QStringLiteral("Start Fill Categorie-4"));
    // For example, "Work" then "Home" gives "Work<<TAG_SEP>>Home". An empty first name leaves
    // joined empty for the next name to replace, while an empty later name adds a trailing
    // separator.
    joined = joined.isEmpty() ? name : joined + QString::fromUtf16(kTagSeparator) + name;
    com::SafeReleaseDispatch(category);
  }
  // The set is checked only here, so the categories are still walked with a null set. Nothing is
  // stored when every name came back empty.
  if (!joined.isEmpty() && set)
    set->AddProperty(kStringNamedPropertyId, PropType::MultiString8, joined, QStringLiteral("Categories"), 0, QString::fromUtf16(kPublicStringsSet),
                     QStringLiteral("Keywords"));
  session.WriteLog(QStringLiteral("End Fill Categorie"));
}

}  // namespace reader
