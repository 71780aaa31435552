#include "formats/rtf/rtf_text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "formats/mapi/text.h"

namespace rtf {
namespace {

// Destinations whose content is never shown as text.
constexpr std::string_view kHiddenDestinations[] = {
    "annotation", "atnauthor",  "atnid",      "author",     "buptim",      "colortbl",   "comment",
    "creatim",    "datastore",  "doccomm",    "fldinst",    "fonttbl",     "footer",     "footerf",
    "footerl",    "footerr",    "header",     "headerf",    "headerl",     "headerr",    "info",
    "listtable",  "object",     "pict",       "revtbl",     "rsidtbl",     "stylesheet", "themedata",
};

struct Symbol {
  std::string_view word;
  std::u16string_view text;
};
constexpr Symbol kSymbols[] = {
    {"par", u"\r\n"},       {"line", u"\r\n"},      {"row", u"\r\n"},       {"sect", u"\r\n"},
    {"tab", u"\t"},         {"cell", u"\t"},        {"emdash", u"\u2014"},  {"endash", u"\u2013"},
    {"bullet", u"\u2022"},  {"lquote", u"\u2018"},  {"rquote", u"\u2019"},  {"ldblquote", u"\u201C"},
    {"rdblquote", u"\u201D"}, {"emspace", u"\u2003"}, {"enspace", u"\u2002"}, {"qmspace", u"\u2005"},
};

// Control words and their numbers are short; longer runs are damage and end early.
constexpr size_t kMaxWord = 32;
constexpr size_t kMaxDigits = 10;

// A brace pushes a copy of its parent's Group, so nested groups inherit both fields and lose their
// own changes at the closing brace.
struct Group {
  bool hidden = false;
  int32_t unicodeSkip = 1;  // characters that stand in for each \uN
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Reader {
 public:
  explicit Reader(std::string_view rtf) : rtf_(rtf) {}

  std::u16string Read() {
    while (pos_ < rtf_.size()) {
      const char c = rtf_[pos_++];
      if (c == '{') {
        groups_.push_back(Current());
        // A pending skip ends at any brace; an unmatched closing brace is ignored.
        skip_ = 0;
      } else if (c == '}') {
        if (!groups_.empty()) groups_.pop_back();
        skip_ = 0;
      } else if (c == '\\') {
        Control();
      } else if (c != '\r' && c != '\n') {
        Byte(static_cast<uint8_t>(c));
      }
    }
    return std::move(text_);
  }

 private:
  Group Current() const { return groups_.empty() ? Group{} : groups_.back(); }
  // Making a group when none is open lets a declaration outside any brace hold for the rest of the
  // input.
  Group& Top() {
    if (groups_.empty()) groups_.push_back(Group{});
    return groups_.back();
  }
  // Only the innermost group is checked, and it already carries hidden copied from its parent.
  bool Hidden() const { return !groups_.empty() && groups_.back().hidden; }

  // A character that may be one of those a \uN asked to pass over.
  bool Skipped() {
    if (skip_ == 0) return false;
    --skip_;
    return true;
  }

  void Emit(std::u16string_view text) {
    if (!Hidden()) text_.append(text);
  }

  void Byte(uint8_t byte) {
    // The skip is counted first, so a hidden byte still uses up one skipped character.
    if (Skipped() || Hidden()) return;
    if (byte < 0x80) {
      text_.push_back(static_cast<char16_t>(byte));
    } else {
      const char narrow = static_cast<char>(byte);
      text_.append(mapi::Cp1252ToUtf16(std::string_view(&narrow, 1)));
    }
  }

  void Control() {
    if (pos_ >= rtf_.size()) return;
    const char c = rtf_[pos_];
    if (IsLetter(c)) return Word();
    ++pos_;
    switch (c) {
      case '\'': {
        // Without two hex digits the escape is dropped, and the characters after it are read as
        // ordinary text.
        const int high = pos_ < rtf_.size() ? HexValue(rtf_[pos_]) : -1;
        const int low = pos_ + 1 < rtf_.size() ? HexValue(rtf_[pos_ + 1]) : -1;
        if (high < 0 || low < 0) return;
        pos_ += 2;
        return Byte(static_cast<uint8_t>(high * 16 + low));
      }
      case '\\':
      case '{':
      case '}': return Byte(static_cast<uint8_t>(c));
      case '*': Top().hidden = true; return;
      case '~': if (!Skipped()) Emit(u"\u00A0"); return;
      case '_': if (!Skipped()) Emit(u"\u2011"); return;
      case '\r':
      case '\n': return Emit(u"\r\n");
      default: return;  // optional hyphens and other marks show nothing
    }
  }

  void Word() {
    const size_t start = pos_;
    while (pos_ < rtf_.size() && IsLetter(rtf_[pos_]) && pos_ - start < kMaxWord) ++pos_;
    const std::string_view word = rtf_.substr(start, pos_ - start);
    bool hasNumber = false;
    bool negative = false;
    int64_t number = 0;
    if (pos_ < rtf_.size() && rtf_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    for (size_t digits = 0; pos_ < rtf_.size() && IsDigit(rtf_[pos_]) && digits < kMaxDigits; ++digits, ++pos_) {
      number = number * 10 + (rtf_[pos_] - '0');
      hasNumber = true;
    }
    if (negative) number = -number;
    if (pos_ < rtf_.size() && rtf_[pos_] == ' ') ++pos_;
    Apply(word, hasNumber, number);
  }

  void Apply(std::string_view word, bool hasNumber, int64_t number) {
    if (word == "u" && hasNumber) {
      // Values above 32767 are written as negative 16-bit numbers.
      const auto unit = static_cast<char16_t>(static_cast<uint16_t>(number < 0 ? number + 65536 : number));
      Emit(std::u16string_view(&unit, 1));
      // The character itself is never skipped; the count applies to what follows it.
      skip_ = Current().unicodeSkip;
      return;
    }
    if (word == "uc" && hasNumber) {
      // Clamped to 0..16.
      Top().unicodeSkip = number < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(number, 16));
      return;
    }
    if (word == "bin" && hasNumber) {
      // Binary data of a picture or object: never text.
      const uint64_t length = number < 0 ? 0 : static_cast<uint64_t>(number);
      // Capped at what is left, so pos_ never passes rtf_.size().
      pos_ += static_cast<size_t>(std::min<uint64_t>(length, rtf_.size() - pos_));
      return;
    }
    // Unknown words, and words lacking a number they need, fall through and are ignored.
    for (const std::string_view hidden : kHiddenDestinations) {
      if (word == hidden) {
        Top().hidden = true;
        return;
      }
    }
    for (const Symbol& symbol : kSymbols) {
      if (word == symbol.word) {
        if (!Skipped()) Emit(symbol.text);
        return;
      }
    }
  }

  std::string_view rtf_;
  size_t pos_ = 0;
  std::vector<Group> groups_;
  int32_t skip_ = 0;
  std::u16string text_;
};

}  // namespace

// Each call reads with a fresh Reader, so moving text_ out leaves nothing that is used again.
std::u16string RtfToPlainText(std::string_view rtf) { return Reader(rtf).Read(); }

}  // namespace rtf
