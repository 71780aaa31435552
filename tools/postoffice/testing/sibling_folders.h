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

// The SQL that adds a folder of the demo user below the parent (an SQL expression), with its
// items titled "Of <its folder id> #<1, 2, ...>".
inline QString FolderSql(int folder, const QString& parent, QString name, int items) {
  QString sql = QStringLiteral("INSERT INTO folders(id, user, parent, position, name, type) VALUES (%1, 1, %2, %1, '%3', 4);")
                    .arg(folder)
                    .arg(parent, name.replace(u'\'', QStringLiteral("''")));
  for (int item = 1; item <= items; ++item)
    sql += QStringLiteral(
               "INSERT INTO messages(user, folder, in_trash, position, item_id, class_name, box_type, subject, "
               "sender_display, sender_name, sender_address, sender_type, exclude, mail_flag, priority, body_plain, "
               "body_rtf) VALUES (1, %1, 0, %2, 'SIBLING.%1.%2', 'GW.MESSAGE.MAIL', 1, 'Of %1 #%2', 'Bob', 'Bob', "
               "'bob@x', 'NGW', 0, 1, 2, 'body', '');")
               .arg(folder)
               .arg(item);
  return sql;
}

// The subjects of a folder's items as FolderSql adds them.
inline QStringList FolderSubjects(int folder, int items) {
  QStringList subjects;
  for (int item = 1; item <= items; ++item) subjects << QStringLiteral("Of %1 #%2").arg(folder).arg(item);
  return subjects;
}

// The SQL that adds Projects and the siblings in that order.
inline QString SiblingFoldersSql() {
  QString sql = FolderSql(kProjectsFolder, QString::number(kFixtureMailboxFolder), QStringLiteral("Projects"), 0);
  int folder = kProjectsFolder;
  for (const SiblingFolder& sibling : kSiblingFolders)
    sql += FolderSql(++folder, QString::number(kProjectsFolder), sibling.name, sibling.items);
  return sql;
}

// The subjects of the n-th sibling's items.
inline QStringList SiblingFolderSubjects(qsizetype sibling) {
  return FolderSubjects(kProjectsFolder + 1 + static_cast<int>(sibling), kSiblingFolders[sibling].items);
}

}  // namespace postoffice::testing
