/*
 * Parses a leading decimal integer by hand, adding up in 64 bits and clamping, so that an overlong
 * run of digits never overflows.
 */
#include "model/helpers/leading_int.h"

#include <algorithm>
#include <cstdint>
#include <limits>

int LeadingInt(const QString& text) {
  // Saturating at one past the int maximum lets a negative value reach the int minimum exactly:
  // "-99999999999" stops at 2147483648, is negated, and stays -2147483648 after the clamp.
  constexpr int64_t kBeyondInt = int64_t{std::numeric_limits<int>::max()} + 1;
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  // A sign with no digits after it still yields 0.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t value = 0;
  // Digits beyond the int range saturate instead of wrapping.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min(value * 10 + (text[i].unicode() - u'0'), kBeyondInt);
  if (negative) value = -value;
  return static_cast<int>(
      std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
