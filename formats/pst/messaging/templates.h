// Columns of the tables a store keeps, as Outlook's own templates list them.
#pragma once

#include <vector>

#include "formats/mapi/prop_type.h"

namespace pst::messaging::templates {

const std::vector<mapi::PropTag>& HierarchyColumns();
const std::vector<mapi::PropTag>& ContentsColumns();
const std::vector<mapi::PropTag>& AssocContentsColumns();
const std::vector<mapi::PropTag>& SearchContentsColumns();
const std::vector<mapi::PropTag>& ReceiveFolderColumns();
const std::vector<mapi::PropTag>& RecipientColumns();
const std::vector<mapi::PropTag>& AttachmentColumns();

}  // namespace pst::messaging::templates
