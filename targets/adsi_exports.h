// The directory-service library's exports as both sides see them: the library defines them,
// Tidemark looks them up by name at every call. Strings and records travel as the objects both
// sides build from the same headers.
#pragma once

#include <QString>

#include "targets/mailbox_directory.h"

namespace adsi {

inline constexpr char kLibraryFileName[] = "KelvaraAdsiDll.Dll";
// The name the messages give the library.
inline constexpr char kLibraryMessageName[] = "KelvaraAdsiDll.dll";

inline constexpr char kGetExchangeName[] = "ADSIGetExchangeName";
inline constexpr char kFillExchangeMailboxsName[] = "ADSIFillExchangeMailboxsName";
inline constexpr char kReleasePointer[] = "ADSIReleasePointer";
inline constexpr char kCloseConnection[] = "ADSICloseConnection";

// 0 on success; otherwise the error text holds a message for the user. On success the
// directory, one record per Exchange server, belongs to the library until ADSIReleasePointer.
using GetExchangeNameFn = int (*)(QString domain, QString userName, QString password, ExchangeList** directory,
                                  QString* errorText);
// Fills the server record's mailbox list; 0 on success.
using FillExchangeMailboxsNameFn = int (*)(ST_EXCHANGE* server, QString* errorText);
// Frees a directory the library returned and empties the pointer; an empty pointer is fine.
using ReleasePointerFn = void (*)(ExchangeList** directory);
// Ends the connection that the listing opened.
using CloseConnectionFn = void (*)();

}  // namespace adsi
