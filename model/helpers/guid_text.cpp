/*
 * Makes a fresh random UUID and renders it braced and upper-cased.
 */
#include "model/helpers/guid_text.h"

#include <QUuid>

QString NewGuidString() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }
