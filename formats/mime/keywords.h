// A message's categories (the "Keywords" string-named property of PS_PUBLIC_STRINGS) as mail
// programs exchange them: the Keywords header field of RFC 5322, a comma-separated list of
// phrases.
#pragma once

#include <gmime/gmime.h>

#include <string>
#include <string_view>
#include <vector>

#include "formats/mapi/prop_value.h"

namespace mime {

// UTF-8, in the message's order, empty names left out; none when it has no categories.
std::vector<std::string> CategoriesOf(const mapi::PropertyBag& props);
void SetCategories(mapi::PropertyBag& props, const std::vector<std::string>& names);

// The message's Keywords field of these names, folded: each name a phrase of its own (RFC 2047
// section 5), as it is, as a quoted string, or as encoded words of its own, so that no comma of a
// name is taken for a separator. None for no names; the names are not empty, as CategoriesOf
// gives them.
void SetKeywordsHeader(GMimeObject* message, const std::vector<std::string>& names);
// The names of a field's value as it stands (folded, encoded words and all); empty names are
// dropped.
std::vector<std::string> ParseKeywords(std::string_view field);

}  // namespace mime
