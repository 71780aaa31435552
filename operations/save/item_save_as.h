// Writing a built Outlook item into a message file through the item's own save-as, and how a save
// that failed says what it was doing.
#pragma once

#include <QString>
#include <cstdint>

namespace com {
class DispatchDriver;
}

// Saves the item at path in the save type (an outlook::file_format); false with the reason when the item is missing or
// the save-as raises.
bool SaveItemAsFile(com::DispatchDriver& item, const QString& path, int32_t saveType, QString& errorText);

// The reason of an item that did not become a message file: what failed ("read for", "built for",
// "saved as") with the kind of file ("a .msg file", "an .eml file"), then the detail.
QString ItemFileFailure(const char* whatFailed, bool eml, const QString& detail);
