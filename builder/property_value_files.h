// Reading the value files of property records and the subject of a property set: the pieces
// of the item model that only the builder needs.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "model/item/property_data.h"
#include "model/item/property_set.h"

// The value file as text, whole and with its line ends kept (HTML and RTF bodies must arrive
// unchanged). Binary and text modes read 8-bit text; UTF-8 mode honours a byte-order mark.
// "" for no path, an unknown mode or a file that cannot be read.
QString ReadTextFile(const CQvGWPropertyData& record);

// The value file's bytes; in UTF-8 mode every zero byte is dropped (UTF-16 text of Latin
// characters thus becomes 8-bit text). None for no path, an unknown mode or an unreadable file.
std::optional<QByteArray> ReadBinaryFile(const CQvGWPropertyData& record);

// The subject, the normalized subject or the conversation topic, whichever first has a text.
QString GetSubject(const CQvGWPropertySet& set);
