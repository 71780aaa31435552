// A folder path grown one level at a time, as the copy of the folder tree builds each folder's
// paths from its parent's. The text is kept while the grower asks for it (while a request can carry
// the folder's path); past that only its length and what ShownValue shows of it, so that a chain
// of n folders costs n, not n², however deep it goes.
#pragma once

#include <QString>

class GrownFolderPath {
 public:
  GrownFolderPath() = default;
  // The path of one level.
  GrownFolderPath(const QString& level, bool keepText);

  // The path one level below, separated as the programs hand paths to each other; a path once cut
  // stays so.
  GrownFolderPath Below(const QString& level, bool keepText) const;

  bool IsWhole() const { return whole_; }
  // The path as the programs hand it on; only while whole.
  const QString& Text() const { return text_; }
  qsizetype Length() const { return length_; }
  // ShownValue of the path as the main window shows it.
  QString Shown() const;

 private:
  bool whole_ = true;
  QString text_;
  qsizetype length_ = 0;
  // Once not whole: the start and end of the shown path, the end empty while the start holds it all.
  QString shownStart_;
  QString shownEnd_;
};
