// A message's categories (the "Keywords" string-named property of PS_PUBLIC_STRINGS) as mail
// programs exchange them: the Keywords header field of RFC 5322, a comma-separated list of
// phrases.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/mapi/prop_value.h"

namespace mime {

// UTF-8, in the message's order; none when it has no categories.
std::vector<std::string> CategoriesOf(const mapi::PropertyBag& props);
void SetCategories(mapi::PropertyBag& props, const std::vector<std::string>& names);

// Names holding a comma or a quote go as quoted strings.
std::string KeywordsField(const std::vector<std::string>& names);
// The field's value with encoded words decoded; empty names are dropped.
std::vector<std::string> ParseKeywords(std::string_view field);

}  // namespace mime
