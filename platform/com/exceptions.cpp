/*
 * Maps a status code to its fixed message text, which OleException::ErrorMessage falls back on
 * when the exception carries no message of its own. The lookup is a linear scan of a small
 * constant table, and codes missing from the table give an empty string.
 */
#include "platform/com/exceptions.h"

namespace com {

QString StatusMessage(int32_t code) {
  struct Entry {
    int32_t code;
    const char* text;
  };
  // Each text ends in \r\n. The tests compare these strings exactly, so changing a text changes
  // what both callers and tests see.
  static constexpr Entry kTable[] = {
      {status::kUnexpected, "Catastrophic failure\r\n"},
      {status::kNotImplemented, "Not implemented\r\n"},
      {status::kNoInterface, "No such interface supported\r\n"},
      {status::kPointer, "Invalid pointer\r\n"},
      {status::kFail, "Unspecified error\r\n"},
      {status::kOutOfMemory, "Not enough memory resources are available to complete this operation.\r\n"},
      {status::kInvalidArg, "The parameter is incorrect.\r\n"},
      {status::kAccessDenied, "Access is denied.\r\n"},
      {status::kClassNotRegistered, "Class not registered\r\n"},
      {status::kInvalidClassString, "Invalid class string\r\n"},
      {status::kUnknownName, "Unknown name.\r\n"},
      {status::kMemberNotFound, "Member not found.\r\n"},
      {status::kTypeMismatch, "Type mismatch.\r\n"},
      {status::kOverflow, "Out of present range.\r\n"},
      {status::kBadParamCount, "Invalid number of parameters.\r\n"},
      {status::kParamNotOptional, "Parameter not optional.\r\n"},
      {status::kBadIndex, "Invalid index.\r\n"},
      {status::kException, "Exception occurred.\r\n"},
  };
  // The first match wins, so a code listed twice would make its later entry unreachable.
  for (const Entry& e : kTable)
    if (e.code == code) return QString::fromLatin1(e.text);
  return {};
}

}  // namespace com
