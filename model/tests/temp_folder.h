// A scratch folder per test, and small file helpers the model tests share.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

struct TempFolder {
  QTemporaryDir dir;
  QString path() const { return dir.path(); }
  QString File(const QString& name, const QByteArray& content = "x") const {
    QString file = dir.path() + u'/' + name;
    QFile out(file);
    if (out.open(QIODevice::WriteOnly)) out.write(content);
    return file;
  }
};

inline bool Exists(const QString& path) { return QFileInfo::exists(path); }

inline QByteArray ReadBytes(const QString& path) {
  QFile in(path);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}
