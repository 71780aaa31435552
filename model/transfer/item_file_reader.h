// Tidemark's side of the item transfer file: reads the item the reader wrote. The item read
// owns every file the transfer file names.
#pragma once

#include <QByteArray>
#include <QString>

class CQvGWItem;

// TRUE when the item was read into item (appending to its lists; missing holders are made).
// FALSE for no item, an empty path or a file that cannot be opened (errorText untouched); for
// a file that carries the reader's error text (that text in errorText, item untouched); and
// for a damaged or truncated file (a text saying so in errorText; the records read completely
// so far stay in the item, which then owns their files).
bool ReadItemFile(CQvGWItem* item, const QString& path, QString& errorText);

// The same over the file's bytes, already read.
bool ReadItemBytes(CQvGWItem* item, const QByteArray& bytes, QString& errorText);
