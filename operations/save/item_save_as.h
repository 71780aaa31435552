// Writing a built Outlook item into a message file through the item's own save-as.
#pragma once

#include <QString>
#include <cstdint>

namespace com {
class DispatchDriver;
}

// Save types of the item's save-as.
constexpr int32_t kSaveTypeUnicodeMsg = 9;
constexpr int32_t kSaveTypeRfc822 = 1024;

// Saves the item at path in the save type; false with the reason when the item is missing or
// the save-as raises.
bool SaveItemAsFile(com::DispatchDriver& item, const QString& path, int32_t saveType, QString& errorText);
