// Sibling folders whose names compare equal as a folder path compares them (one name in letter
// cases of its own, with a leading blank, and long names alike in the 255 bytes a name is sent
// as), under Mailbox\Projects of the fixture post office's demo user; each with items of its own.
#pragma once

#include <QString>
#include <QStringList>
#include <iterator>

namespace postoffice::testing {

constexpr int kFixtureMailboxFolder = 4;
constexpr int kProjectsFolder = 3000;

struct SiblingFolder {
  QString name;
  int items;
};

inline const SiblingFolder kSiblingFolders[] = {
    {QStringLiteral("Alpha"), 3},
    {QStringLiteral("ALPHA"), 2},
    {QStringLiteral(" Alpha"), 1},
    {QString(255, u'L') + QStringLiteral("first"), 4},
    {QString(255, u'L') + QStringLiteral("second"), 5},
};
inline constexpr qsizetype kSiblingFolderCount = std::size(kSiblingFolders);

// The SQL that adds Projects and the siblings in that order, the n-th sibling's items titled
// "Of <its folder id> #<1, 2, ...>".
inline QString SiblingFoldersSql() {
  QString sql = QStringLiteral("INSERT INTO folders(id, user, parent, position, name, type) VALUES (%1, 1, %2, %1, "
                               "'Projects', 4);")
                    .arg(kProjectsFolder)
                    .arg(kFixtureMailboxFolder);
  int folder = kProjectsFolder;
  for (const SiblingFolder& sibling : kSiblingFolders) {
    ++folder;
    sql += QStringLiteral("INSERT INTO folders(id, user, parent, position, name, type) VALUES (%1, 1, %2, %1, '%3', 4);")
               .arg(folder)
               .arg(kProjectsFolder)
               .arg(sibling.name);
    for (int item = 1; item <= sibling.items; ++item)
      sql += QStringLiteral(
                 "INSERT INTO messages(user, folder, in_trash, position, item_id, class_name, box_type, subject, "
                 "sender_display, sender_name, sender_address, sender_type, exclude, mail_flag, priority, body_plain, "
                 "body_rtf) VALUES (1, %1, 0, %2, 'SIBLING.%1.%2', 'GW.MESSAGE.MAIL', 1, 'Of %1 #%2', 'Bob', 'Bob', "
                 "'bob@x', 'NGW', 0, 1, 2, 'body', '');")
                 .arg(folder)
                 .arg(item);
  }
  return sql;
}

// The subjects of the n-th sibling's items.
inline QStringList SiblingFolderSubjects(qsizetype sibling) {
  QStringList subjects;
  for (int item = 1; item <= kSiblingFolders[sibling].items; ++item)
    subjects << QStringLiteral("Of %1 #%2").arg(kProjectsFolder + 1 + sibling).arg(item);
  return subjects;
}

}  // namespace postoffice::testing
