// The file of noted message boxes: one JSON string per line, so that texts with line breaks
// stay whole. The auto-login Wellhead writes it, the fixture reads it.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

namespace reader::testing {

inline QByteArray EncodeMessageLine(const QString& text) {
  return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact) + '\n';
}

inline QStringList DecodeMessageLines(const QByteArray& lines) {
  QStringList texts;
  for (const QByteArray& line : lines.split('\n')) {
    if (line.isEmpty()) continue;
    texts << QJsonDocument::fromJson(line).array().at(0).toString();
  }
  return texts;
}

}  // namespace reader::testing
