/*
 * Converts text between UTF-8, UTF-16, Windows-1252 and little-endian UTF-16 bytes, putting U+FFFD
 * or "?" where input cannot be decoded or encoded instead of failing. The UTF-8 and UTF-16
 * converters pass through whole code points, and AppendUtf16 splits those above U+FFFF into
 * surrogate pairs. The two Windows-1252 converters share one table for bytes 0x80..0x9F and treat
 * every other byte as the code point of the same value. Each output reserves one unit per input
 * unit and may grow past that.
 */
#include "formats/mapi/text.h"

#include <cstdint>

namespace mapi {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Code points above U+FFFF become a surrogate pair: for U+1F600, subtracting 0x10000 leaves
// 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    uint8_t b = static_cast<uint8_t>(in[i]);
    int extra;
    char32_t cp;
    // The lead byte sets how many continuation bytes follow and supplies the top bits of the code
    // point. A stray continuation byte, or any of 0xF8..0xFF, falls to the last branch.
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      cp = b & 0x07;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // The sequence needs bytes i..i+extra. When the last of these lies past the end, a single
    // U+FFFD stands for all remaining bytes and decoding stops.
    if (i + extra >= in.size()) {  // sequence cut off by the end
      out.push_back(kReplacement);
      break;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      uint8_t c = static_cast<uint8_t>(in[i + k]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    // This rejects overlong forms, values beyond U+10FFFF and encoded surrogates: C0 80 decodes to
    // 0, which is below kMin[1] = 0x80, so it yields U+FFFD. A rejection skips only the lead byte,
    // so the bytes after it are read again as lead bytes.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    AppendUtf16(out, cp);
    i += extra + 1;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
      // A high surrogate followed by a low one combines into one code point: D83D DE00 gives
      // 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string Utf16ToCp1252(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char16_t c = in[i];
    // ASCII and U+00A0..U+00FF are the same byte in Windows-1252. U+0080..U+009F have no entry in
    // the table, so they end as "?".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    char mapped = '?';
    // A linear search over the 32 slots: U+20AC sits at index 0 and so becomes byte 0x80.
    for (int k = 0; k < 32; ++k) {
      if (kCp1252High[k] != 0 && kCp1252High[k] == c) {
        mapped = static_cast<char>(0x80 + k);
        break;
      }
    }
    // A surrogate pair is one character: one "?".
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF)
      ++i;
    out.push_back(mapped);
  }
  return out;
}

std::u16string Cp1252ToUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (char ch : in) {
    uint8_t b = static_cast<uint8_t>(ch);
    if (b >= 0x80 && b < 0xA0) {
      char16_t c = kCp1252High[b - 0x80];
      out.push_back(c ? c : b);  // unassigned bytes map to the C1 control of the same value
    } else {
      out.push_back(b);
    }
  }
  return out;
}

std::u16string Utf16LeBytesToString(const uint8_t* data, size_t size) {
  // size / 2 rounds down, so an odd size never reads its last byte. The bytes 0x41 0x00 give u'A'.
  std::u16string out(size / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return out;
}

std::string StringToUtf16LeBytes(std::u16string_view text) {
  // The low byte goes first, so U+20AC becomes 0xAC 0x20.
  std::string out(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    out[2 * i] = static_cast<char>(text[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return out;
}

}  // namespace mapi
