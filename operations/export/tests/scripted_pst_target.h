// A PST target for export-run tests that records what the run does with its files.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

#include "operations/export/export_pst_target.h"

// Records what the run does with its files. A file named in failingFiles fails its next open; folder
// paths containing "Broken" cannot be made; each placed item makes the file itemBytes larger
// (sparse, so large files cost nothing).
class ScriptedPstTarget : public ExportPstTarget {
 public:
  struct Shared {
    std::mutex mutex;
    QStringList calls;
    QStringList failingFiles;
    qint64 itemBytes = 0;
    std::function<void()> beforePlace;  // placement thread, before each place
    // Each save as "<file> <items placed since the last>"; the first failingSaves saves fail,
    // though the file holds the first writtenBeforeFailure of their items.
    QStringList saves;
    int failingSaves = 0;
    int writtenBeforeFailure = 0;
    void Add(const QString& call) {
      std::lock_guard lock(mutex);
      calls << call;
    }
    QStringList Calls() {
      std::lock_guard lock(mutex);
      return calls;
    }
  };

  explicit ScriptedPstTarget(Shared& shared) : shared_(shared) {}

  bool Open(const QString& path, const QString& displayName, QString& errorText, bool unicode,
            const QString& password, const QString& profileName) override {
    Close();
    const QString name = QFileInfo(path).fileName();
    Note(QStringLiteral("open %1 as %2%3%4%5").arg(name, displayName, unicode ? " unicode" : "",
                                                   password.isEmpty() ? "" : " password " + password,
                                                   profileName.isEmpty() ? "" : " profile " + profileName));
    if (shared_.failingFiles.removeOne(name)) {
      errorText = "cannot open " + name;
      return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::Append)) return false;
    path_ = path;
    return true;
  }
  void Close() override {
    if (path_.isEmpty()) return;
    Note("close " + QFileInfo(path_).fileName());
    path_.clear();
    folder_.clear();
  }
  bool IsOpen() const override { return !path_.isEmpty(); }
  bool CreateFolderPath(const QString& folderPath, const QString& classChain, QString& errorText) override {
    Note("chain " + folderPath + " " + classChain);
    folder_ = folderPath.contains("Broken") ? QString() : folderPath;
    if (folder_.isEmpty()) errorText = "no folder";
    return !folder_.isEmpty();
  }
  bool PlaceItem(com::DispatchDriver&, QString& errorText) override {
    if (path_.isEmpty() || folder_.isEmpty()) {
      errorText = "no folder";
      return false;
    }
    if (shared_.beforePlace) shared_.beforePlace();
    Note("place " + QFileInfo(path_).fileName() + " " + folder_);
    QFile file(path_);
    file.resize(file.size() + shared_.itemBytes);
    ++unsaved_;
    return true;
  }
  int SavePlacedItems(QString& errorText) override {
    std::lock_guard lock(shared_.mutex);
    shared_.saves << QFileInfo(path_).fileName() + ' ' + QString::number(unsaved_);
    const int unsaved = std::exchange(unsaved_, 0);
    if (shared_.failingSaves == 0) return 0;
    --shared_.failingSaves;
    errorText = "No space left on device";
    return std::max(0, unsaved - shared_.writtenBeforeFailure);
  }

 private:
  void Note(const QString& call) { shared_.Add(call); }
  Shared& shared_;
  QString path_;
  QString folder_;
  int unsaved_ = 0;
};
