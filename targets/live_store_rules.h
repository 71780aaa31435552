// How the live session recognises stores and folders by what they show: store kinds, archive
// stores by their display name, and the public folders' top folder among its siblings; and the
// shorthands its late-bound calls share.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/com/dispatch_driver.h"
#include "platform/members/outlook.h"

// What the stores collection's item member takes after the index.
inline constexpr int32_t kStoreItemFlags = 272;

// The object a late-bound call gave, held for its next calls; empty when it gave none.
inline com::DispatchDriver DispatchResult(const com::Variant& result) { return com::DispatchDriver(result.ToDispatch()); }

inline bool IsMailboxStoreKind(int32_t kind) {
  return kind == outlook::store_kind::kPrimaryMailbox || kind == outlook::store_kind::kDelegateMailbox;
}

// An archive, in any letter case: "ARCHIVE" somewhere, and the first "MAILBOX" or the first
// "FOLDER" after the name's first character.
bool IsArchiveStoreName(const QString& displayName);

// The 1-based position of the first of the longest names; 0 for none or only empty names.
int32_t IndexOfLongestName(const QStringList& names);

// The form in which mailbox names and addresses are compared: no surrounding blanks, lower case.
inline QString ComparableMailboxText(const QString& text) { return text.trimmed().toLower(); }
