/*
 * Frees records through their owning pointers; a new directory always replaces, and so deletes,
 * whatever directory the pointer held.
 */
#include "targets/mailbox_directory.h"

#include <utility>

void ST_EXCHANGE::SetName(QString newName) { name = std::move(newName); }

void ST_EXCHANGE::FreeMailboxList() { mailboxes.reset(); }

void NewExchangeList(ExchangeList** directory) {
  DeleteExchangeList(directory);
  *directory = new ExchangeList;
}

void DeleteExchangeList(ExchangeList** directory) {
  if (!*directory) return;
  delete *directory;
  *directory = nullptr;
}
