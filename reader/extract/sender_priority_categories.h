// The sender, the importance and the categories that every class filler adds the same way.
#pragma once

#include <cstdint>

#include "platform/com/dispatch_driver.h"

class CQvGWPropertySet;

namespace reader {

class CQvGWSession;

// The public-strings property set, where Outlook keeps an item's categories as "Keywords".
inline constexpr char16_t kPublicStringsSet[] = u"{00020329-0000-0000-C000-000000000046}";
inline constexpr char16_t kTagSeparator[] = u"<<TAG_SEP>>";

// E-mail address, display name and e-mail type of the sender object, each stored as read.
void FillSenderProperty(CQvGWSession& session, com::DispatchDriver& sender, CQvGWPropertySet* set);
// GroupWise priority 1, 2, 3 as the importance 0, 1, 2; other values store nothing.
void FillPriorityProperty(CQvGWSession& session, int32_t priority, CQvGWPropertySet* set);
// The category names joined into one multi-valued "Keywords" property.
void FillCategories(CQvGWSession& session, com::DispatchDriver& categories, CQvGWPropertySet* set);

}  // namespace reader
