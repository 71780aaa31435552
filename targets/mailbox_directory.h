// The mailbox directory: the Exchange servers, each with the mailboxes it holds, that the
// multiple-mailbox wizard picks target mailboxes from. Filled by the profile listings of a live
// session and by the directory-service library alike, so both build from this header.
//
// Ownership runs down: the directory owns its server records, a server record owns its mailbox
// list, a mailbox list owns its mailbox records. The directory itself is a plain pointer owned by
// whoever made it (NewExchangeList, or the library, which frees its own through its release
// export). Records are appended at the tail; nothing is sorted or de-duplicated.
#pragma once

#include <QString>
#include <array>
#include <memory>
#include <vector>

// One mailbox: eight texts, empty after construction.
struct ST_MAILBOX_DETAIL {
  // What the listings put into the texts; the others stay empty.
  static constexpr int kDisplayName = 0;  // the key by which mailboxes are shown and matched
  static constexpr int kAddress = 1;      // e-mail address, or the legacy DN of an Exchange user
  static constexpr int kShownAddress = 3;  // what the mapping page's pick list shows
  static constexpr int kFieldCount = 8;

  std::array<QString, kFieldCount> field;
};

using MailboxList = std::vector<std::unique_ptr<ST_MAILBOX_DETAIL>>;

// One Exchange server and its mailboxes.
struct ST_EXCHANGE {
  QString name;
  QString secondText;
  QString thirdText;
  // Absent after construction.
  std::unique_ptr<MailboxList> mailboxes;

  void SetName(QString newName);
  // Destroys every mailbox record and the list, and leaves no list; nothing without one.
  void FreeMailboxList();
};

using ExchangeList = std::vector<std::unique_ptr<ST_EXCHANGE>>;

// A new empty directory in *directory; an earlier one there is deleted first.
void NewExchangeList(ExchangeList** directory);
// Deletes the directory with every record below it and clears the pointer; nothing when there
// is none.
void DeleteExchangeList(ExchangeList** directory);
