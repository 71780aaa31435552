// The reader's side of the item transfer file: writes one item for Tidemark, and with it hands
// over the files the item names.
#pragma once

#include <QString>

class CQvGWItem;

// With an empty error text, writes the item (normal form): afterwards every property record
// and attachment of the item is marked kept and the item no longer owns its MIME file, while
// the file carries them as unkept, so Tidemark's copy removes the files. With an error text,
// writes only that (error form) and the item keeps its files. Returns path, or an empty text
// when there is no item or path, or the file could not be written completely (then no file
// is left and the item is unchanged). Missing holders are written as empty.
QString WriteItemFile(CQvGWItem* item, const QString& path, const QString& errorText);
