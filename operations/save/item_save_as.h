// Writing a built Outlook item into a message file through the item's own save-as.
#pragma once

#include <QString>
#include <cstdint>

namespace com {
class DispatchDriver;
}

// Saves the item at path in the save type (an outlook::file_format); false with the reason when the item is missing or
// the save-as raises.
bool SaveItemAsFile(com::DispatchDriver& item, const QString& path, int32_t saveType, QString& errorText);
